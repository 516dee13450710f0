/*
 * Drives the change hub with small model objects and checks what their property writes cause:
 * notices for listeners, undo steps for an installed sink, and write stamps. Sample and Child
 * serve the plain property tests, small configurations show which configuration a write is counted
 * under, and Holder with Item covers the ordered lists. The hub is one shared instance, so its
 * state outlives a test unless the recorders, scopes and subscriptions put it back when they go
 * out of scope. Where a recorder is created therefore matters: it sees only the writes made after
 * it.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "../store/LibraryFixtures.h"
#include "NoticeRecorder.h"
#include "model/ModelObject.h"
#include "model/OrderedList.h"
#include "model/document/Configuration.h"

using namespace kq;
using kq::test::NoticeRecorder;
using kq::test::StepRecorder;

namespace {

// Sits inside a Sample, so a test can tell a write to a nested object from a write to the object
// holding it.
class Child : public ModelObject {
    KQ_PROPERTY(std::string, label, setLabel) = "child";
};

// The starting values are part of the tests: undo has to bring back 0, "none" and the first child,
// and writing 0 to a fresh count has to pass as no change.
class Sample : public ModelObject {
    KQ_PROPERTY(int, count, setCount) = 0;
    KQ_PROPERTY(std::string, name, setName) = "none";
    KQ_PROPERTY(std::shared_ptr<Child>, child, setChild) = std::make_shared<Child>();
};

using Fields = std::vector<std::string>;

} // namespace

TEST(ChangeHub, EverySetterWriteSendsOneNoticeInOrder) {
    auto sample = std::make_shared<Sample>();
    NoticeRecorder notices;
    sample->setCount(3);
    sample->setName("a");
    sample->setCount(3); // an unchanged value is still a write
    sample->child()->setLabel("x");
    EXPECT_EQ(notices.fields(), (Fields{"count", "name", "count", "label"}));
    // The label is absent here because a notice names the object written, which is the child, and
    // not the Sample that holds it.
    EXPECT_EQ(notices.fieldsOf(sample.get()), (Fields{"count", "name", "count"}));
    EXPECT_EQ(notices.fieldsOf(sample->child().get()), (Fields{"label"}));
    EXPECT_EQ(sample->count(), 3);
    EXPECT_EQ(sample->name(), "a");
}

TEST(ChangeHub, WithoutSinkNothingIsRecorded) {
    auto sample = std::make_shared<Sample>();
    EXPECT_FALSE(ChangeHub::instance().recording());
    sample->setCount(1); // must not need a sink
    {
        StepRecorder steps;
        EXPECT_TRUE(ChangeHub::instance().recording());
        sample->setCount(2);
        EXPECT_EQ(steps.count(), 1u);
    }
    // The recorder's destructor has put back the earlier sink, which was none.
    EXPECT_FALSE(ChangeHub::instance().recording());
}

TEST(ChangeHub, WritesOutsideAnActionAreStepsOfTheirOwn) {
    auto sample = std::make_shared<Sample>();
    StepRecorder steps;
    sample->setCount(5);
    sample->setName("b");
    sample->setName("b"); // no change, nothing to undo
    // Three writes leave two steps: the second setName("b") finds "b" already there. It would
    // still send a notice, so notices and steps must not be expected to match in number.
    ASSERT_EQ(steps.count(), 2u);
    // A write outside an action has no action name, so its step goes by the field's name.
    EXPECT_EQ(steps.steps()[0].name, "count");
    // Undoing the name alone must leave count at 5, since a step touches only what it recorded.
    steps.steps()[1].undo();
    EXPECT_EQ(sample->name(), "none");
    EXPECT_EQ(sample->count(), 5);
    steps.steps()[0].undo();
    EXPECT_EQ(sample->count(), 0);
    steps.steps()[0].redo();
    steps.steps()[1].redo();
    EXPECT_EQ(sample->count(), 5);
    EXPECT_EQ(sample->name(), "b");
    EXPECT_EQ(steps.count(), 2u) << "replays record nothing";
}

TEST(ChangeHub, AnActionIsOneStepThatRestoresExactly) {
    auto sample = std::make_shared<Sample>();
    // Held so the check after the undo can compare pointers: the same child has to return, not an
    // equal one.
    auto firstChild = sample->child();
    StepRecorder steps;
    {
        ActionScope action("Edit");
        sample->setCount(1);
        sample->setCount(2); // the same field twice: undo must reach the first value
        {
            ActionScope inner("Inner"); // joins the outer step
            sample->setName("edited");
            sample->setChild(std::make_shared<Child>());
        }
        EXPECT_EQ(steps.count(), 0u) << "handed out only when the outer scope ends";
        // Runs after setChild, so the write goes to the replacement. The change is tied to that
        // object, and the first child's label has to stay "child" throughout.
        sample->child()->setLabel("new child");
    }
    ASSERT_EQ(steps.count(), 1u);
    UndoStep& step = steps.last();
    EXPECT_EQ(step.name, "Edit");
    // The five are count twice, name, child and label. Both count writes are kept, so undo passes
    // through 1 on its way from 2 to 0.
    EXPECT_EQ(step.changes.size(), 5u);

    // Created after the edits, so it holds nothing but the replayed writes.
    NoticeRecorder notices;
    step.undo();
    EXPECT_EQ(sample->count(), 0);
    EXPECT_EQ(sample->name(), "none");
    EXPECT_EQ(sample->child(), firstChild);
    EXPECT_EQ(firstChild->label(), "child");
    // Undo replays in reverse and notifies every replayed write.
    EXPECT_EQ(notices.fields(), (Fields{"label", "child", "name", "count", "count"}));

    // Redo goes forward again: the replacement child returns, and its label is written as well.
    step.redo();
    EXPECT_EQ(sample->count(), 2);
    EXPECT_EQ(sample->name(), "edited");
    EXPECT_NE(sample->child(), firstChild);
    EXPECT_EQ(sample->child()->label(), "new child");
    // The step sink was installed during both replays, yet neither added a step.
    EXPECT_EQ(steps.count(), 1u);
}

TEST(ChangeHub, EmptyActionsAreNotHandedOut) {
    StepRecorder steps;
    { ActionScope action("Nothing"); }
    auto sample = std::make_shared<Sample>();
    {
        ActionScope action("No change");
        // The count is 0 already, so the scope ends with no change and hands out nothing, just
        // like the action without any write.
        sample->setCount(0);
    }
    EXPECT_EQ(steps.count(), 0u);
}

TEST(ChangeHub, StepsKeepTheirObjectsAlive) {
    StepRecorder steps;
    // A weak pointer lets the test watch the object without keeping it alive itself.
    std::weak_ptr<Sample> watch;
    {
        auto sample = std::make_shared<Sample>();
        watch = sample;
        sample->setCount(9);
    }
    // The local pointer is gone, so only the recorded step can still own the Sample. Undo needs
    // the object, and clearing the steps then has to release it.
    ASSERT_FALSE(watch.expired());
    steps.last().undo();
    EXPECT_EQ(watch.lock()->count(), 0);
    steps.clear();
    EXPECT_TRUE(watch.expired());
}

TEST(ChangeHub, PausedWritesAreNotifiedButNotRecorded) {
    auto sample = std::make_shared<Sample>();
    StepRecorder steps;
    NoticeRecorder notices;
    {
        // The sink stays installed. Only the pause keeps the write out of the steps, and it ends
        // with this block.
        RecordingPause pause;
        sample->setCount(4);
    }
    EXPECT_EQ(steps.count(), 0u);
    EXPECT_EQ(notices.count(), 1u);
}

// Writes that build objects are not told to anyone and not recorded, but the objects still show
// that they were written (what a coding cache relies on); afterwards everything is as before.
TEST(ChangeHub, BuildingWritesAreStampedOnly) {
    auto sample = std::make_shared<Sample>();
    StepRecorder steps;
    NoticeRecorder notices;
    // The counter belongs to the hub and has moved on in earlier tests, so the checks below are
    // relative to this value.
    const std::uint64_t before = ChangeHub::instance().writeCount();
    // Construction does not count as a write: a fresh object carries stamp 0.
    EXPECT_EQ(sample->lastWrite(), 0u);
    {
        BuildScope building;
        EXPECT_FALSE(ChangeHub::instance().recording());
        {
            // Ends before the label write below, which must still go unrecorded. Leaving an inner
            // scope may not end the outer one.
            BuildScope nested;
            sample->setCount(1);
        }
        sample->child()->setLabel("built");
    }
    EXPECT_EQ(steps.count(), 0u);
    EXPECT_EQ(notices.count(), 0u);
    EXPECT_EQ(ChangeHub::instance().writeCount(), before + 2);
    // A stamp is the hub's count just after the write. With a starting count of 7, the count write
    // gets 8, the label write 9 and the later setCount(2) gets 10.
    EXPECT_EQ(sample->lastWrite(), before + 1);
    EXPECT_EQ(sample->child()->lastWrite(), before + 2);

    sample->setCount(2);
    EXPECT_EQ(steps.count(), 1u);
    EXPECT_EQ(notices.count(), 1u);
    EXPECT_EQ(sample->lastWrite(), before + 3);
}

// Steps of one edit session merge when they are single writes of one field under one name; a
// new session, another field, another name or a step outside every session does not.
TEST(ChangeHub, StepsOfOneEditSessionMerge) {
    auto sample = std::make_shared<Sample>();
    StepRecorder steps;
    // Stands in for one keystroke: a single write in its own action that allows merging within the
    // session.
    const auto typed = [&](const char* name, auto write) {
        ActionScope scope(name, ActionScope::Merge::inSession);
        write();
    };
    typed("Name", [&] { sample->setName("a"); });
    typed("Name", [&] { sample->setName("ab"); });
    typed("Name", [&] { sample->setCount(1); });     // another field
    typed("Title", [&] { sample->setName("abc"); }); // another name
    {
        ActionScope scope("Name");
        sample->setName("abcd"); // not in a session
    }
    sample->setName("abcde"); // a lone write
    // The next write has the same name and field as the first, so only the ended session keeps the
    // two apart.
    ChangeHub::instance().endEditSession();
    typed("Name", [&] { sample->setName("x"); });
    ASSERT_EQ(steps.count(), 7u);
    // Taken out of the recorder because the merge changes it. Of the rest, index 1 fits, 2 has
    // another field, 3 another name, 4 and 5 have no session and 6 has a later one.
    UndoStep first = std::move(steps.steps()[0]);
    EXPECT_NE(first.session, 0u);
    EXPECT_TRUE(first.mergeWith(std::move(steps.steps()[1])));
    // Passes copies, because mergeWith takes an rvalue and the recorded steps are read again
    // below.
    for (std::size_t i = 2; i < 7; ++i) EXPECT_FALSE(first.mergeWith(UndoStep(steps.steps()[i]))) << i;
    EXPECT_EQ(steps.steps()[5].session, 0u);
    EXPECT_NE(steps.steps()[6].session, first.session);
    // The name is "x" by now, but undo writes stored values and so reaches "none". Redo has to end
    // at "ab", the value of the merged second step, and not at "a".
    first.undo();
    EXPECT_EQ(sample->name(), "none");
    first.redo();
    EXPECT_EQ(sample->name(), "ab");
}

TEST(ChangeHub, ListenersMayUnsubscribeWhileNotified) {
    auto sample = std::make_shared<Sample>();
    int calls = 0;
    // Declared ahead of the listener so the lambda can reset its own subscription from inside the
    // call.
    ChangeHub::Subscription self;
    self = ChangeHub::instance().addListener([&](const Notice&) {
        ++calls;
        self.reset();
    });
    // Registered behind the listener that removes itself, so it would be the one passed over if
    // the removal disturbed the running round. Its two notices show that it missed neither write.
    NoticeRecorder after;
    sample->setCount(1);
    sample->setCount(2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(after.count(), 2u);
}

// --- the configuration of a write --------------------------------------------------------------

namespace {

// Makes `configuration` the edited one for a test's duration.
struct Editing {
    explicit Editing(std::shared_ptr<const Configuration> configuration) {
        ChangeHub::instance().setEditedConfiguration(std::move(configuration));
    }
    // Sets none instead of restoring an earlier configuration, so two of these must not be nested.
    ~Editing() { ChangeHub::instance().setEditedConfiguration(nullptr); }
};

// Gives one entry per notice in sending order, with null for a write that belongs to no
// configuration.
std::vector<const Configuration*> configurationsOf(const NoticeRecorder& notices) {
    std::vector<const Configuration*> out;
    for (const Notice& notice : notices.notices()) out.push_back(notice.configuration);
    return out;
}

} // namespace

// A write to a configuration's root belongs to it; any other write to the innermost scope's
// configuration, else to the edited one; with neither, to none.
TEST(ChangeHub, NoticesSayWhichConfigurationTheyBelongTo) {
    auto a = test::smallConfiguration("A");
    auto b = test::smallConfiguration("B");
    auto loose = std::make_shared<Sample>();
    NoticeRecorder notices;

    loose->setCount(1);
    {
        Editing editing(a);
        // The keymap is not the configuration's root, so this write counts for a only because a is
        // being edited.
        a->keymap()->setKeycodeRegion(KeycodeRegion::JIS);
        // A root write needs no scope: it counts for b although a is the edited one.
        b->setName("renamed from the list");
        {
            ConfigurationScope scope(b);
            // The scope now goes before the edited configuration, so the write counts for b.
            b->selections()->setTab(SelectedTab::combo);
            a->setName("a root write stays a's own");
            {
                // A null scope means no configuration at all. It does not fall through to b's
                // scope or to the edited a.
                ConfigurationScope none(nullptr);
                loose->setCount(2);
            }
            // With the null scope gone, b's scope applies again.
            b->keymap()->setKeycodeRegion(KeycodeRegion::ISO);
        }
        a->selections()->setLayer(Layer::layer2);
    }
    loose->setCount(3);

    const std::vector<const Configuration*> expected{nullptr, a.get(), b.get(), b.get(), a.get(),
                                                     nullptr, b.get(), a.get(), nullptr};
    EXPECT_EQ(configurationsOf(notices), expected);
    // Entries 2 and 3 both say b, so the fields confirm that one is the root write and the other
    // the write under the scope.
    EXPECT_EQ(notices.notices()[2].field, Configuration::nameField);
    EXPECT_EQ(notices.notices()[3].field, Selections::tabField);
}

// A recorded write keeps its configuration alive and is replayed as a write of it, whichever
// configuration is edited at the time of the undo.
TEST(ChangeHub, RecordedWritesReplayUnderTheirConfiguration) {
    auto a = test::smallConfiguration("A");
    auto b = test::smallConfiguration("B");
    StepRecorder steps;
    {
        Editing editing(a);
        ActionScope action("Change Region");
        a->keymap()->setKeycodeRegion(KeycodeRegion::JIS);
    }
    {
        Editing editing(a);
        b->setName("B2"); // b's root
    }
    ASSERT_EQ(steps.count(), 2u);
    // The first step got its configuration from the edited one, the second from the root that was
    // written.
    EXPECT_EQ(steps.steps()[0].configuration(), a.get());
    EXPECT_EQ(steps.steps()[1].configuration(), b.get());

    const std::weak_ptr<Configuration> watchB = b;
    b.reset();
    EXPECT_FALSE(watchB.expired()) << "the step keeps its configuration";

    // A third configuration is edited during the undo, so a replay that asked for the edited one
    // would report C and fail the last check.
    Editing editing(test::smallConfiguration("C"));
    NoticeRecorder notices;
    steps.steps()[0].undo();
    steps.steps()[1].undo();
    EXPECT_EQ(a->keymap()->keycodeRegion(), KeycodeRegion::ANSI);
    EXPECT_EQ(watchB.lock()->name(), "B");
    EXPECT_EQ(configurationsOf(notices), (std::vector<const Configuration*>{a.get(), watchB.lock().get()}));
}

// --- ordered lists ---------------------------------------------------------------------------

namespace {

// Needed ahead of Item, whose base names Holder, while Holder in turn holds lists of Item.
class Holder;

// The id is fixed at construction. Passing one in makes a second element with the same id, which
// the duplicate cases need.
class Item : public ModelObject, public ListMember<Holder> {
public:
    explicit Item(Uuid id = Uuid::random()) : id_(id) {}
    const Uuid& id() const { return id_; }

private:
    Uuid id_;
};

// Carries two lists with opposite write orders: list writes the ids first, reversed the elements
// first. Both use the same id field name, so the element field tells their notices apart.
class Holder : public ModelObject {
public:
    static constexpr Field collectionField{"_collection"};
    static constexpr Field arrayField{"_array"};
    static constexpr Field idsField{"idsInOrderCollection"};
    OrderedList<Holder, Item> list{*this, {collectionField, idsField}};
    OrderedList<Holder, Item> reversed{*this,
                                       {arrayField, idsField, OrderedList<Holder, Item>::WriteOrder::elementsFirst}};
};

using Items = std::vector<std::shared_ptr<Item>>;

std::vector<CustomUUID> idsFor(std::initializer_list<std::shared_ptr<Item>> items) {
    std::vector<CustomUUID> out;
    for (const auto& i : items) out.push_back({i->id()});
    return out;
}

} // namespace

TEST(OrderedByIDs, FollowsTheIdList) {
    auto a = std::make_shared<Item>(), b = std::make_shared<Item>(), c = std::make_shared<Item>();
    auto b2 = std::make_shared<Item>(b->id()); // another element with B's id
    const CustomUUID stray{Uuid::random()};
    // Each id takes the first element with that id that is not yet taken, or nothing. With pool b,
    // a, b2 the ids b, b give b and b2; with pool a, b the ids b, b, a give b and a.
    struct Case {
        const char* name;
        Items pool;
        std::vector<CustomUUID> ids;
        Items expected;
    } cases[] = {
        {"reorders", {b, a}, idsFor({a, b}), {a, b}},
        {"unlisted element is left out", {a, b, c}, idsFor({c, a}), {c, a}},
        {"an id twice yields the element once", {a, b}, idsFor({b, b, a}), {b, a}},
        {"an id twice takes a second element with that id", {b, a, b2}, idsFor({b, b}), {b, b2}},
        {"unknown id is skipped", {a, b}, {idsFor({b})[0], stray, idsFor({a})[0]}, {b, a}},
        {"empty id list", {a, b, c}, {}, {}},
        {"empty pool", {}, idsFor({a}), {}},
    };
    // Compares pointers, so b and b2 count as different although they share an id.
    for (const auto& c : cases) EXPECT_EQ(orderedByIDs(c.pool, c.ids), c.expected) << c.name;
}

TEST(OrderedByIDs, LongListsFollowTheSameRule) {
    // Long lists take an indexed path, and lists in their own order a shortcut; both must agree
    // with the plain rule, duplicates included.
    std::mt19937 rng(7);
    Items pool;
    // Elements 3, 10, 17 and so on up to 59 copy the id of the one before them, which puts nine
    // pairs of duplicates into the pool.
    for (int i = 0; i < 60; ++i)
        pool.push_back(i % 7 == 3 ? std::make_shared<Item>(pool[static_cast<std::size_t>(i - 1)]->id())
                                  : std::make_shared<Item>());
    std::vector<CustomUUID> shuffled;
    // Positions 0, 11, 22 and on up to 77 get an id no element has. The others are drawn with
    // repetition, so some ids come up more often than there are elements for them.
    for (int i = 0; i < 80; ++i) {
        if (i % 11 == 0) shuffled.push_back({Uuid::random()});
        else shuffled.push_back({pool[rng() % pool.size()]->id()});
    }
    std::vector<CustomUUID> inOrder;
    for (const auto& item : pool) inOrder.push_back({item->id()});
    // Same length and same ids as the pool, with only two places exchanged: a shortcut that
    // compared just the length or the ends would wrongly take it.
    std::vector<CustomUUID> twoSwapped = inOrder;
    std::swap(twoSwapped[10], twoSwapped[40]);
    std::vector<CustomUUID> lastLeftOut(inOrder.begin(), inOrder.end() - 1);
    // The extra id belongs to the first element alone, which is taken by then, so the result must
    // still be the 60 elements.
    std::vector<CustomUUID> oneMore = inOrder;
    oneMore.push_back(inOrder.front());
    for (const auto& ids : {shuffled, inOrder, twoSwapped, lastLeftOut, oneMore}) {
        Items expected;
        // Marks positions and not ids, so that two elements sharing an id can both be taken.
        std::vector<bool> taken(pool.size());
        for (const auto& entry : ids)
            for (std::size_t i = 0; i < pool.size(); ++i)
                if (!taken[i] && pool[i]->id() == entry.id) {
                    taken[i] = true;
                    expected.push_back(pool[i]);
                    break;
                }
        EXPECT_EQ(orderedByIDs(pool, ids), expected);
    }
    EXPECT_EQ(orderedByIDs(pool, inOrder), pool);
}

TEST(OrderedList, OrderedSetterWritesBothPropertiesAndBackLinks) {
    auto holder = std::make_shared<Holder>();
    auto a = std::make_shared<Item>(), b = std::make_shared<Item>(), c = std::make_shared<Item>();
    NoticeRecorder notices;
    holder->list.setOrdered({c, a, b});
    EXPECT_EQ(notices.fields(), (Fields{"idsInOrderCollection", "_collection"}));
    EXPECT_EQ(holder->list.ordered(), (Items{c, a, b}));
    EXPECT_EQ(holder->list.ids(), idsFor({c, a, b}));
    EXPECT_EQ(a->array(), holder);

    notices.clear();
    // Writing an empty order to an empty list still sends both notices, here with the elements
    // first.
    holder->reversed.setOrdered({});
    EXPECT_EQ(notices.fields(), (Fields{"_array", "idsInOrderCollection"}));

    holder->list.setOrdered({a, c});
    EXPECT_EQ(b->array(), nullptr) << "dropped element is unlinked";
    EXPECT_EQ(c->array(), holder);
}

TEST(OrderedList, UndoRestoresContentOrderAndBackLinks) {
    auto holder = std::make_shared<Holder>();
    auto a = std::make_shared<Item>(), b = std::make_shared<Item>();
    // Done before the recorder exists, so the removal is the only step.
    holder->list.setOrdered({a, b});
    StepRecorder steps;
    {
        ActionScope action("Remove");
        holder->list.setOrdered({b});
    }
    ASSERT_EQ(steps.count(), 1u);
    EXPECT_EQ(a->array(), nullptr);
    steps.last().undo();
    EXPECT_EQ(holder->list.ordered(), (Items{a, b}));
    EXPECT_EQ(holder->list.ids(), idsFor({a, b}));
    // The back link has to follow the replayed element list: undo links a again and redo lets it
    // go.
    EXPECT_EQ(a->array(), holder);
    steps.last().redo();
    EXPECT_EQ(holder->list.ordered(), (Items{b}));
    EXPECT_EQ(a->array(), nullptr);
}

TEST(OrderedList, CodingKeepsBothArraysAsWritten) {
    auto holder = std::make_shared<Holder>();
    auto a = std::make_shared<Item>(), b = std::make_shared<Item>(), d = std::make_shared<Item>();
    // Stores the two arrays separately so that they disagree: the order differs and d has no id in
    // the list. Writing must keep three elements and two ids and not tidy them up.
    holder->list.storeElements({b, a, d});
    holder->list.storeIds(idsFor({a, b}));
    const Json written = holder->list.toJson([](const Item& i) { return Json{{"id", i.id().text()}}; });
    ASSERT_EQ(written["_collection"].size(), 3u);
    EXPECT_EQ(written["idsInOrderCollection"].size(), 2u);

    auto read = std::make_shared<Holder>();
    read->list.readJson(written, {}, true, [](const Json& j, const CodingPath& p) {
        return std::make_shared<Item>(json_read::uuidMember(j, "id", p));
    });
    ASSERT_EQ(read->list.elements().size(), 3u);
    EXPECT_EQ(read->list.elements()[0]->array(), read);
    // The view follows the ids, giving a and b. The third element was read but stays out of sight.
    const auto view = read->list.ordered();
    ASSERT_EQ(view.size(), 2u);
    EXPECT_EQ(view[0]->id(), a->id());
    EXPECT_EQ(view[1]->id(), b->id());

    auto empty = std::make_shared<Holder>();
    // With true a missing array is an error; with false, as below, it reads as empty.
    EXPECT_THROW(empty->list.readJson(Json::object(), {}, true,
                                      [](const Json&, const CodingPath&) { return std::make_shared<Item>(); }),
                 DecodingError);
    empty->list.readJson(Json::object(), {}, false,
                         [](const Json&, const CodingPath&) { return std::make_shared<Item>(); });
    EXPECT_TRUE(empty->list.elements().empty());
}
