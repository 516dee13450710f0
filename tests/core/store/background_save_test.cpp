// Saves written on the store's own thread, and what the user looks at kept apart from the row:
// the window's thread never waits for SQLite, and looking around never rewrites a configuration.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "FailingWrites.h"
#include "LibraryFixtures.h"
#include "StoreTestSupport.h"
#include "StoredAndReopened.h"
#include "model/document/KeymapTemplates.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationStore.h"

using namespace kq;
using kq::test::richConfiguration;

namespace {

std::string losslessOf(const Configuration& configuration) { return configuration.toJson(JsonForm::lossless).dump(); }

std::shared_ptr<KeyboardKey> firstMainKey(const Configuration& configuration) {
    return configuration.keymap()->main()->mainRows()->orderedKeys(RowIndex::row2).front();
}

// A full-size template with a tap/hold target on every key, condition and layer: its row is
// large, its look-around record small.
std::shared_ptr<Configuration> fullSizeConfiguration() {
    auto configuration =
        std::make_shared<Configuration>("Full", basicKeymap(KeyboardSize::fullSize, KeycodeRegion::ANSI, true));
    const OutputAndDisplay tap(ToKeycode::LetterKeys::q, "Q", false, Layer::layer0);
    const OutputAndDisplay hold(ToKeycode::LayerKeys::layer3, "layer3", true, Layer::layer3);
    const auto& block = configuration->keymap()->main()->mainRows();
    for (const auto& key : block->orderedRows())
        for (SpecificCondition condition : allConditions())
            for (Layer layer : allLayers()) {
                ToDetail& target = *key->toDetail(condition, layer);
                target.applyTap(tap, WithModifier());
                target.applyHold(hold, WithModifier());
                target.setIsTapHoldEnabled(true);
            }
    return configuration;
}


} // namespace

// The window's thread hands the write over and goes on; an edit it makes while the write runs is
// not in that write, and the next save writes it.
TEST(BackgroundSave, WritesOffTheCallingThreadAndKeepsAnEditMadeMeanwhile) {
    kq::test::StoredAndReopened opened(richConfiguration("Background"));
    auto& library = opened.library;
    ASSERT_TRUE(opened.configuration);
    const auto key = firstMainKey(*opened.configuration);

    std::promise<std::thread::id> writing;
    std::promise<void> goOn;
    auto released = goOn.get_future().share();
    bool first = true;
    library.setBeforeWrite([&] {
        if (!std::exchange(first, false)) return;
        writing.set_value(std::this_thread::get_id());
        released.wait();
    });

    key->setUnitSize(1.75);
    const std::string firstEdit = losslessOf(*opened.configuration);
    std::optional<ConfigurationLibrary::SaveOutcome> outcome;
    ASSERT_TRUE(library.saveInBackground(opened.id, [&](const auto& ended) { outcome = ended; }));
    auto writer = writing.get_future();
    ASSERT_EQ(writer.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_NE(writer.get(), std::this_thread::get_id());

    key->setUnitSize(2.5); // while the first save is being written
    goOn.set_value();
    library.finishSaves();
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->written);
    EXPECT_FALSE(outcome->error);
    EXPECT_TRUE(*opened.store.loadCoding(opened.id) == firstEdit);

    ASSERT_TRUE(library.saveInBackground(opened.id, {}));
    library.finishSaves();
    EXPECT_TRUE(*opened.store.loadCoding(opened.id) == losslessOf(*opened.configuration));
    EXPECT_FALSE(library.saveInBackground(opened.id, {})) << "nothing left to write";
    EXPECT_EQ(firstMainKey(*opened.reopened())->unitSize(), 2.5);
}

// A write that fails on the store's thread is reported there and written by the next save, with
// the edits made since; the row keeps its last good save meanwhile.
TEST(BackgroundSave, AFailedWriteIsWrittenByTheNext) {
    kq::test::FailingWrites failing;
    kq::test::StoredAndReopened opened(richConfiguration("Failing"));
    auto& library = opened.library;
    const std::string before = *opened.store.loadCoding(opened.id);
    const auto key = firstMainKey(*opened.configuration);

    key->setUnitSize(1.5);
    failing.setFailing(true);
    std::optional<ConfigurationLibrary::SaveOutcome> outcome;
    ASSERT_TRUE(library.saveInBackground(opened.id, [&](const auto& ended) { outcome = ended; }));
    library.finishSaves();
    failing.setFailing(false);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->error);
    EXPECT_TRUE(*opened.store.loadCoding(opened.id) == before);

    opened.configuration->setName("Failing, then saved");
    ASSERT_TRUE(library.saveInBackground(opened.id, [&](const auto& ended) { outcome = ended; }));
    library.finishSaves();
    EXPECT_FALSE(outcome->error);
    EXPECT_TRUE(*opened.store.loadCoding(opened.id) == losslessOf(*opened.configuration));
}

// Each change of what the user looks at writes a record of a few hundred bytes and leaves the
// configuration's row alone; a restart shows what was looked at last.
TEST(ViewState, LookingAroundWritesOnlyTheSmallRecord) {
    kq::test::FailingWrites counting;
    kq::test::StoredAndReopened opened(fullSizeConfiguration());
    auto& library = opened.library;
    const auto configuration = opened.configuration;
    ASSERT_TRUE(configuration);
    const std::string row = *opened.store.loadCoding(opened.id);
    ASSERT_GT(row.size(), 256u * 1024u) << "the row must be large enough to tell the two apart";
    const auto key = firstMainKey(*configuration);
    Selections& selections = *configuration->selections();

    struct Case {
        const char* what;
        std::function<void()> look;
    } cases[] = {
        {"editor tab", [&] { selections.setTab(SelectedTab::combo); }},
        {"source palette", [&] { selections.setFromTab(FromTab::symbols); }},
        {"target palette", [&] { selections.setToTab(ToTab::controls); }},
        {"layer", [&] { selections.setLayer(Layer::layer2); }},
        {"condition slot", [&] { selections.setCondition(SpecificCondition::condition3); }},
        {"selected key", [&] { selections.setKeyboardKey(key); }},
    };
    const auto storeSize = [&] {
        std::uintmax_t size = 0;
        for (const char* file : {"configurations.sqlite", "configurations.sqlite-wal"}) {
            std::error_code missing;
            const auto bytes = std::filesystem::file_size(opened.dir / file, missing);
            if (!missing) size += bytes;
        }
        return size;
    };
    const auto sizeBefore = storeSize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.look();
        const auto before = counting.bytesWritten();
        ASSERT_TRUE(library.saveViewInBackground(opened.id, {}));
        library.finishSaves();
        const auto written = counting.bytesWritten() - before;
        EXPECT_GT(written, 0u);
        EXPECT_LT(written, 64u * 1024u);
        EXPECT_LT(written, row.size() / 8);
        EXPECT_FALSE(library.saveViewInBackground(opened.id, {})) << "the same again writes nothing";
    }
    EXPECT_TRUE(*opened.store.loadCoding(opened.id) == row) << "the row is not rewritten";
    EXPECT_LT(storeSize(), sizeBefore + 64u * 1024u) << "looking around does not grow the store";

    const auto reopened = opened.reopened();
    ASSERT_TRUE(reopened);
    const Selections& shown = *reopened->selections();
    EXPECT_EQ(shown.tab(), SelectedTab::combo);
    EXPECT_EQ(shown.fromTab(), FromTab::symbols);
    EXPECT_EQ(shown.toTab(), ToTab::controls);
    EXPECT_EQ(shown.layer(), Layer::layer2);
    EXPECT_EQ(shown.condition(), SpecificCondition::condition3);
    EXPECT_EQ(shown.keyboardKey(), firstMainKey(*reopened)) << "the reopened document's own key";
}

// The selection a row holds in its coding is shown unless a record of a later look was kept: a
// row from before the records, a record the row was saved after (an older version saved it), a
// record that does not read.
TEST(ViewState, ARowOpensWithTheSelectionItHoldsUnlessALaterLookWasKept) {
    enum class Record { none, later, earlier, unreadable };
    struct Case {
        const char* what;
        Record record;
        SelectedTab shown;
    } cases[] = {
        {"no record", Record::none, SelectedTab::macro},
        {"a record written after the row", Record::later, SelectedTab::combo},
        {"a record the row was saved after", Record::earlier, SelectedTab::macro},
        {"a record that does not read", Record::unreadable, SelectedTab::macro},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto original = richConfiguration("Looked at");
        original->selections()->setTab(SelectedTab::macro);
        kq::test::StoredAndReopened opened(original);
        const auto savedAt = opened.store.list().front().savedAt;
        Selections later;
        later.setTab(SelectedTab::combo);
        const std::string state = later.toJson(JsonForm::lossless).dump();
        switch (c.record) {
        case Record::none: break;
        case Record::later: opened.store.saveViewState(opened.id, state, savedAt + std::chrono::seconds(1)); break;
        case Record::earlier: opened.store.saveViewState(opened.id, state, savedAt - std::chrono::seconds(1)); break;
        case Record::unreadable: opened.store.saveViewState(opened.id, "{\"tab\":", savedAt + std::chrono::seconds(1)); break;
        }
        const auto reopened = opened.reopened();
        ASSERT_TRUE(reopened);
        EXPECT_EQ(reopened->selections()->tab(), c.shown);
    }
}

// A store written by a version before the records (no table for them) opens with each row's own
// selection, and takes records from then on.
TEST(ViewState, AStoreFromBeforeTheRecordsOpensWithItsRowsSelections) {
    kq::test::TempDir dir;
    const auto path = dir / "configurations.sqlite";
    auto original = richConfiguration("Old");
    original->selections()->setTab(SelectedTab::combo);
    original->selections()->setLayer(Layer::layer1);
    const Uuid id = original->id();
    {
        kq::test::RawDb raw(path);
        raw.exec("CREATE TABLE configurations (id TEXT NOT NULL PRIMARY KEY, name TEXT NOT NULL, "
                 "saved_at INTEGER NOT NULL, coding TEXT NOT NULL)");
        raw.exec("PRAGMA user_version=1");
        std::string coding = ConfigurationLibrary::encode(*original);
        std::string quoted;
        for (char c : coding) quoted += c == '\'' ? std::string("''") : std::string(1, c);
        raw.exec("INSERT INTO configurations VALUES ('" + id.text() + "', 'Old', 1000, '" + quoted + "')");
    }
    ConfigurationStore store(path);
    ConfigurationLibrary library(store);
    library.reload();
    const auto opened = library.load(id).configuration;
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->selections()->tab(), SelectedTab::combo);
    EXPECT_EQ(opened->selections()->layer(), Layer::layer1);
    EXPECT_EQ(opened->selections()->keyboardKey()->id(), original->selections()->keyboardKey()->id());

    opened->selections()->setTab(SelectedTab::remap);
    ASSERT_TRUE(library.saveViewInBackground(id, {}));
    library.finishSaves();
    ConfigurationLibrary again(store);
    again.reload();
    EXPECT_EQ(again.load(id).configuration->selections()->tab(), SelectedTab::remap);
}
