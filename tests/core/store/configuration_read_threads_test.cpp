// Configurations are read on a worker while the window's thread goes on editing: two readers at
// once, each building its own configuration, beside edits that are heard and recorded as usual.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../model/NoticeRecorder.h"
#include "LibraryFixtures.h"
#include "model/ChangeHub.h"
#include "store/ConfigurationFileCoding.h"

using namespace kq;

namespace {

// The latest write stamp anywhere in the configuration's keys.
std::uint64_t latestKeyWrite(const Configuration& configuration) {
    std::uint64_t latest = 0;
    const Keymap& keymap = *configuration.keymap();
    for (const auto& device : {keymap.other(), keymap.main(), keymap.mouse()})
        for (const auto& rows : {device->mainRows(), device->subRows(), device->tenkeyRows()})
            for (RowIndex row : kAllRowIndexes)
                for (const auto& key : rows->rowKeys(row)) latest = std::max(latest, key->lastWriteInTree());
    return latest;
}

} // namespace

TEST(ConfigurationReadThreads, TwoThreadsBuildAtOnceBesideEditsOnTheWindowsThread) {
    const auto rich = kq::test::richConfiguration("Rich");
    const std::string bytes = encodeConfigurationFile(*rich).bytes;
    ASSERT_FALSE(bytes.empty());
    const ConfigurationFileResult alone = readConfigurationFileBytes(bytes);
    ASSERT_TRUE(alone) << alone.error;
    const std::string expected = alone.configuration->toJson(JsonForm::lossless).dump();

    // The window's thread listens and records while the workers read.
    kq::test::NoticeRecorder notices;
    kq::test::StepRecorder steps;
    const auto edited = kq::test::smallConfiguration("Edited");
    ChangeHub::instance().setEditedConfiguration(edited);

    constexpr int kReads = 8;
    std::atomic<int> running = 2;
    std::vector<std::shared_ptr<Configuration>> built[2];
    std::vector<std::string> errors[2];
    auto read = [&](int worker) {
        for (int i = 0; i < kReads; ++i) {
            ConfigurationFileResult result = readConfigurationFileBytes(bytes);
            if (result) built[worker].push_back(std::move(result.configuration));
            else errors[worker].push_back(result.error);
        }
        --running;
    };
    std::thread first(read, 0);
    std::thread second(read, 1);
    int edits = 0;
    do {
        ActionScope action("Rename");
        edited->setName("Edited " + std::to_string(++edits));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    } while (running > 0 || edits < 50);
    first.join();
    second.join();
    ChangeHub::instance().setEditedConfiguration(nullptr);

    // Only the window's own edits were heard and recorded.
    EXPECT_EQ(notices.count(), static_cast<std::size_t>(edits));
    EXPECT_EQ(notices.countOf(edited.get()), static_cast<std::size_t>(edits));
    ASSERT_EQ(steps.count(), static_cast<std::size_t>(edits));
    EXPECT_EQ(steps.last().name, "Rename");

    // Every read built the same configuration, each under an identifier of its own.
    std::set<std::string> ids{alone.configuration->id().text()};
    for (int worker = 0; worker < 2; ++worker) {
        EXPECT_TRUE(errors[worker].empty()) << errors[worker].front();
        ASSERT_EQ(built[worker].size(), static_cast<std::size_t>(kReads));
        for (const auto& configuration : built[worker]) {
            EXPECT_EQ(configuration->toJson(JsonForm::lossless).dump(), expected);
            ids.insert(configuration->id().text());
        }
    }
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(2 * kReads + 1));

    // Write stamps are in one order across threads: a write made here after the hand-over is
    // later than anything the workers stamped, so a coding kept of a built key is seen as stale.
    std::uint64_t workersLatest = 0;
    for (const auto& list : built)
        for (const auto& configuration : list) workersLatest = std::max(workersLatest, latestKeyWrite(*configuration));
    ASSERT_GT(workersLatest, 0u) << "the reader stamps what it writes";
    const auto key = built[1].back()->keymap()->main()->mainRows()->orderedKeys(RowIndex::row2).back();
    ToDetail& target = *key->toDetail(SpecificCondition::condition0, Layer::layer0);
    target.setIs_repeat(!target.is_repeat());
    EXPECT_GT(key->lastWriteInTree(), workersLatest);
}
