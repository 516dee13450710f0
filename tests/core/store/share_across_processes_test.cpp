// A configuration that nobody changed shares the same bytes in every run of the program: nothing in
// its file is drawn anew by each process, neither the placeholders of an empty selection nor a
// selected built-in macro and its step. Runs of the program are stood in for by this test binary,
// started again in a process of its own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "LibraryFixtures.h"
#include "StoreTestSupport.h"
#include "model/actions/StoredMacros.h"
#include "model/actions/ToDetail_macroCollection.h"
#include "store/ConfigurationFileCoding.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationStore.h"

using namespace kq;
using kq::test::readBytes;
using kq::test::TempDir;
using kq::test::writeBytes;

namespace {

constexpr const char* kStoreVariable = "KEYQUILT_SHARE_FROM_STORE";
constexpr const char* kOutVariable = "KEYQUILT_SHARE_INTO";

// Each configuration of the store shared into `folder`, a file per configuration, by its name.
void shareEveryConfiguration(const std::filesystem::path& store, const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    ConfigurationStore opened(store);
    ConfigurationLibrary library(opened);
    library.reload();
    for (const auto& entry : library.entries()) {
        const auto loaded = library.load(entry.id);
        ASSERT_TRUE(loaded.configuration) << loaded.error;
        const EncodedConfigurationFile shared = encodeConfigurationFile(*loaded.configuration);
        ASSERT_TRUE(shared) << shared.error;
        writeBytes(folder / (loaded.configuration->name() + ".json"), shared.bytes);
    }
}

// This test, run in a new process that shares the store's configurations into `folder`.
void shareInANewProcess(const std::filesystem::path& store, const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder); // for the log
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string test = std::string(testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
                             "." + testing::UnitTest::GetInstance()->current_test_info()->name();
    // Not a shard of the tests: the whole binary, with this one test chosen.
    const std::string command = "env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX -u GTEST_OUTPUT " +
                                std::string(kStoreVariable) + "='" + store.string() + "' " + kOutVariable + "='" +
                                folder.string() + "' '" + self + "' --gtest_filter=" + test + " >'" +
                                (folder / "log").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readBytes(folder / "log");
}

// Where two shared files part, with a little of each around it; empty when they are the same.
std::string whereTheyDiffer(const std::string& a, const std::string& b) {
    if (a == b) return {};
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    const std::size_t from = at < 60 ? 0 : at - 60;
    return "at byte " + std::to_string(at) + ":\n  " + a.substr(from, 140) + "\n  " + b.substr(from, 140);
}

// Every file of `expected` is in `actual` with the same bytes.
void expectSameFiles(const std::map<std::string, std::string>& actual,
                     const std::map<std::string, std::string>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto& [name, bytes] : expected) {
        const auto found = actual.find(name);
        ASSERT_NE(found, actual.end()) << name;
        EXPECT_EQ(whereTheyDiffer(found->second, bytes), "") << name;
    }
}

std::map<std::string, std::string> filesIn(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".json") files[entry.path().filename().string()] = readBytes(entry.path());
    return files;
}

} // namespace

TEST(ShareAcrossProcesses, AnUnchangedConfigurationSharesTheSameBytes) {
    if (const char* store = std::getenv(kStoreVariable)) {
        shareEveryConfiguration(store, std::getenv(kOutVariable));
        return;
    }
    TempDir dir;
    const auto storePath = dir / "configurations.sqlite";
    {
        ConfigurationStore store(storePath);
        ConfigurationLibrary library(store);
        // Nothing selected: the selection holds the placeholders.
        library.insert(test::smallConfiguration("nothing selected"));
        // A key, a combo, a user macro and one of its steps selected.
        library.insert(test::richConfiguration("own objects selected"));
        // A built-in macro and its second step selected.
        auto builtIn = test::smallConfiguration("built-in macro selected");
        const auto kana = storedMacro("か");
        ASSERT_TRUE(kana);
        builtIn->selections()->setMacro(kana);
        builtIn->selections()->setToDetail_macro(kana->toDetailCollection()->collection().at(1));
        library.insert(builtIn);
    }
    shareInANewProcess(storePath, dir / "first");
    shareInANewProcess(storePath, dir / "second");
    const auto first = filesIn(dir / "first");
    ASSERT_EQ(first.size(), 3u);
    expectSameFiles(filesIn(dir / "second"), first);

    // And as this process shares them; the built-in step is still the one selected.
    shareEveryConfiguration(storePath, dir / "here");
    expectSameFiles(filesIn(dir / "here"), first);
    ConfigurationStore store(storePath);
    ConfigurationLibrary library(store);
    library.reload();
    for (const auto& entry : library.entries()) {
        const auto loaded = library.load(entry.id);
        ASSERT_TRUE(loaded.configuration);
        if (loaded.configuration->name() != "built-in macro selected") continue;
        EXPECT_EQ(loaded.configuration->selections()->toDetail_macro(),
                  storedMacro("か")->toDetailCollection()->collection().at(1));
    }
}
