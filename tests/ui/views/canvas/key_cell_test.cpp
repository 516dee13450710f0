// The key cell: clicks, double-clicks, hover, drags and drops, and the context menu, per tab; the
// arrow cluster; and pictures of a cell in each tab.

#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QMenu>

#include "CellFixture.h"
#include "model/actions/Combo.h"
#include "model/document/ConditionDetail.h"
#include "recorder/qt/KeyboardMonitor.h"
#include "views/canvas/ArrowsView.h"
#include "views/canvas/KeyboardKeyView.h"
#include "views/canvas/PopoverView.h"

using namespace kq;
using namespace kq::test;

// Drives a key cell as a user would and reads the result back from the model. The tests set the
// tab, layer and condition through Desk, build a cell on its context, send mouse, drag or enter
// events, and then check the key, the selection and the list of named undo steps. Desk is the
// shared state: the cell writes to the selections and steps that the checks read. The calls to
// settle() between an action and its checks let pending updates arrive first. The declaration here
// lets SelectedTab travel through the test data columns.
Q_DECLARE_METATYPE(kq::SelectedTab)

namespace {

// The centre of the keytop, in the cell's own coordinates, and not the centre of the widget. The
// two differ for arrow keys, whose keytop is pushed to one edge of the cell, so aiming at the
// widget's centre could miss the cap.
QPointF keytopCenter(const KeyboardKeyView& cell) { return cell.keytopRect().center(); }

// Sends a press and a release straight to the cell, without the real pointer. It does not settle
// the desk, so callers that check the selection afterwards do that themselves.
void click(KeyboardKeyView& cell) { QTest::mouseClick(&cell, Qt::LeftButton, {}, keytopCenter(cell).toPoint()); }

// Fills a menu without opening it, so no popup blocks the test. The texts are copied out because
// the menu lives only until this function returns. Their order is the menu's order, which callers
// compare as well.
QStringList menuTexts(KeyboardKeyView& cell) {
    QMenu menu;
    cell.buildContextMenu(menu);
    QStringList texts;
    for (QAction* action : menu.actions()) texts << action->text();
    return texts;
}

// A parent that records the context-menu requests that reach it.
class MenuCatcher : public QWidget {
public:
    // Counts deliveries rather than setting a flag, so a request that arrived twice would show.
    int requests = 0;

protected:
    // Accepting the event ends its way up the parent chain. Qt passes a context-menu event on to
    // the parent widget for as long as the receivers ignore it, which is how a request sent to a
    // cell can get here.
    void contextMenuEvent(QContextMenuEvent* event) override {
        ++requests;
        event->accept();
    }
};

// The text on the tap half of one slot. The defaults name condition0 and layer0, the slot the drop
// test works in; a test that selects another slot has to pass it.
std::string tapDisplay(const KeyboardKey& key, SpecificCondition c = SpecificCondition::condition0,
                       Layer l = Layer::layer0) {
    return key.toDetail(c, l)->outputAndDisplay_tap()->display();
}

} // namespace

class KeyCellTest : public QObject {
    Q_OBJECT
private slots:
    // Single clicks per tab: the selected key, or the keys of the selected combo.
    void clicks_data() {
        QTest::addColumn<SelectedTab>("tab");
        QTest::addColumn<bool>("spacer");
        // The expected answer to whether the clicked key becomes the selected key.
        QTest::addColumn<bool>("selects");
        QTest::newRow("remap") << SelectedTab::remap << false << true;
        QTest::newRow("deviceEdit") << SelectedTab::deviceEdit << false << true;
        QTest::newRow("macro") << SelectedTab::macro << false << true;
        // A click in the combo tab edits the selected combo and leaves the selected key alone, so
        // false is expected here although the click is handled.
        QTest::newRow("combo") << SelectedTab::combo << false << false;
        // The same spacer gives opposite results in the two tabs: outside deviceEdit it is empty
        // space that takes no click, while in deviceEdit it must stay selectable so that it can be
        // edited.
        QTest::newRow("spacer in remap is a gap") << SelectedTab::remap << true << false;
        QTest::newRow("spacer in deviceEdit is a key") << SelectedTab::deviceEdit << true << true;
    }
    void clicks() {
        QFETCH(SelectedTab, tab);
        QFETCH(bool, spacer);
        QFETCH(bool, selects);
        Desk desk;
        auto key = letterKey('q');
        key->setIsSpacer(spacer);
        desk.show(tab);
        KeyboardKeyView cell(desk.context, key);
        cell.show();
        // Being a gap depends on the key and the tab together. A spacer in remap is a gap, the
        // same spacer in deviceEdit is not, and a plain key is not one in any of the rows.
        QCOMPARE(cell.isGap(), spacer && tab != SelectedTab::deviceEdit);
        click(cell);
        desk.settle();
        // Compares the pointers, so a different key with equal contents would not pass as the
        // selected one.
        QCOMPARE(desk.selections().keyboardKey() == key, selects);
        click(cell); // a second click leaves it selected
        desk.settle();
        QCOMPARE(desk.selections().keyboardKey() == key, selects);
        // Half opacity marks a spacer that can be edited. The spacer row for remap expects 1.0,
        // because there the key is a gap and is not dimmed.
        QCOMPARE(cell.cellOpacity(), spacer && tab == SelectedTab::deviceEdit ? 0.5 : 1.0);
    }

    void comboClicksToggleTheKey() {
        Desk desk;
        auto key = letterKey('q');
        desk.show(SelectedTab::combo);
        KeyboardKeyView cell(desk.context, key);
        cell.show();
        click(cell); // no combo selected: nothing
        desk.settle();
        QVERIFY(!desk.config->isKeyboardKeySelected());

        auto combo = std::make_shared<Combo>(std::make_shared<ToDetail>());
        // With x for the random id, the list reads [q, x, q]. The duplicate shows which entry a
        // click removes, and x stands for a member that no click on this cell may touch.
        combo->setSimultaneouses({CustomUUID{key->id()}, CustomUUID{Uuid::random()}, CustomUUID{key->id()}});
        {
            // The braces end the pause before the clicks below, whose step name is checked at the
            // end of the test.
            RecordingPause pause;
            desk.config->currentComboArrayBinding().set({combo}); // a combo of the list on show
            desk.selections().setCombo(combo);
        }
        desk.settle();
        QVERIFY(cell.isSelected()); // drawn selected while the combo holds it
        click(cell);                // only the first of two entries goes
        QCOMPARE(combo->simultaneouses().size(), std::size_t(2));
        // Size alone would not tell which entry went. Removing the first q leaves [x, q], whose
        // last entry is this key; removing the last q would leave [q, x] and fail here.
        QVERIFY(key->hasID(combo->simultaneouses().back().id));
        // From [x, q] this click removes the remaining q and leaves [x]. The next click finds no
        // entry and appends one, giving [x, q] again, so the size is 2 both before and after the
        // pair.
        click(cell);
        click(cell); // absent now: appended at the end
        QCOMPARE(combo->simultaneouses().size(), std::size_t(2));
        QVERIFY(key->hasID(combo->simultaneouses().back().id));
        QVERIFY(!desk.config->isKeyboardKeySelected()); // the selected key is untouched
        QCOMPARE(desk.steps.back(), std::string("Add Key to Combo"));
    }

    // The notch of an L-shaped enter key is not the keycap.
    void clicksOnlyOnTheOutline() {
        Desk desk;
        auto key = letterKey('e', KeyShape::enter_JIS, 1.5);
        KeyboardKeyView cell(desk.context, key);
        cell.show();
        const QRectF keytop = cell.keytopRect();
        // Three pixels in from the lower left corner of the bounding rectangle. The point is
        // inside that rectangle but outside the outline of the key, so a hit test on the rectangle
        // alone would wrongly accept it.
        const QPointF notch(keytop.left() + 3, keytop.bottom() - 3);
        QVERIFY(!cell.hitsKeytop(notch));
        QTest::mouseClick(&cell, Qt::LeftButton, {}, notch.toPoint());
        desk.settle();
        QVERIFY(!desk.config->isKeyboardKeySelected());
        // The same cell does react at the centre of its keytop, which shows that the earlier click
        // was refused for its position and not because the cell takes no clicks at all.
        click(cell);
        desk.settle();
        QVERIFY(desk.selections().keyboardKey() == key);
    }

    void doubleClickStartsTheTabsRecording_data() {
        QTest::addColumn<SelectedTab>("tab");
        QTest::newRow("deviceEdit records the source") << SelectedTab::deviceEdit;
        QTest::newRow("remap records the tap output") << SelectedTab::remap;
        QTest::newRow("macro records nothing") << SelectedTab::macro;
        QTest::newRow("combo records nothing") << SelectedTab::combo;
    }
    void doubleClickStartsTheTabsRecording() {
        QFETCH(SelectedTab, tab);
        Desk desk;
        auto key = desk.onKeyboard(letterKey('q'));
        desk.show(tab);
        KeyboardKeyView cell(desk.context, key);
        cell.show();
        desk.select(key);
        QTest::mouseDClick(&cell, Qt::LeftButton, {}, keytopCenter(cell).toPoint());
        desk.settle();
        KeyboardMonitor& monitor = desk.context.keyboardMonitor();
        // The two tabs that edit a key record; the expected target differs between them and is
        // checked further down.
        const bool records = tab == SelectedTab::deviceEdit || tab == SelectedTab::remap;
        QCOMPARE(monitor.isMonitoring(), records);
        // The macro and combo rows end here, since without a recording there is no marker or
        // result to check.
        if (!records) return;
        // The flag is raised on the key itself first. The cell shows it in its plan after it has
        // caught up with the model, hence the settle between the two checks.
        QVERIFY(key->indicator());
        desk.settle();
        QVERIFY(cell.plan().indicator);        // the marker shows on the cell
        // Feeds the recorder directly instead of through system key events, so the test does not
        // depend on keyboard focus or on what the machine's own keyboard is doing.
        monitor.recorder().keyDown({0x0B, 0}); // the B key
        // Ends the recording by hand, so that the check for a lowered marker at the end does not
        // depend on the recorder stopping by itself.
        monitor.stopMonitoring();
        desk.settle();
        if (tab == SelectedTab::deviceEdit) {
            // In deviceEdit the source goes from Q to B and the target stays untouched. In remap
            // it is the reverse: the source still reads Q and the tap half is customized. Each
            // branch checks both sides, so a recording that wrote to both would fail.
            QCOMPARE(key->fromDetail()->display(), std::string("B"));
            QVERIFY(!key->toDetail(SpecificCondition::condition0, Layer::layer0)->isCustomized());
        } else {
            QCOMPARE(key->fromDetail()->display(), std::string("Q"));
            QVERIFY(key->toDetail(SpecificCondition::condition0, Layer::layer0)->isCustomized_tap());
        }
        QVERIFY(!key->indicator());
    }

    // Drops per tab and payload: applied, or refused with nothing changed; and whether the drag may
    // enter at all ("not allowed" for a payload with nothing the tab uses).
    void drops_data() {
        QTest::addColumn<SelectedTab>("tab");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("taken");
        // The source and tap columns hold the texts expected after the drop. The key starts with
        // source Q and an unset tap half that reads "none", so a refused row repeats exactly those
        // two values.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("tap");
        QTest::addColumn<bool>("selects");
        QTest::newRow("remap: palette key") << SelectedTab::remap << "customizeKey" << true << "Q"
                                            << "X" << true;
        // A dropped macro leaves the tap text at "none", the same as an untouched key. The text
        // cannot prove that this drop worked, which is why the test also asks isMacro_tap().
        QTest::newRow("remap: macro") << SelectedTab::remap << "macro" << true << "Q"
                                      << "none" << true;
        QTest::newRow("remap: source key refused") << SelectedTab::remap << "customizeKey_from" << false << "Q"
                                                   << "none" << false;
        // A source drop is taken but does not select the key, unlike the drops in remap.
        QTest::newRow("deviceEdit: source key") << SelectedTab::deviceEdit << "customizeKey_from" << true << "Z"
                                                << "none" << false;
        QTest::newRow("deviceEdit: palette key refused") << SelectedTab::deviceEdit << "customizeKey" << false << "Q"
                                                         << "none" << false;
        QTest::newRow("deviceEdit: macro refused") << SelectedTab::deviceEdit << "macro" << false << "Q"
                                                   << "none" << false;
        QTest::newRow("macro tab takes nothing") << SelectedTab::macro << "customizeKey" << false << "Q"
                                                 << "none" << false;
        QTest::newRow("combo tab takes nothing") << SelectedTab::combo << "customizeKey" << false << "Q"
                                                 << "none" << false;
    }
    void drops() {
        QFETCH(SelectedTab, tab);
        QFETCH(QString, payload);
        QFETCH(bool, taken);
        QFETCH(QString, source);
        QFETCH(QString, tap);
        QFETCH(bool, selects);
        Desk desk;
        auto key = letterKey('q');
        desk.show(tab);
        KeyboardKeyView cell(desk.context, key);
        cell.show();
        // The payload column is a plain string, turned into a drag here. An unknown name would
        // fall through to the macro payload, so a new row needs its own branch.
        const DragClass drag = payload == "customizeKey"        ? targetPalettePayload()
                               : payload == "customizeKey_from" ? sourcePalettePayload()
                                                                : macroPayload();
        // The answer while dragging and the answer on dropping must agree; otherwise the pointer
        // would promise a drop that is then refused, or forbid one that works.
        QCOMPARE(dragAllowedAt(cell, drag, keytopCenter(cell)), taken);
        // Taken after the cell is built and the tab is set, so the comparison below counts the
        // steps of the drop alone.
        const std::size_t stepsBefore = desk.steps.size();
        QCOMPARE(dropAt(cell, makeMimeData(drag), keytopCenter(cell)), taken);
        desk.settle();
        QCOMPARE(QString::fromStdString(key->fromDetail()->display()), source);
        QCOMPARE(QString::fromStdString(tapDisplay(*key)), tap);
        QCOMPARE(desk.selections().keyboardKey() == key, selects);
        if (payload == "macro" && taken)
            QVERIFY(key->toDetail(SpecificCondition::condition0, Layer::layer0)->isMacro_tap());
        // One undo step for a drop that did something, none for a refused one.
        QCOMPARE(desk.steps.size(), stepsBefore + (taken ? 1 : 0));
        // A refused drop has no step to undo, so the rest applies to rows where something changed.
        if (!taken) return;
        QCOMPARE(desk.steps.back(), std::string("Drop"));
        // Undoing that one step takes back the whole drop, the selection included.
        {
            const UndoStep& step = desk.recorded.back();
            step.undo();
        }
        desk.settle();
        // Compared with the literal Q and not with the row's source column, because this is the
        // state before the drop. In the deviceEdit row the source has just been Z and must read Q
        // again.
        QCOMPARE(QString::fromStdString(key->fromDetail()->display()), QStringLiteral("Q"));
        QVERIFY(!key->toDetail(SpecificCondition::condition0, Layer::layer0)->isCustomized());
        QVERIFY(!desk.config->isKeyboardKeySelected());
    }

    // A remap drop writes the tap half of the selected condition and layer only.
    void remapDropWritesTheSelectedSlot() {
        Desk desk;
        auto key = letterKey('q');
        desk.show(SelectedTab::remap, Layer::layer3, SpecificCondition::condition2);
        KeyboardKeyView cell(desk.context, key);
        cell.show();
        QVERIFY(dropAt(cell, makeMimeData(targetPalettePayload("Y")), keytopCenter(cell)));
        // Walks through all the slots of the key, so a drop that also wrote to a neighbouring
        // layer, or to the same layer in another condition, is caught. Just one of them may be
        // customized.
        for (auto c : allConditions())
            for (auto l : allLayers()) {
                const bool slot = c == SpecificCondition::condition2 && l == Layer::layer3;
                QCOMPARE(key->toDetail(c, l)->isCustomized(), slot);
            }
        QCOMPARE(tapDisplay(*key, SpecificCondition::condition2, Layer::layer3), std::string("Y"));
    }

    // Key A dragged onto key B: B gets A's target as its own objects, never A's.
    void keyOnKeyDropSharesNothing() {
        Desk desk;
        auto a = letterKey('a'), b = letterKey('b');
        // The last argument sets the command modifier along with the text. The drop has to carry
        // both, and both are checked on the other key.
        tapOutput(*a->toDetail(SpecificCondition::condition0, Layer::layer1), "Cmd-A", true);
        desk.show(SelectedTab::remap, Layer::layer1);
        KeyboardKeyView cellA(desk.context, a), cellB(desk.context, b);
        // The payload is taken while layer1 is selected and holds pointers to the key's own
        // objects, as the next two checks show. Any copying therefore has to happen when the
        // payload is dropped.
        const DragClass drag = cellA.dragPayload();
        QVERIFY(drag.toDetail == a->toDetail(SpecificCondition::condition0, Layer::layer1));
        QVERIFY(drag.fromDetail == a->fromDetail());
        // Changing the layer between drag and drop separates the two ends: the contents come from
        // layer1 of the first key and must land in layer2 of the second.
        desk.show(SelectedTab::remap, Layer::layer2); // dropped into the layer selected now
        QVERIFY(dropAt(cellB, makeMimeData(drag), keytopCenter(cellB)));
        const auto& from = *a->toDetail(SpecificCondition::condition0, Layer::layer1);
        const auto& into = *b->toDetail(SpecificCondition::condition0, Layer::layer2);
        QCOMPARE(into.outputAndDisplay_tap()->display(), std::string("Cmd-A"));
        QVERIFY(into.withModifier_tap()->isWithCommand());
        // Different pointers are the first half of the proof. The writes below are the second:
        // changing the text and the modifier on the receiving key must not show on the key the
        // drag came from.
        QVERIFY(into.outputAndDisplay_tap() != from.outputAndDisplay_tap());
        QVERIFY(into.withModifier_tap() != from.withModifier_tap());
        into.outputAndDisplay_tap()->setDisplay("changed");
        into.withModifier_tap()->setIsWithCommand(false);
        QCOMPARE(from.outputAndDisplay_tap()->display(), std::string("Cmd-A"));
        QVERIFY(from.withModifier_tap()->isWithCommand());
        QVERIFY(desk.selections().keyboardKey() == b);

        // In the deviceEdit tab the same drag copies the source, and selects nothing.
        desk.show(SelectedTab::deviceEdit);
        {
            RecordingPause pause;
            // The earlier drop selected the second key. Putting the placeholder back clears that,
            // so a selection found at the end could only come from the deviceEdit drop.
            desk.selections().setKeyboardKey(KeyboardKey::placeholder());
        }
        QVERIFY(dropAt(cellB, makeMimeData(cellA.dragPayload()), keytopCenter(cellB)));
        QCOMPARE(b->fromDetail()->display(), a->fromDetail()->display());
        // Equal text with a different pointer means that the source was copied and is not shared
        // between the two keys.
        QVERIFY(b->fromDetail() != a->fromDetail());
        QVERIFY(!desk.config->isKeyboardKeySelected());
    }

    void malformedPayloadIsRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not JSON") << QByteArray("{not json");
        QTest::newRow("wrong member type") << QByteArray(R"({"customizeKey": 12})");
        // This is valid JSON and a valid object, but it carries nothing to drop, so parsing
        // without an error is not enough to accept a payload.
        QTest::newRow("empty record") << QByteArray("{}");
        // The bytes 0xFF and 0xFE never occur in UTF-8, so this fails on its encoding although its
        // structure looks like a proper record.
        QTest::newRow("invalid UTF-8") << QByteArray("{\"macro\": \"\xff\xfe\"}");
    }
    void malformedPayloadIsRefused() {
        QFETCH(QByteArray, bytes);
        Desk desk;
        auto key = letterKey('q');
        desk.show(SelectedTab::remap);
        KeyboardKeyView cell(desk.context, key);
        // A dump of the whole key catches a partial change anywhere in it, which a check of one
        // display text would miss.
        const std::string before = key->toJson(JsonForm::lossless).dump();
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(mime::kDragClass), bytes);
        QVERIFY(!dropAt(cell, mime, keytopCenter(cell)));
        QCOMPARE(key->toJson(JsonForm::lossless).dump(), before);
        // Compared with an empty list and not with an earlier count, so setting the tab and
        // building the cell must not record steps either.
        QVERIFY(desk.steps.empty());
        QVERIFY(!desk.config->isKeyboardKeySelected());
    }

    void menus_data() {
        QTest::addColumn<SelectedTab>("tab");
        QTest::addColumn<bool>("arrow");
        QTest::addColumn<QStringList>("items");
        // The texts name the layer and condition that the test selects, layer2 and condition3.
        // Changing the selection there means changing the first text here.
        const QStringList reset{"Reset custom of current Layer 2 in Condition3", "Reset all custom of this Key",
                                "Record Key"};
        QTest::newRow("remap") << SelectedTab::remap << false << reset;
        QTest::newRow("remap, arrow key") << SelectedTab::remap << true << reset;
        QTest::newRow("deviceEdit") << SelectedTab::deviceEdit << false << QStringList{"Record Key", "delete"};
        // An arrow cell offers nothing of its own in deviceEdit, neither recording nor deletion.
        // This empty menu is what lets a right click go on to the parent of the cluster.
        QTest::newRow("deviceEdit, arrow key") << SelectedTab::deviceEdit << true << QStringList{};
        QTest::newRow("macro") << SelectedTab::macro << false << QStringList{};
        QTest::newRow("combo") << SelectedTab::combo << false << QStringList{};
    }
    void menus() {
        QFETCH(SelectedTab, tab);
        QFETCH(bool, arrow);
        QFETCH(QStringList, items);
        Desk desk;
        desk.show(tab, Layer::layer2, SpecificCondition::condition3);
        KeyboardKeyView cell(desk.context, letterKey('q'), arrow);
        // Compares the whole list, so an extra item or a changed order fails too. Later tests
        // trigger items by index and rely on this order.
        QCOMPARE(menuTexts(cell), items);
    }

    void menuActions() {
        Desk desk;
        auto key = letterKey('q');
        desk.show(SelectedTab::remap);
        desk.config->conditionDetailCollection()->conditionDetail(SpecificCondition::condition0)->setName("Everywhere");
        int deleted = 0;
        // The cell does not delete the key itself; it calls the function handed in here, and the
        // test counts the calls.
        KeyboardKeyView cell(desk.context, key, false, [&deleted] { ++deleted; });
        // The item uses the condition's own name, set just above, and calls layer0 "Base" instead
        // of giving it a number.
        QCOMPARE(cell.resetCurrentText(), QStringLiteral("Reset custom of current Base in Everywhere"));
        // Customizes two layers of the same condition, so that resetting the current slot can be
        // told apart from resetting the whole key.
        for (auto l : {Layer::layer0, Layer::layer4}) tapOutput(*key->toDetail(SpecificCondition::condition0, l), "X");
        // Drops whatever the setup recorded, so that the count of 2 below belongs to the two
        // resets.
        desk.steps.clear();
        QMenu menu;
        cell.buildContextMenu(menu);
        menu.actions().at(0)->trigger(); // the current slot only
        QVERIFY(!key->toDetail(SpecificCondition::condition0, Layer::layer0)->isCustomized());
        QVERIFY(key->toDetail(SpecificCondition::condition0, Layer::layer4)->isCustomized());
        menu.actions().at(1)->trigger(); // all 90
        QVERIFY(!key->toDetail(SpecificCondition::condition0, Layer::layer4)->isCustomized());
        // One step for each menu action, although the second one goes over all the slots: the user
        // undoes it with a single command.
        QCOMPARE(desk.steps.size(), std::size_t(2));

        desk.show(SelectedTab::deviceEdit);
        QMenu editMenu;
        // The same cell now builds a different menu, because the items are chosen for the tab
        // selected when the menu is built and not for the one the cell was made in.
        cell.buildContextMenu(editMenu);
        editMenu.actions().at(1)->trigger(); // "delete", after "Record Key"
        QTRY_COMPARE(deleted, 1);            // after the menu's event is over
    }

    // A right click that the cell has no item for reaches the cluster's parent; one it has items
    // for stays with the cell.
    void emptyMenuPassesTheRightClickOn() {
        Desk desk;
        desk.show(SelectedTab::deviceEdit);
        MenuCatcher block;
        // The cluster is a child of the catcher, which owns and deletes it. A request that a cell
        // ignores climbs through the cluster to the catcher.
        auto* arrows =
            new ArrowsView(desk.context, letterKey('l'), letterKey('r'), letterKey('u'), letterKey('d'), &block);
        block.show();
        KeyboardKeyView* up = arrows->up();
        QContextMenuEvent request(QContextMenuEvent::Mouse, keytopCenter(*up).toPoint(),
                                  up->mapToGlobal(keytopCenter(*up).toPoint()));
        // Delivered synchronously, so the counter can be read on the next line. A count of exactly
        // 1 means that the request got through the cell and the cluster once.
        QApplication::sendEvent(up, &request);
        QCOMPARE(block.requests, 1);
        for (auto* cell : {arrows->left(), arrows->right(), arrows->up(), arrows->down()})
            QVERIFY(!menuTexts(*cell).contains("delete"));
        // The arrow cells sit side by side with no gap between them.
        QCOMPARE(arrows->left()->geometry().right() + 1, arrows->up()->geometry().left());
        // QRect counts the last pixel inside as its bottom and right, so a cell at 0 with a height
        // of 30 has its bottom at 29 and its neighbour must start at 30. That is why 1 is added.
        QCOMPARE(arrows->up()->geometry().bottom() + 1, arrows->down()->geometry().top());
        QCOMPARE(arrows->up()->geometry().right() + 1, arrows->right()->geometry().left());
        // A click on the up key selects exactly that key.
        desk.show(SelectedTab::remap);
        click(*up);
        desk.settle();
        QVERIFY(desk.selections().keyboardKey() == up->keyboardKey());
    }

    // Hover grows any key; only the selected key opens its popover, which closes a moment after
    // the pointer has left the key (and not gone into the popover).
    void hoverAndPopover() {
        Desk desk;
        auto key = letterKey('q');
        desk.show(SelectedTab::remap);
        KeyboardKeyView cell(desk.context, key);
        // Away from where the platform's own pointer rests, which would enter the cell again when
        // the popover closes.
        cell.move(100, 100);
        cell.show();
        // The cell has to be on screen first, so that the events sent below meet a window that is
        // really shown.
        QVERIFY(QTest::qWaitForWindowExposed(&cell));
        const QPointF inside = keytopCenter(cell);
        QEnterEvent enter(inside, cell.mapToGlobal(inside), cell.mapToGlobal(inside));
        // Sent by hand, because moving the real pointer is not dependable on every platform. The
        // same event object serves the later entries too.
        QApplication::sendEvent(&cell, &enter);
        QVERIFY(cell.isHovered());
        QCOMPARE(cell.hoverScale(), 1.05);
        // The key is hovered but not selected, so it grows and no popover opens.
        QVERIFY(!cell.showPopover());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&cell, &leave);
        QCOMPARE(cell.hoverScale(), 1.0);

        desk.select(key);
        // Entering again after the key was selected is what opens the popover; the first entry
        // came too early for that.
        QApplication::sendEvent(&cell, &enter);
        QVERIFY(cell.showPopover());
        // The cast gives null for any other kind of content. The editor check then makes sure that
        // the remap tab got the editor for targets and not the one for the layout.
        auto* content = qobject_cast<PopoverView*>(cell.popover()->content());
        QVERIFY(content && content->toDetailEditor());
        desk.settle();
        QVERIFY(cell.popover()->grab().save(pngPath(QStringLiteral("key_cell_popover"))));
        QApplication::sendEvent(&cell, &leave);
        // Still open right after the pointer has left, which gives the user time to reach the
        // popover. The next line keeps the event loop running until it has closed or the wait runs
        // out.
        QVERIFY(cell.showPopover());
        QTRY_VERIFY(!cell.showPopover());

        // No popover in the combo tab, even for the selected key.
        desk.show(SelectedTab::combo);
        QApplication::sendEvent(&cell, &enter);
        QVERIFY(!cell.showPopover());
    }

    // The cell follows the model: size, legends and the arrows' alignment in their cells.
    void followsTheModelAndClampsSizes() {
        Desk desk;
        auto key = letterKey('q');
        desk.show(SelectedTab::deviceEdit);
        KeyboardKeyView cell(desk.context, key);
        const QSize one = cell.size();
        key->setUnitSize(2.0);
        desk.settle();
        // The key goes from 1 to 2 units. A bound of 1.8 instead of exact doubling keeps the test
        // free of pixel rounding and of padding that need not scale.
        QVERIFY(cell.width() > one.width() * 1.8);
        desk.config->setDisplayKeySize(1e7); // hostile: drawn clamped, stored as is
        desk.settle();
        QVERIFY(cell.height() <= 256);
        // The limit applies to drawing alone. The document keeps the number it was given, so
        // looking at it does not change it.
        QCOMPARE(desk.config->displayKeySize(), 1e7);
        // Back to an ordinary size before the next case; with the huge value still set, the width
        // limit of 80 below would not be a fair test of the unit size.
        desk.config->setDisplayKeySize(65);
        // NaN makes each ordered comparison false, so a simple check against a lower and an upper
        // limit can let it through. The cell must still end up with a usable width, above 0 and
        // below 80.
        key->setUnitSize(std::numeric_limits<double>::quiet_NaN());
        desk.settle();
        QVERIFY(cell.width() > 0 && cell.width() < 80);

        auto up = letterKey('u', KeyShape::arrow_Up), down = letterKey('d', KeyShape::arrow_Down);
        KeyboardKeyView upCell(desk.context, up), downCell(desk.context, down);
        QVERIFY(upCell.keytopRect().bottom() > upCell.height() * 0.9);  // drawn at the bottom
        QVERIFY(downCell.keytopRect().top() < downCell.height() * 0.1); // drawn at the top
    }

    // A cell kept across tab changes draws each tab's keycap, as a cell made in that tab does.
    void drawsTheKeycapOfEachTab() {
        Desk desk;
        auto key = letterKey('q');
        tapOutput(*key->toDetail(SpecificCondition::condition0, Layer::layer0), "A", true);
        desk.show(SelectedTab::remap);
        KeyboardKeyView kept(desk.context, key);
        // The kept cell starts in remap, so each entry is a real change of tab, and remap comes up
        // again after two others. Something left over from an earlier tab would show in the
        // comparison.
        for (SelectedTab tab : {SelectedTab::deviceEdit, SelectedTab::combo, SelectedTab::remap, SelectedTab::macro}) {
            desk.show(tab);
            // Built after the tab was set, so it has no history and serves as the reference for
            // the kept cell.
            KeyboardKeyView fresh(desk.context, key);
            // Compares whole images pixel by pixel, and the message names the tab that differs.
            QVERIFY2(kept.grab().toImage() == fresh.grab().toImage(), rawValue(tab).data());
        }
    }

    // A picture of a cell in each tab, for a look by eye.
    void pictures() {
        Desk desk;
        desk.config->setDisplayKeySize(90);
        auto key = letterKey('q', KeyShape::square, 1.25);
        auto& base = *key->toDetail(SpecificCondition::condition0, Layer::layer0);
        tapOutput(base, "A", true);
        // Fills the hold half as well and turns tap/hold on next, so that the picture has a legend
        // for each half.
        base.applyHold(OutputAndDisplay(ToKeycode::LetterKeys::a, "か", false, Layer::layer0), WithModifier());
        base.setIsTapHoldEnabled(true);
        tapOutput(*key->toDetail(SpecificCondition::condition0, Layer::layer1), "1");
        tapOutput(*key->toDetail(SpecificCondition::condition0, Layer::layer4), "→");
        // Raises the error mark on the base slot so that it is part of the picture.
        key->toDetail(SpecificCondition::condition0, Layer::layer0)->setError(true);
        for (SelectedTab tab : allSelectedTabs()) {
            desk.show(tab);
            desk.select(key);
            QWidget ground;
            ground.setAutoFillBackground(true);
            // A fixed grey, so the pictures do not change with the colour theme of the machine.
            ground.setPalette(QColor(236, 236, 236));
            // The cell belongs to the ground widget and goes away with it at the end of each
            // round, so every tab gets a newly made cell.
            auto* cell = new KeyboardKeyView(desk.context, key, false, {}, &ground);
            cell->move(6, 6);
            // Leaves 6 pixels on each side: the cell was moved by 6, and adding 12 to its size
            // gives the same margin on the right and at the bottom.
            ground.resize(cell->width() + 12, cell->height() + 12);
            ground.show();
            desk.settle();
            // Fails only if the picture cannot be written. Nothing compares it with an earlier
            // one; judging it is left to the reader.
            QVERIFY(ground.grab().save(
                pngPath(QStringLiteral("key_cell_%1").arg(QString::fromLatin1(rawValue(tab).data())))));
        }

        // The arrow cluster: an inverted T whose up and down keys meet in the middle.
        desk.show(SelectedTab::remap);
        auto up = letterKey('u', KeyShape::arrow_Up), down = letterKey('d', KeyShape::arrow_Down);
        auto left = letterKey('l', KeyShape::arrow_LR), right = letterKey('r', KeyShape::arrow_LR);
        up->fromDetail()->setDisplay("↑");
        down->fromDetail()->setDisplay("↓");
        left->fromDetail()->setDisplay("←");
        right->fromDetail()->setDisplay("→");
        desk.select(up);
        QWidget ground;
        ground.setAutoFillBackground(true);
        ground.setPalette(QColor(236, 236, 236));
        auto* arrows = new ArrowsView(desk.context, left, right, up, down, &ground);
        arrows->move(6, 6);
        // The cluster has to take its final size before the ground is measured from it on the next
        // line.
        arrows->adjustSize();
        ground.resize(arrows->width() + 12, arrows->height() + 12);
        ground.show();
        desk.settle();
        QVERIFY(ground.grab().save(pngPath(QStringLiteral("arrows_remap"))));
        // The up keytop sits at the bottom of its cell and the down keytop at the top of its own.
        const QRectF upTop = arrows->up()->keytopRect().translated(arrows->up()->pos());
        // A keytop rectangle is relative to its own cell. Moving both by the position of their
        // cells puts them in the cluster's coordinates, where the distance between them can be
        // measured.
        const QRectF downTop = arrows->down()->keytopRect().translated(arrows->down()->pos());
        QVERIFY(downTop.top() - upTop.bottom() < 8);
    }
};

// Supplies main() and the application object. The moc file is included after it because the class
// with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(KeyCellTest)
#include "key_cell_test.moc"
