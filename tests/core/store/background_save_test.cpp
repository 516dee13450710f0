// Saves written on the store's own thread, and what the user looks at kept apart from the row:
// the window's thread never waits for SQLite, and looking around never rewrites a configuration.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

// Saves queued behind a running write are written in the order they were handed over: with two
// saves of one configuration among them, its row ends at the later, and each caller hears of its
// own save in turn.
TEST(BackgroundSave, QueuedSavesAreWrittenAndToldInTheirOrder) {
    kq::test::TempDir dir;
    ConfigurationStore store(dir / "configurations.sqlite");
    ConfigurationLibrary library(store);
    library.reload();
    std::vector<Uuid> ids;
    for (const char* name : {"Held", "A", "B"})
        ids.push_back(library.entries()[library.insert(richConfiguration(name))].id);
    library.reload();
    std::vector<std::shared_ptr<Configuration>> opened;
    for (const Uuid& id : ids) opened.push_back(library.load(id).configuration);
    const Uuid &held = ids[0], &a = ids[1], &b = ids[2];

    std::promise<void> holding;
    std::promise<void> goOn;
    auto released = goOn.get_future().share();
    std::atomic<bool> first = true;
    library.setBeforeWrite([&] {
        if (!first.exchange(false)) return;
        holding.set_value();
        // Bounded: a write put back on this thread fails here instead of hanging the run.
        released.wait_for(std::chrono::seconds(30));
    });
    std::vector<std::pair<Uuid, bool>> told;
    std::mutex toldMutex;
    const auto tell = [&](const ConfigurationLibrary::SaveOutcome& outcome) {
        std::lock_guard lock(toldMutex);
        told.emplace_back(outcome.id, outcome.written && !outcome.error);
    };

    opened[0]->setName("Held, saved");
    ASSERT_TRUE(library.saveInBackground(held, tell));
    ASSERT_EQ(holding.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    opened[1]->setName("A, first save");
    ASSERT_TRUE(library.saveInBackground(a, tell));
    opened[2]->setName("B, saved");
    ASSERT_TRUE(library.saveInBackground(b, tell));
    opened[1]->setName("A, second save");
    firstMainKey(*opened[1])->setUnitSize(2.25);
    const std::string latest = losslessOf(*opened[1]);
    ASSERT_TRUE(library.saveInBackground(a, tell));
    EXPECT_EQ(library.writesWaiting(), 3u);
    goOn.set_value();
    library.finishSaves();

    const std::vector<std::pair<Uuid, bool>> inOrder{{held, true}, {a, true}, {b, true}, {a, true}};
    EXPECT_EQ(told, inOrder);
    EXPECT_TRUE(*store.loadCoding(a) == latest) << "the row ends at the later save";
    for (const auto& row : store.list()) {
        if (row.id == a) {
            EXPECT_EQ(row.name, "A, second save");
        }
    }
    EXPECT_FALSE(library.saveInBackground(a, {})) << "nothing left to write";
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
        case Record::unreadable:
            opened.store.saveViewState(opened.id, "{\"tab\":", savedAt + std::chrono::seconds(1));
            break;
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

namespace {

// A library whose save of an edited configuration steps aside while the window answers input: the
// window's thread here is the test's.
struct SteppingAside {
    kq::test::TempDir dir;
    ConfigurationStore store{dir / "configurations.sqlite"};
    std::unique_ptr<ConfigurationLibrary> library = std::make_unique<ConfigurationLibrary>(store);
    Uuid id;
    Uuid other; // stored, not opened
    std::shared_ptr<Configuration> configuration;
    std::promise<ConfigurationLibrary::SaveOutcome> ended;
    std::future<ConfigurationLibrary::SaveOutcome> outcome = ended.get_future();
    std::atomic<bool> inSqlite = false;

    SteppingAside() {
        library->reload();
        id = library->entries()[library->insert(richConfiguration("Aside"))].id;
        other = library->entries()[library->insert(richConfiguration("Other"))].id;
        library->reload();
        configuration = library->load(id).configuration;
    }

    // The row and its parts as another connection reads them: the store's own is the writer's now.
    std::string row() {
        const std::string key = "'" + id.text() + "'";
        return kq::test::RawDb(dir / "configurations.sqlite")
            .text("SELECT (SELECT saved_at || parts || hex(rest) FROM configurations WHERE id = " + key +
                  ") || (SELECT group_concat(part || ':' || saved_at || hex(text)) FROM coding_parts "
                  "WHERE configuration = (SELECT serial FROM configurations WHERE id = " +
                  key + "))");
    }

    // Edits the configuration and hands its save over; the window's input arrives before the save
    // starts, or once SQLite is writing the row (after the store's thread last looked between the
    // parts of the save). Tells whether the write stepped aside within 30 s.
    bool writeSteppingAside(bool insideSqlitesWrite) {
        firstMainKey(*configuration)->setUnitSize(2.25);
        if (insideSqlitesWrite) {
            library->setBeforeWrite([this] {
                if (inSqlite.exchange(true)) return;
                library->setAnsweringInput(true);
            });
        } else {
            library->setAnsweringInput(true);
        }
        if (!library->saveInBackground(id, [this](const auto& done) { ended.set_value(done); })) return false;
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!library->steppingAside() && std::chrono::steady_clock::now() < bound) std::this_thread::yield();
        return library->steppingAside() && inSqlite == insideSqlitesWrite;
    }
};

} // namespace

// While the window answers the user's input, a write on the store's thread waits, between the parts
// of the save or inside SQLite's own write of the row (holding the store's connection and its write
// lock), and goes on once the window has answered, or as soon as the window's thread waits for the
// writes or uses the store itself: nothing the window does waits for a write that waits for it.
TEST(BackgroundSave, AWriteStepsAsideWhileTheWindowAnswersInputAndNeverHoldsTheWindow) {
    const struct GoingOn {
        const char* what;
        std::function<void(SteppingAside&)> windowDoes;
    } goingOn[] = {
        {"the window answered", [](SteppingAside& s) { s.library->setAnsweringInput(false); }},
        {"the window waits for the writes", [](SteppingAside& s) { s.library->finishSaves(); }},
        {"it saves on its own thread", [](SteppingAside& s) { s.library->save(s.id); }},
        {"it opens another configuration",
         [](SteppingAside& s) { EXPECT_TRUE(s.library->load(s.other).configuration); }},
        {"it adds one", [](SteppingAside& s) { static_cast<void>(s.library->insert(richConfiguration("Added"))); }},
        {"it deletes one", [](SteppingAside& s) { EXPECT_TRUE(s.library->remove(s.other)); }},
        {"it lists the store again", [](SteppingAside& s) { s.library->reload(); }},
        {"it quits", [](SteppingAside& s) { s.library.reset(); }},
    };
    for (const bool inside : {false, true}) {
        for (const GoingOn& c : goingOn) {
            SCOPED_TRACE(std::string(c.what) + (inside ? ", inside SQLite's write" : ", before the write"));
            SteppingAside s;
            const std::string before = s.row();
            ASSERT_TRUE(s.writeSteppingAside(inside)) << "the write did not step aside where expected within 30 s";
            EXPECT_TRUE(s.row() == before) << "written while the window answers";

            // Were the window's thread to wait for the write, the watchdog lets it go after a bound
            // (the library itself, which may be going).
            std::promise<void> done;
            std::atomic<bool> rescued = false;
            std::thread watchdog([&, library = s.library.get(), finished = done.get_future()] {
                if (finished.wait_for(std::chrono::seconds(15)) == std::future_status::ready) return;
                rescued = true;
                library->setAnsweringInput(false);
            });
            c.windowDoes(s);
            done.set_value();
            watchdog.join();
            EXPECT_FALSE(rescued) << "the window's thread waited for a write that waited for the window";

            ASSERT_EQ(s.outcome.wait_for(std::chrono::seconds(30)), std::future_status::ready)
                << "the write did not go on";
            const auto outcome = s.outcome.get();
            EXPECT_FALSE(outcome.error) << *outcome.error;
            EXPECT_TRUE(outcome.written);
            if (s.library) s.library->finishSaves();
            EXPECT_TRUE(*s.store.loadCoding(s.id) == losslessOf(*s.configuration));
        }
    }
}

// A save that may wait no longer is written however long the window goes on answering input: it
// steps aside, before or inside SQLite's write, only until the moment it was handed over with.
TEST(BackgroundSave, ASaveDueStepsAsideNoLongerThanItMayWait) {
    for (const bool inside : {false, true}) {
        SCOPED_TRACE(inside ? "inside SQLite's write" : "before the write");
        SteppingAside s;
        firstMainKey(*s.configuration)->setUnitSize(2.25);
        if (inside) s.library->setBeforeWrite([&s] { s.library->setAnsweringInput(true); });
        else s.library->setAnsweringInput(true);
        const auto latest = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        ASSERT_TRUE(s.library->saveInBackground(
            s.id, [&s](const auto& done) { s.ended.set_value(done); }, latest));
        // The window never answers here; were the write to wait for it, it would not end.
        const bool ended = s.outcome.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        EXPECT_TRUE(ended) << "the write waited for the window past the moment it was given";
        s.library->setAnsweringInput(false);
        s.library->finishSaves();
        const auto outcome = s.outcome.get();
        EXPECT_FALSE(outcome.error) << *outcome.error;
        EXPECT_TRUE(outcome.written);
        EXPECT_TRUE(*s.store.loadCoding(s.id) == losslessOf(*s.configuration));
    }
}
