// Adding keys through the add strips and their menus, the arrow cluster's switch, deleting keys
// by id, and the device buttons: what each changes, and that each is one undo step.

#include <gtest/gtest.h>

#include "../../model/NoticeRecorder.h"
#include "../../model/document/LayoutFixtures.h"
#include "model/document/Selections.h"
#include "views/canvas/core/LayoutEditing.h"

using namespace kq;
using namespace kq::test;

namespace {

AddStrip stripOf(const Rows& block, AddStrip::Kind kind, RowIndex row, int position = 0) {
    for (const AddStrip& strip : addStrips(block, 65))
        if (strip.kind == kind && strip.row == row && (kind != AddStrip::Kind::beforeKey || strip.position == position))
            return strip;
    ADD_FAILURE() << "no such strip";
    return {};
}

bool isAddedKey(const Rows::Key& key) {
    return letters({key}) == "a" && key->unitSize() == 1.0 && key->keyShape() == KeyShape::square && !key->isSpacer();
}

} // namespace

// A click in front of key i inserts at i; the end strip and the empty-row strip append.
TEST(LayoutEditing, ClickInsertsAtTheStripsPlace) {
    struct Case {
        AddStrip::Kind kind;
        RowIndex row;
        int position;
        RowIndex changed;
        std::string result;
    };
    for (const Case& c : {Case{AddStrip::Kind::beforeKey, RowIndex::row1, 0, RowIndex::row1, "abcd"},
                          Case{AddStrip::Kind::beforeKey, RowIndex::row1, 2, RowIndex::row1, "bcad"},
                          Case{AddStrip::Kind::end, RowIndex::row1, 3, RowIndex::row1, "bcda"},
                          Case{AddStrip::Kind::emptyRow, RowIndex::row2, 0, RowIndex::row2, "a"}}) {
        auto block = rows({{key(letter('b')), key(letter('c')), key(letter('d'))}, {}, {key(letter('e'))}});
        addKey(*block, stripOf(*block, c.kind, c.row, c.position));
        EXPECT_EQ(letters(block->orderedKeys(c.changed)), c.result);
        for (const auto& k : block->orderedKeys(c.changed))
            if (letters({k}) == "a") {
                EXPECT_TRUE(isAddedKey(k));
            }
    }
}

// "Add 5 Keys" in front of the third key keeps the first two and moves the third behind the five;
// at the end strip it appends. One write of the row, one undo step, and undo restores the row.
TEST(LayoutEditing, AddFiveKeysIsOneStepAtTheRightPlace) {
    auto block = rows({{key(letter('b')), key(letter('c')), key(letter('d'))}});
    StepRecorder steps;
    NoticeRecorder notices;
    runAddMenuItem(*block, stripOf(*block, AddStrip::Kind::beforeKey, RowIndex::row1, 2), AddMenuItem::addFiveKeys);
    EXPECT_EQ(letters(block->orderedKeys(RowIndex::row1)), "bcaaaaad");
    EXPECT_EQ(notices.countOf(block.get()), 2u); // the order list and the keys, once each
    ASSERT_EQ(steps.count(), 1u);
    EXPECT_EQ(steps.last().name, "Add 5 Keys");
    steps.last().undo();
    EXPECT_EQ(letters(block->orderedKeys(RowIndex::row1)), "bcd");

    runAddMenuItem(*block, stripOf(*block, AddStrip::Kind::end, RowIndex::row1), AddMenuItem::addFiveKeys);
    EXPECT_EQ(letters(block->orderedKeys(RowIndex::row1)), "bcdaaaaa");
}

TEST(LayoutEditing, MenuItemsPerStrip) {
    auto block = rows({{key()}, {key()}, {key()}, {key()}, {key()}, {key()}});
    using I = AddMenuItem;
    const std::vector<I> three{I::moveArrowKeys, I::disableArrowKeys, I::addFiveKeys};
    const std::vector<I> four{I::moveArrowKeys, I::disableArrowKeys, I::addFiveKeys, I::addKeyToNextRow};
    for (RowIndex row : kAllRowIndexes) {
        SCOPED_TRACE(indexOf(row));
        EXPECT_EQ(addMenuItems(stripOf(*block, AddStrip::Kind::end, row)), row == RowIndex::row6 ? three : four);
        EXPECT_EQ(addMenuItems(stripOf(*block, AddStrip::Kind::beforeKey, row, 0)), three);
    }
    auto gappy = rows({{}, {key()}});
    EXPECT_TRUE(addMenuItems(stripOf(*gappy, AddStrip::Kind::emptyRow, RowIndex::row1)).empty());
    EXPECT_EQ(menuText(I::moveArrowKeys), "Move Builtin Arrow Keys to this row");
    EXPECT_EQ(menuText(I::addKeyToNextRow), "Add Key to Next Row");
}

TEST(LayoutEditing, ArrowItemsAndNextRow) {
    auto block = rows({{key(letter('b'))}, {key(letter('c'))}});
    const auto arrowKeys =
        std::vector{block->arrow_left(), block->arrow_up(), block->arrow_down(), block->arrow_right()};
    StepRecorder steps;
    runAddMenuItem(*block, stripOf(*block, AddStrip::Kind::end, RowIndex::row2), AddMenuItem::moveArrowKeys);
    EXPECT_TRUE(block->enableArrowKeys());
    EXPECT_EQ(block->rowIndex_arrow(), RowIndex::row2);
    ASSERT_EQ(steps.count(), 1u); // both writes in one step

    runAddMenuItem(*block, stripOf(*block, AddStrip::Kind::end, RowIndex::row1), AddMenuItem::addKeyToNextRow);
    EXPECT_EQ(letters(block->orderedKeys(RowIndex::row2)), "ca");

    // The cluster's own menu switches it off and keeps its row and its four keys.
    disableArrowKeys(*block);
    EXPECT_FALSE(block->enableArrowKeys());
    EXPECT_EQ(block->rowIndex_arrow(), RowIndex::row2);
    EXPECT_EQ((std::vector{block->arrow_left(), block->arrow_up(), block->arrow_down(), block->arrow_right()}),
              arrowKeys);
    EXPECT_EQ(steps.count(), 3u);
}

// Deleting acts on the key's id: a key that is gone is a no-op; the selection is cleared only
// when it named the deleted key.
TEST(LayoutEditing, DeleteByIdKeepsAnotherSelectionAndIgnoresStaleKeys) {
    auto b = key(letter('b'));
    auto c = key(letter('c'));
    auto d = key(letter('d'));
    auto block = rows({{b, c}, {d}});
    Selections selections;
    selections.setKeyboardKey(d);

    StepRecorder steps;
    EXPECT_TRUE(deleteKey(*block, c->id(), selections));
    EXPECT_EQ(letters(block->orderedKeys(RowIndex::row1)), "b");
    EXPECT_EQ(selections.keyboardKey(), d); // another key was selected: it stays
    ASSERT_EQ(steps.count(), 1u);

    selections.setKeyboardKey(b);
    steps.clear();
    EXPECT_FALSE(deleteKey(*block, c->id(), selections)); // already gone
    EXPECT_EQ(selections.keyboardKey(), b);
    EXPECT_EQ(steps.count(), 0u);

    // The selected key, the only key of its row: the selection goes with it; the row's band
    // stays, the rows below do not move.
    EXPECT_TRUE(deleteKey(*block, b->id(), selections));
    EXPECT_EQ(selections.keyboardKey(), KeyboardKey::placeholder());
    EXPECT_TRUE(block->orderedKeys(RowIndex::row1).empty());
    const RowsLayout layout = rowsLayout(*block, 65);
    ASSERT_EQ(layout.cells.size(), 1u);
    EXPECT_NEAR(layout.cells[0].cell.y, 65 * 185.0 / 190, 1e-9);
}

// Removing and adding a device changes only the set in use; the device keeps all it held.
TEST(LayoutEditing, RemoveThenAddDeviceRestoresIt) {
    auto main = device(Devices::main, rows({{key(letter('m'))}}));
    auto map =
        keymap(device(Devices::other, rows({{key()}})), main, device(Devices::mouse, rows({{key()}})), {Devices::main});
    main->sectionDetail()->deviceDetail()->setVendor_id("1452");
    const auto before = main->toJson();
    StepRecorder steps;
    removeDevice(*map, Devices::main);
    EXPECT_TRUE(map->validSections()->sections().empty());
    addDevice(*map, Devices::other);
    addDevice(*map, Devices::main);
    EXPECT_EQ(map->validSections()->sections(), (DeviceSet{Devices::other, Devices::main}));
    EXPECT_EQ(map->main(), main);
    EXPECT_EQ(main->toJson(), before);
    EXPECT_EQ(steps.count(), 3u);
}
