// Configuration files made to hurt: syntax errors, deep nesting, thousands of keys, huge names,
// memory running out. Each is refused with a message that says why, and nothing is built or stored.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "LibraryFixtures.h"
#include "StoreTestSupport.h"
#include "store/ConfigurationFile.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationStore.h"

using namespace kq;
using kq::test::readBytes;
using kq::test::TempDir;
using kq::test::writeBytes;

namespace {

bool contains(const std::string& text, std::string_view piece) { return text.find(piece) != std::string::npos; }

// A small configuration's file (90 keys) whose main device's first row holds `keys` bare keys
// (no target set) instead of its one: 89 + `keys` in all.
std::string fileWithKeys(std::size_t keys) {
    Json json = kq::test::smallConfiguration("Many keys")->toJson();
    Json& block = json["keymap"]["main"]["mainRows"];
    Json key = block["row1"].at(0);
    block["row1"] = Json::array();
    block["idsInOrderRow1"] = Json::array();
    for (std::size_t i = 0; i < keys; ++i) {
        key["id"] = Uuid::random().text();
        block["idsInOrderRow1"].push_back(Json{{"id", key["id"]}});
        block["row1"].push_back(key);
    }
    return json.dump();
}

std::string repeated(std::string_view piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

} // namespace

// A syntax error names its reason and where it is.
TEST(HostileFile, SyntaxErrorsNameTheirReasonAndByteOffset) {
    struct Case {
        std::string bytes;
        std::string reason;
        std::string where;
    };
    const std::vector<Case> cases{
        {"not json at all", "invalid literal", "byte offset 1, line 1, column 2"},
        {"{\"name\": \"a\",\n \"b\": }", "unexpected '}'", "byte offset 20, line 2, column 7"},
        {"{} trailing", "invalid literal; expected end of input", "byte offset 5, line 1, column 6"},
        {"", "unexpected end of input", "byte offset 0"},
        {"{\"name\": \"" + std::string(100'000, 'x'), "missing closing quote", "byte offset 100010"},
        {"[1e999]", "number overflow parsing '1e999'", "byte offset 5"},
    };
    for (const Case& c : cases) {
        const auto result = decodeConfigurationFile(c.bytes);
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error.starts_with("The file is not a JSON document: ")) << result.error;
        EXPECT_TRUE(contains(result.error, c.reason)) << result.error;
        EXPECT_TRUE(contains(result.error, c.where)) << result.error;
        // The text read is not pasted into the message.
        EXPECT_LT(result.error.size(), 300u);
    }
}

// Nesting deeper than any configuration is refused while parsing, however deep it goes.
TEST(HostileFile, DeepNestingIsRefused) {
    constexpr std::size_t kDepth = 1'000'000;
    for (const std::string& bytes : {std::string(kDepth, '[') + std::string(kDepth, ']'),
                                     repeated("{\"a\":", kDepth) + "1" + std::string(kDepth, '}'),
                                     std::string(maxConfigurationDepth + 1, '[')}) {
        const auto result = decodeConfigurationFile(bytes);
        EXPECT_FALSE(result);
        EXPECT_TRUE(contains(result.error, "nested more than 100 levels deep")) << result.error;
    }
    // At the limit the parse goes through (and the decoder refuses what is no configuration).
    const auto atLimit = decodeConfigurationFile(std::string(maxConfigurationDepth, '[') +
                                                 std::string(maxConfigurationDepth, ']'));
    EXPECT_FALSE(atLimit);
    EXPECT_FALSE(contains(atLimit.error, "nested")) << atLimit.error;
}

// More keys than any keyboard setup has: refused before any key is built (20,000 bare keys took
// 1.8 GB), with the count in the message; importing it leaves the store as it was.
TEST(HostileFile, KeyCapRefusesBeforeBuildingAndLeavesTheStoreAlone) {
    TempDir dir;
    const auto storePath = dir / "configurations.sqlite";
    {
        ConfigurationStore store(storePath);
        ConfigurationLibrary library(store);
        library.reload();
        library.insert(kq::test::smallConfiguration("Kept"));
    }
    const std::string before = readBytes(storePath);
    writeBytes(dir / "many.json", fileWithKeys(20'000));

    ConfigurationStore store(storePath);
    ConfigurationLibrary library(store);
    library.reload();
    const auto result = loadConfigurationFile(dir / "many.json");
    ASSERT_FALSE(result);
    EXPECT_TRUE(contains(result.error, "20089 keys, more than any keyboard setup (at most 3000)")) << result.error;
    ASSERT_EQ(library.size(), 1u);
    EXPECT_EQ(library.entries().front().name, "Kept");

    // One key over the cap (the arrow clusters count too); far below it reads.
    const auto over = decodeConfigurationFile(fileWithKeys(maxConfigurationKeys - 89 + 1));
    EXPECT_TRUE(contains(over.error, "3001 keys")) << over.error;
    EXPECT_TRUE(decodeConfigurationFile(fileWithKeys(100)));
    EXPECT_EQ(readBytes(storePath), before);
}

// Names and other shown texts longer than the window can show are refused on import, counted in
// characters (not bytes); rename asks the same check.
TEST(HostileFile, ShownTextsAreCappedInCharacters) {
    Json json = kq::test::smallConfiguration("n")->toJson();
    auto withName = [&](std::string name) {
        Json copy = json;
        copy["name"] = std::move(name);
        return copy.dump();
    };
    const auto huge = decodeConfigurationFile(withName(std::string(1'000'001, 'n')));
    ASSERT_FALSE(huge);
    EXPECT_EQ(huge.error, "The configuration's name is too long: 1000001 characters, at most 1000.");

    // 1,000 characters of three bytes each are within the cap; one more is not.
    const auto kana = decodeConfigurationFile(withName(repeated("あ", 1000)));
    ASSERT_TRUE(kana) << kana.error;
    EXPECT_EQ(kana.configuration->name(), repeated("あ", 1000));
    EXPECT_FALSE(decodeConfigurationFile(withName(repeated("あ", 1001))));

    Json legend = json;
    legend["keymap"]["main"]["mainRows"]["row1"][0]["fromDetail"]["display"] = std::string(5000, 'x');
    const auto longLegend = decodeConfigurationFile(legend.dump());
    EXPECT_EQ(longLegend.error,
              "The text at keymap.main.mainRows.row1[0].fromDetail.display is too long: 5000 characters, at most 1000.");

    EXPECT_EQ(nameProblem(std::string(1000, 'n')), std::nullopt);
    EXPECT_EQ(nameProblem(repeated("名", 1000)), std::nullopt);
    EXPECT_EQ(nameProblem(std::string(1'000'001, 'n')),
              "The name is too long: 1000001 characters, at most 1000.");
}

// Memory running out while a file is read is reported as a file too large, never as the library's
// "std::bad_alloc". Run in a child whose address space is capped just above what it uses.
// g++ says it builds with AddressSanitizer one way, clang another.
#if defined(__SANITIZE_ADDRESS__)
#define KQ_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KQ_ADDRESS_SANITIZER 1
#endif
#endif

TEST(HostileFile, RunningOutOfMemoryReadsAsTooLarge) {
#if defined(KQ_ADDRESS_SANITIZER)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than a cap leaves";
#else
    TempDir dir;
    // Within the key cap, but about 250 MB once every key's targets are built.
    writeBytes(dir / "big.json", fileWithKeys(maxConfigurationKeys - 89));
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        close(channel[0]);
        // Address space in use now, from /proc/self/statm (in pages), plus 64 MB.
        long pages = 0;
        if (FILE* statm = fopen("/proc/self/statm", "r")) {
            if (fscanf(statm, "%ld", &pages) != 1) pages = 0;
            fclose(statm);
        }
        const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (64u << 20);
        const rlimit cap{limit, limit};
        setrlimit(RLIMIT_AS, &cap);
        const auto result = loadConfigurationFile(dir / "big.json");
        const std::string said = result ? std::string("read") : result.error;
        (void)!write(channel[1], said.data(), said.size());
        _exit(0);
    }
    close(channel[1]);
    std::string said;
    char buffer[512];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) said.append(buffer, std::size_t(got));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(said, "The file is too large to read: there is not enough memory for it.");
#endif
}
