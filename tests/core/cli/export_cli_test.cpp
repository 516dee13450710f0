/*
 * Runs the built export program as a separate process on files in a temporary directory and checks
 * its exit status, output and error text. runCli() does one run, and each run overwrites the
 * captured files of the previous one.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "../store/StoreTestSupport.h"

using kq::test::readBytes;
using kq::test::TempDir;
using kq::test::writeBytes;

namespace {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

CliRun runCli(const TempDir& dir, const std::string& file) {
    const std::string command = std::string("'") + KEYQUILT_EXPORT_CLI + "' '" + (dir / file).string() + "' --at 0 >'" +
                                (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
    const int raw = std::system(command.c_str());
    CliRun run;
    // A run that did not exit normally keeps -1, which matches neither expected status, 0 or 2.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = readBytes(dir / "out");
    run.err = readBytes(dir / "err");
    return run;
}

} // namespace

// The export program reads files through the application's reader: nesting a million levels deep
// is refused with a message (it used to overflow the stack), and a real file still exports.
TEST(ExportCli, RefusesHostileFilesAndExportsARealOne) {
    TempDir dir;
    constexpr std::size_t kDepth = 1'000'000;
    writeBytes(dir / "deep.json", std::string(kDepth, '[') + std::string(kDepth, ']'));
    writeBytes(dir / "deep-object.json", [] {
        std::string text;
        // Each level opens with five characters and closes with one, so the text is 6,000,001
        // bytes long with the inner 1.
        for (std::size_t i = 0; i < kDepth; ++i) text += "{\"a\":";
        return text + "1" + std::string(kDepth, '}');
    }());
    writeBytes(dir / "broken.json", "{\"name\": tru}");
    for (const char* file : {"deep.json", "deep-object.json"}) {
        const CliRun run = runCli(dir, file);
        EXPECT_EQ(run.status, 2) << file;
        // A refusal must leave standard output empty, with the reason on standard error.
        EXPECT_TRUE(run.out.empty()) << file;
        EXPECT_NE(run.err.find("nested more than 100 levels deep"), std::string::npos) << run.err;
    }
    const CliRun broken = runCli(dir, "broken.json");
    EXPECT_EQ(broken.status, 2);
    // Offsets count from 0: the t of tru is at 9, and the brace at 12 stands where the e was
    // expected.
    EXPECT_NE(broken.err.find("at byte offset 12"), std::string::npos) << broken.err;

    writeBytes(dir / "real.json",
               readBytes(std::string(KEYQUILT_TEST_DATA) + "/configuration/golden_configuration.json"));
    const CliRun real = runCli(dir, "real.json");
    EXPECT_EQ(real.status, 0) << real.err;
    EXPECT_TRUE(real.out.starts_with("{")) << real.out.substr(0, 80);
}
