/*
 * Checks a block of six key rows with its arrow cluster: writing and undoing rows, the flat key
 * lists, row counts and widths, and the JSON form. A row is kept in two parts, the keys themselves
 * and a list of ids that gives their order, and a key points back to the block through the row it
 * is in. Writes have to keep these in step, and much of what follows compares them after a write,
 * an undo or a read. Reading is where they may disagree, and then the order list decides what is
 * shown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "../../CapturedDiagnostics.h"
#include "../NoticeRecorder.h"
#include "LayoutFixtures.h"
#include "../JsonKeys.h"

using namespace kq;
using kq::test::keysOf;
using kq::test::key;
using kq::test::letter;
using kq::test::letters;
using kq::test::NoticeRecorder;
using kq::test::StepRecorder;
using Fields = std::vector<std::string>;

namespace {

// Keys a, b, c, ... in a row.
Rows::Keys keys(std::string_view text) {
    // Makes new keys at each call, so two rows built from the same text hold different keys with
    // different ids.
    Rows::Keys out;
    for (char c : text) out.push_back(key(letter(c)));
    return out;
}

} // namespace

TEST(Rows, ConstructionShowsTheGivenRowsAndMakesTheArrowKeys) {
    const auto abc = keys("abc");
    const auto block = test::rows({abc, {}, {}, {}, {}, {}});
    EXPECT_EQ(block->orderedKeys(RowIndex::row1), abc);
    ASSERT_EQ(block->idsInOrder(RowIndex::row1).size(), 3u);
    // The order list holds the ids of the keys in the order given, wrapped in CustomUUID.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(block->idsInOrder(RowIndex::row1)[i].id, abc[i]->id());
    for (RowIndex row : {RowIndex::row2, RowIndex::row6}) EXPECT_TRUE(block->idsInOrder(row).empty());
    EXPECT_EQ(block->rowCount(), 1.0);
    EXPECT_EQ(block->orderedRows(), abc);
    for (const auto& k : abc) EXPECT_EQ(k->row1(), block);
    // A key has one back-reference per row; only the one for its own row is set.
    EXPECT_EQ(abc[0]->row2(), nullptr);

    using Arrow = FromKeycode::ArrowKeys;
    // Left and right share one shape, while up and down have their own.
    const std::pair<std::shared_ptr<KeyboardKey>, std::pair<Arrow, KeyShape>> arrows[] = {
        {block->arrow_left(), {Arrow::left_arrow, KeyShape::arrow_LR}},
        {block->arrow_up(), {Arrow::up_arrow, KeyShape::arrow_Up}},
        {block->arrow_down(), {Arrow::down_arrow, KeyShape::arrow_Down}},
        {block->arrow_right(), {Arrow::right_arrow, KeyShape::arrow_LR}},
    };
    for (const auto& [arrow, expected] : arrows) {
        EXPECT_EQ(arrow->fromDetail()->output(), FromKeycode(expected.first));
        EXPECT_EQ(arrow->keyShape(), expected.second);
        EXPECT_EQ(arrow->unitSize(), 1.0);
        EXPECT_EQ(arrow->row6(), nullptr) << "arrow keys belong to no row";
    }
}

// A write replaces the order list before the keys, and both send a notice. Keys that are no longer
// in the row lose their back-reference; those that stay keep it.
TEST(Rows, OrderedWriteSetsOrderThenKeysAndUnlinksWhatLeft) {
    const auto abc = keys("abc");
    const auto block = test::rows({abc, {}, {}, {}, {}, {}});
    NoticeRecorder notices;
    block->setOrderedKeys(RowIndex::row1, {abc[2], abc[0]});
    EXPECT_EQ(notices.fieldsOf(block.get()), (Fields{"idsInOrderRow1", "_row1"}));
    EXPECT_EQ(letters(block->orderedKeys(RowIndex::row1)), "ca");
    EXPECT_EQ(block->idsInOrder(RowIndex::row1), (std::vector<CustomUUID>{{abc[2]->id()}, {abc[0]->id()}}));
    // b is gone from the stored keys too, not just hidden by the order list.
    EXPECT_EQ(block->rowKeys(RowIndex::row1).size(), 2u);
    EXPECT_EQ(abc[1]->row1(), nullptr) << "b left the row";
    EXPECT_EQ(abc[0]->row1(), block);
}

TEST(Rows, UndoOfAnOrderedWriteRestoresOrderAndBackReferences) {
    const auto abc = keys("abc");
    const auto block = test::rows({abc, {}, {}, {}, {}, {}});
    StepRecorder steps;
    {
        // The scope joins both writes into one step, which is complete only when the scope ends.
        // The count is therefore read after the closing brace.
        ActionScope action("Move");
        block->setOrderedKeys(RowIndex::row1, {abc[2]});
        // The first write has already dropped a from row 1, along with b, so this append puts it
        // into row 2 and it is never in two rows.
        block->append(abc[0], RowIndex::row2);
    }
    ASSERT_EQ(steps.count(), 1u);
    EXPECT_EQ(abc[0]->row1(), nullptr);
    EXPECT_EQ(abc[0]->row2(), block);
    steps.last().undo();
    // b comes back as well, although it was in no row after the action: the step restores the
    // whole earlier row.
    EXPECT_EQ(letters(block->orderedKeys(RowIndex::row1)), "abc");
    EXPECT_TRUE(block->orderedKeys(RowIndex::row2).empty());
    EXPECT_EQ(abc[0]->row1(), block);
    EXPECT_EQ(abc[0]->row2(), nullptr);
    steps.last().redo();
    EXPECT_EQ(letters(block->orderedKeys(RowIndex::row1)), "c");
    EXPECT_EQ(letters(block->orderedKeys(RowIndex::row2)), "a");
}

TEST(Rows, BindingTouchesOnlyItsRow) {
    const auto block = test::rows({keys("a"), keys("b"), keys("cd"), keys("e"), {}, {}}, true, RowIndex::row3);
    const Json before = block->toJson();
    auto binding = block->orderedRowBinding(RowIndex::row3);
    auto row = binding.get();
    // The binding hands out a copy of the row, so reversing it changes nothing in the block until
    // it is set.
    std::reverse(row.begin(), row.end());
    NoticeRecorder notices;
    binding.set(row);
    EXPECT_EQ(notices.fields(), (Fields{"idsInOrderRow3", "_row3"}));
    EXPECT_EQ(letters(block->orderedRowBinding(RowIndex::row3).get()), "dc");
    Json after = block->toJson();
    // Row 3 is missing from this list on purpose, since its keys and its ids are what changed.
    for (const char* same : {"row1", "row2", "row4", "idsInOrderRow1", "idsInOrderRow6", "arrow_up", "enableArrowKeys"})
        EXPECT_EQ(after[same], before[same]) << same;
    // An empty list clears the keys and the order list together, leaving no ids without a key.
    binding.set({});
    EXPECT_TRUE(block->rowKeys(RowIndex::row3).empty());
    EXPECT_TRUE(block->idsInOrder(RowIndex::row3).empty());
}

// The new key goes in front of the key at the given position. Positions are signed and limited to
// the range from 0 to the row's length: with two keys, -5 acts as 0 and 99 as 2.
TEST(Rows, InsertClampsPositionsToTheRowEnds) {
    struct Case {
        std::ptrdiff_t position;
        const char* expected;
    } cases[] = {{0, "xab"}, {1, "axb"}, {2, "abx"}, {-5, "xab"}, {99, "abx"}};
    for (const auto& c : cases) {
        const auto block = test::rows({keys("ab"), {}, {}, {}, {}, {}});
        block->insert(key(letter('x')), RowIndex::row1, c.position);
        EXPECT_EQ(letters(block->orderedKeys(RowIndex::row1)), c.expected) << c.position;
    }
    const auto block = test::rows({});
    block->append(key(letter('q')), RowIndex::row4);
    EXPECT_EQ(letters(block->orderedKeys(RowIndex::row4)), "q");
}

TEST(Rows, FlatListsPlaceTheArrowClusterAfterItsRow) {
    // One dash for each arrow key, as letters prints them.
    const std::string cluster = "----";
    struct Case {
        bool arrows;
        RowIndex at;
        std::string expected;
    } cases[] = {
        {true, RowIndex::row3, "abc" + cluster + "d"},
        {true, RowIndex::row6, "abcd" + cluster},
        {true, RowIndex::row1, "a" + cluster + "bcd"},
        {false, RowIndex::row3, "abcd"},
    };
    // None of these rows has a spacer, so both lists must give the same text.
    for (const auto& c : cases) {
        const auto block = test::rows({keys("a"), keys("b"), keys("c"), keys("d"), {}, {}}, c.arrows, c.at);
        EXPECT_EQ(letters(block->orderedRows()), c.expected);
        EXPECT_EQ(letters(block->orderedRowsWithoutSpacers()), c.expected);
    }
    const auto block = test::rows({keys("a"), keys("b"), keys("c"), keys("d"), {}, {}}, true, RowIndex::row3);
    // a, b and c take places 0 to 2, so the cluster starts at 3 and runs left, up, down, right.
    const auto flat = block->orderedRows();
    EXPECT_EQ(flat[3], block->arrow_left());
    EXPECT_EQ(flat[4], block->arrow_up());
    EXPECT_EQ(flat[5], block->arrow_down());
    EXPECT_EQ(flat[6], block->arrow_right());
}

TEST(Rows, SpacersLeaveOnlyTheListWithoutSpacers) {
    const auto s = test::spacer();
    const auto block = test::rows({{}, {s, key(letter('x'))}, {}, {}, {}, {}}, true, RowIndex::row2);
    // The flag alone does not remove an arrow key; only keys placed in rows are filtered.
    block->arrow_up()->setIsSpacer(true);
    EXPECT_EQ(letters(block->orderedRows()), "ax----");
    EXPECT_EQ(letters(block->orderedRowsWithoutSpacers()), "x----") << "arrow keys stay, spacer flag or not";
}

// The row count is the number of the last row in use, and the cluster's row counts while the
// cluster is on. It never falls below 1.
TEST(Rows, RowCountAndNonEmptyRowsCountTheCluster) {
    const auto block = test::rows({keys("a"), {}, {}, {}, {}, {}}, true, RowIndex::row4);
    EXPECT_EQ(block->rowCount(), 4.0);
    // The question answered is whether anything comes after the given row, not whether that row
    // has keys. With the cluster in row 4, rows 1 to 3 say yes, though 2 and 3 are empty, and row
    // 4 says no.
    for (RowIndex row : kAllRowIndexes)
        EXPECT_EQ(block->hasNonEmptyRow(row), indexOf(row) < indexOf(RowIndex::row4)) << rawValue(row);
    block->setEnableArrowKeys(false);
    EXPECT_EQ(block->rowCount(), 1.0);
    // Row 1 holds a key, yet the answer is no, because nothing follows it once the cluster is off.
    EXPECT_FALSE(block->hasNonEmptyRow(RowIndex::row1));

    EXPECT_EQ(test::rows({})->rowCount(), 1.0) << "even with row 1 empty";
    const auto sixth = test::rows({{}, {}, {}, {}, {}, keys("z")});
    EXPECT_EQ(sixth->rowCount(), 6.0);
    EXPECT_TRUE(sixth->hasNonEmptyRow(RowIndex::row5));
    EXPECT_FALSE(sixth->hasNonEmptyRow(RowIndex::row6));
}

TEST(Rows, WidthsSumKeyUnitsAndTheCluster) {
    const Rows::Keys row = {key(letter('a'), 1.0), key(letter('b'), 1.5), test::spacer(0.5)};
    const auto block = test::rows({row, keys("ab"), {}, {}, {}, {}});
    // 1.0 + 1.5 + 0.5 = 3.0, so spacers count towards the width.
    EXPECT_EQ(block->rowWidthInUnits(RowIndex::row1), 3.0);
    EXPECT_EQ(block->rowWidthInUnits(RowIndex::row3), 0.0);
    EXPECT_EQ(block->maxRowWidthInUnits(), 3.0);
    block->setEnableArrowKeys(true);
    block->setRowIndex_arrow(RowIndex::row1);
    // The cluster adds three units to the row it stands in: left, the up and down column, and
    // right.
    EXPECT_EQ(block->rowWidthInUnits(RowIndex::row1), 6.0);
    EXPECT_EQ(test::rows({})->maxRowWidthInUnits(), 0.0);

    // A width from a file counts at most 20 units, so a hostile file cannot blow up the canvas.
    row[1]->setUnitSize(1e300);
    // The limit applies to each key before adding, so the other keys and the cluster still count
    // in full, 24.5 units in all.
    EXPECT_EQ(block->rowWidthInUnits(RowIndex::row1), 1.0 + 20.0 + 0.5 + 3.0);
}

TEST(Rows, WritesEighteenMembersInOrder) {
    const auto block = test::rows({keys("ab"), {}, {}, {}, {}, {}});
    // Six rows, six order lists, the two arrow settings and the four arrow keys make eighteen. The
    // comparison is by position, so the order of writing is fixed as well.
    EXPECT_EQ(keysOf(block->toJson()),
              (Fields{"row1", "row2", "row3", "row4", "row5", "row6", "idsInOrderRow1", "idsInOrderRow2",
                      "idsInOrderRow3", "idsInOrderRow4", "idsInOrderRow5", "idsInOrderRow6", "enableArrowKeys",
                      "rowIndex_arrow", "arrow_left", "arrow_up", "arrow_down", "arrow_right"}));
    // A row index is stored as an object with the row's name as its only member and an empty
    // object as the value.
    EXPECT_EQ(block->toJson()["rowIndex_arrow"], Json::parse(R"({"row6":{}})"));
}

TEST(Rows, ReadingKeepsTheSavedOrderWhateverTheArrayOrder) {
    const auto block =
        test::rows({keys("abcdefg"), keys("hij"), {}, keys("klmno"), {}, keys("pq")}, true, RowIndex::row2);
    Json stored = block->toJson();
    // The fixed seed makes each run shuffle the same way, so a failure can be repeated.
    std::mt19937 random(7);
    // Only the stored key arrays are shuffled, and the order lists stay as they were. Rows 3 and 5
    // are empty and have nothing to mix.
    for (const char* row : {"row1", "row2", "row4", "row6"}) {
        auto& list = stored[row];
        std::vector<Json> items(list.begin(), list.end());
        std::shuffle(items.begin(), items.end(), random);
        list = Json(items);
    }
    ASSERT_NE(stored["row1"], block->toJson()["row1"]) << "the shuffle must change something";

    const auto back = Rows::fromJson(Json::parse(stored.dump()));
    for (RowIndex row : kAllRowIndexes) {
        EXPECT_EQ(letters(back->orderedKeys(row)), letters(block->orderedKeys(row))) << rawValue(row);
        // The back-references are not in the file and must be set again while reading.
        for (const auto& k : back->rowKeys(row)) EXPECT_EQ(k->row(row), back);
    }
    EXPECT_EQ(letters(back->orderedRows()), letters(block->orderedRows()));
    EXPECT_TRUE(back->enableArrowKeys());
    EXPECT_EQ(back->rowIndex_arrow(), RowIndex::row2);
    EXPECT_EQ(back->arrow_left()->id(), block->arrow_left()->id());
    EXPECT_EQ(back->idsInOrder(RowIndex::row4), block->idsInOrder(RowIndex::row4));
}

TEST(Rows, OrderListDecidesWhatAReadRowShows) {
    // Row 1 holds a, b, c; its order list names c, an id without a key, a, and a again; b is
    // missing from it.
    const auto abc = keys("abc");
    Json stored = test::rows({abc, {}, {}, {}, {}, {}})->toJson();
    stored["idsInOrderRow1"] = Json::array({CustomUUID{abc[2]->id()}.toJson(), CustomUUID{Uuid::random()}.toJson(),
                                            CustomUUID{abc[0]->id()}.toJson(), CustomUUID{abc[0]->id()}.toJson()});
    std::string output;
    std::shared_ptr<Rows> back;
    {
        test::CapturedDiagnostics logged;
        back = Rows::fromJson(stored);
        // The text is taken inside the scope, while the capture is still active.
        output = logged.text();
    }

    // The list c, unknown, a, a shows as "ca": an id without a key is skipped, a repeated id
    // counts once, and b is not shown since nothing names it.
    EXPECT_EQ(letters(back->orderedKeys(RowIndex::row1)), "ca");
    EXPECT_EQ(back->rowKeys(RowIndex::row1).size(), 3u) << "the hidden key is kept";
    EXPECT_EQ(back->idsInOrder(RowIndex::row1).size(), 4u) << "the order list is kept as read";
    // Only the two keys shown are measured, not the three that are stored.
    EXPECT_EQ(back->rowWidthInUnits(RowIndex::row1), 2.0);
    EXPECT_EQ(letters(back->orderedRows()), "ca");
    // One line for the whole read, and it names b. The unknown id and the repeated one get no line
    // of their own.
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_NE(output.find(abc[1]->id().text()), std::string::npos) << output;

    // Written back, the file still holds the hidden key and the list as read.
    EXPECT_EQ(back->toJson()["row1"].size(), 3u);
    EXPECT_EQ(back->toJson()["idsInOrderRow1"], stored["idsInOrderRow1"]);

    // A consistent block reads silently.
    testing::internal::CaptureStdout();
    Rows::fromJson(test::rows({abc, {}, {}, {}, {}, {}})->toJson());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(Rows, EveryMemberIsRequired) {
    const Json stored = test::rows({keys("a"), {}, {}, {}, {}, {}})->toJson();
    // Removes one member at a time from a good block, so none of them may fall back to a default
    // when absent.
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        Json missing = stored;
        missing.erase(it.key());
        EXPECT_THROW(Rows::fromJson(missing), DecodingError) << it.key();
    }
    // Each text replaces one member with a wrong value: an object for an array, a string for a
    // boolean, two rows at once, an id that is not a UUID, and an empty arrow key.
    for (const char* bad :
         {R"({"row3":{}})", R"({"enableArrowKeys":"true"})", R"({"rowIndex_arrow":{"row1":{},"row2":{}}})",
          R"({"idsInOrderRow2":[{"id":"x"}]})", R"({"arrow_up":{}})"}) {
        Json broken = stored;
        broken.update(Json::parse(bad));
        EXPECT_THROW(Rows::fromJson(broken), DecodingError) << bad;
    }
}

TEST(RowIndex, Coding) {
    EXPECT_EQ(toJson(RowIndex::row4), Json::parse(R"({"row4":{}})"));
    // Members that are not row names are ignored, as long as exactly one row name is present.
    EXPECT_EQ(rowIndexFromJson(Json::parse(R"({"row2":{},"note":1})")), RowIndex::row2);
    for (RowIndex row : kAllRowIndexes) EXPECT_EQ(rowIndexFromJson(toJson(row)), row);
    for (const char* bad : {R"({})", R"({"row7":{}})", R"({"row1":{},"row2":{}})"}) {
        // Written as try and catch rather than EXPECT_THROW so that the error's description can be
        // checked. No known row and two known rows both give the same one.
        try {
            rowIndexFromJson(Json::parse(bad));
            ADD_FAILURE() << bad;
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.description(), kInvalidNumberOfKeys) << bad;
        }
    }
    // The name alone is not enough: its value must be an object, and a bare string is refused as
    // well.
    EXPECT_THROW(rowIndexFromJson(Json::parse(R"({"row1":true})")), DecodingError);
    EXPECT_THROW(rowIndexFromJson(Json::parse(R"("row1")")), DecodingError);
}
