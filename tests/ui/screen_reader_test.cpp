// What a screen reader hears of the window: every Tab stop of each tab and sheet named for what it
// is, with a role; the key, cell or segment the arrows move to inside the drawn keyboard, a palette
// or a picker; and focus told only of what has the keyboard.

#include <QAccessible>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

#include "EditorWindow.h"
#include "support/ScreenReader.h"
#include "app/ContentView.h"
#include "app/exporting/ExportSheetView.h"
#include "app/library/AddConfigSheetView.h"
#include "app/library/ConfigurationListView.h"
#include "app/library/StoredConfigurationsListView.h"
#include "model/actions/MultiTapHoldCollection.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/ToDetail_multi.h"
#include "model/document/FromDetail.h"
#include "views/canvas/KeyboardFocus.h"
#include "views/canvas/KeytopDetails.h"
#include "views/canvas/core/LayoutEditing.h"
#include "views/combos/ComboListView.h"
#include "views/macros/UserMacrosListView.h"
#include "views/sidebar/MultiTapStepView.h"
#include "views/sidebar/SidebarView_Combo.h"
#include "views/sidebar/SidebarView_Remap.h"
#include "views/widgets/DisclosureGroup.h"

using namespace kq;
using namespace kq::test;

namespace {

QString describe(const QWidget* w) {
    return QStringLiteral("%1 '%2' '%3'")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), w->accessibleName());
}

// Whether what was heard lies in `widget`: the widget, a widget inside it, or an item of either.
bool within(const Heard& heard, const QWidget* widget) {
    QObject* object = heard.object.data();
    if (!object || !object->isWidgetType() || !widget) return false;
    auto* heardWidget = static_cast<QWidget*>(object);
    return heardWidget == widget || widget->isAncestorOf(heardWidget);
}

const char* tabName(SelectedTab tab) {
    switch (tab) {
    case SelectedTab::macro: return "Macro";
    case SelectedTab::deviceEdit: return "DeviceEdit";
    case SelectedTab::remap: return "Remap";
    case SelectedTab::combo: return "Combo";
    }
    return "";
}

QString heardText(const std::vector<Heard>& moves) {
    QStringList names;
    for (const Heard& heard : moves) names << QStringLiteral("'%1'").arg(heard.name);
    return names.join(QStringLiteral(", "));
}

// The stop that has the keyboard is named for what it is and has a role; so has the item inside it
// that the keyboard is on. Every focus move heard since the reader last forgot lies in it, and the
// last one is on it or that item.
void verifyStop(QWidget* stop, const ScreenReader& reader) {
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(stop);
    QVERIFY2(item, qPrintable(describe(stop)));
    QVERIFY2(!spokenName(item).trimmed().isEmpty(), qPrintable(QStringLiteral("no name: ") + describe(stop)));
    const QAccessible::Role role = item->role();
    QVERIFY2(role != QAccessible::NoRole && role != QAccessible::Client,
             qPrintable(QStringLiteral("no role: ") + describe(stop)));
    // A combo box on Linux reads its value as its name; the label that names it is a relation.
    if (role == QAccessible::ComboBox)
        QVERIFY2(!item->relations(QAccessible::Label).isEmpty(),
                 qPrintable(QStringLiteral("named by its value: ") + describe(stop)));
    QAccessibleInterface* inside = item->focusChild();
    if (inside && inside != item) {
        QVERIFY2(!inside->text(QAccessible::Name).isEmpty(),
                 qPrintable(QStringLiteral("an unnamed item in ") + describe(stop)));
        QVERIFY2(inside->role() != QAccessible::NoRole && inside->role() != QAccessible::Client,
                 qPrintable(QStringLiteral("an item with no role in ") + describe(stop)));
    }
    const auto moves = reader.focusMoves();
    QVERIFY2(!moves.empty(), qPrintable(QStringLiteral("no focus heard on ") + describe(stop)));
    for (const Heard& heard : moves) {
        QVERIFY2(
            within(heard, stop),
            qPrintable(QStringLiteral("heard %1 while %2 has the keyboard").arg(heardText(moves), describe(stop))));
        QVERIFY2(heard.hadKeyboard, qPrintable(QStringLiteral("heard '%1' without the keyboard").arg(heard.name)));
    }
    const Heard last = moves.back();
    const bool onItem = inside && inside != item && last.id == QAccessible::uniqueId(inside);
    QVERIFY2(last.object == stop || onItem,
             qPrintable(QStringLiteral("heard last '%1' on %2").arg(last.name, describe(stop))));
}

// With a menu of the menu bar open: Escape closes it and lets the menu bar go, and the window has
// the keyboard again.
void leaveTheMenuBar(EditorWindow& w) {
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    w.settle();
    w.window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.window()));
}

// The pane of the first sample group, opened by a click on its row, with its first sample chosen.
StoredConfigurationsListView* openFirstSample(EditorWindow& w) {
    w.f.list().expand(w.f.model().sampleHeaderIndex());
    const QModelIndex group = w.f.model().sampleGroupIndex(0);
    w.f.list().scrollTo(group);
    QTest::mouseClick(w.f.list().viewport(), Qt::LeftButton, {}, w.f.list().visualRect(group).center());
    w.settle();
    auto* pane = qobject_cast<StoredConfigurationsListView*>(w.f.content().samplePane());
    if (pane) pane->list()->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    return pane;
}

// Tab once round from `start`, checking each stop as it takes the keyboard; the stops reached.
std::vector<QWidget*> walkRound(QWidget* start, ScreenReader& reader, const std::function<void()>& settle) {
    std::vector<QWidget*> chain;
    // From elsewhere, so that the first stop takes the keyboard too.
    start->clearFocus();
    settle();
    reader.clear();
    start->setFocus(Qt::TabFocusReason);
    settle();
    QWidget* at = QApplication::focusWidget();
    for (int i = 0; i < 80 && at; ++i) {
        chain.push_back(at);
        verifyStop(at, reader);
        if (QTest::currentTestFailed()) return chain;
        reader.clear();
        QTest::keyClick(at, Qt::Key_Tab);
        settle();
        at = QApplication::focusWidget();
        if (at == chain.front()) break;
    }
    return chain;
}

} // namespace

class ScreenReaderTest : public QObject {
    Q_OBJECT

private slots:
    // Each tab, with and without something selected (the inspector and the macro editor bring
    // stops of their own), and the device-edit tab without any device.
    void everyStopIsNamedAndHeard_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("state");
        for (SelectedTab tab : {SelectedTab::remap, SelectedTab::combo, SelectedTab::macro, SelectedTab::deviceEdit})
            for (const char* state : {"nothing selected", "selected"})
                QTest::addRow("%s, %s", tabName(tab), state) << int(tab) << QString::fromLatin1(state);
        QTest::newRow("DeviceEdit, no device") << int(SelectedTab::deviceEdit) << QStringLiteral("no device");
    }
    void everyStopIsNamedAndHeard() {
        QFETCH(int, tab);
        QFETCH(QString, state);
        EditorWindow w(static_cast<SelectedTab>(tab));
        ScreenReader reader;
        if (state == QStringLiteral("selected")) {
            if (tab == int(SelectedTab::combo)) {
                w.view().setLayer(Layer::layer2);
                w.view().setCombo(w.combo());
                w.settle();
                // Its options (the order boxes among them) open.
                w.shown<SidebarView_Combo>()->optionsGroup()->setExpanded(true);
            } else if (tab == int(SelectedTab::macro)) {
                w.view().setMacro(w.macro());
            } else {
                w.view().setKeyboardKey(w.keyQ());
            }
        } else if (state == QStringLiteral("no device")) {
            for (Devices device : {Devices::main, Devices::other, Devices::mouse})
                removeDevice(*w.config().keymap(), device);
        }
        w.settle();
        const auto chain = walkRound(w.editor().tabPicker(), reader, [&] { w.settle(); });
        if (QTest::currentTestFailed()) return;
        QVERIFY(chain.size() > 5);
        if (state == QStringLiteral("no device")) {
            // No stop without a ring: the keyboard is none; each slot's button says what it adds.
            QStringList adds;
            for (QWidget* stop : chain) {
                QVERIFY2(!qobject_cast<AllDeviceView*>(stop), "the empty keyboard is a stop");
                if (stop->accessibleName().startsWith(QStringLiteral("Add "))) adds << stop->accessibleName();
            }
            QCOMPARE(adds.size(), 3);
            adds.removeDuplicates();
            QCOMPARE(adds.size(), 3);
        }
    }

    // The new-configuration and export sheets, once round from their first stop; the pane of a
    // sample group, with a sample chosen (its region picker and "import" then take the keyboard).
    void sheetStopsAreNamedAndHeard_data() {
        QTest::addColumn<QString>("sheet");
        QTest::newRow("New Configuration") << QStringLiteral("new");
        QTest::newRow("Export") << QStringLiteral("export");
        QTest::newRow("sample pane") << QStringLiteral("samples");
    }
    void sheetStopsAreNamedAndHeard() {
        QFETCH(QString, sheet);
        EditorWindow w(SelectedTab::remap);
        ScreenReader reader;
        if (sheet == QStringLiteral("samples")) {
            StoredConfigurationsListView* pane = openFirstSample(w);
            QVERIFY(pane);
            w.settle();
            QVERIFY(pane->importButton()->isEnabled());
            const auto chain = walkRound(pane->list(), reader, [&] { w.settle(); });
            if (QTest::currentTestFailed()) return;
            QVERIFY(std::find(chain.begin(), chain.end(), pane->importButton()) != chain.end());
            return;
        }
        QDialog* dialog = nullptr;
        if (sheet == QStringLiteral("new")) {
            w.f.content().addConfigAction()->trigger();
            dialog = w.f.content().addConfigSheet();
        } else {
            w.f.content().exportAction()->trigger();
            dialog = w.editor().exportSheet();
        }
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QTRY_VERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
        w.settle();
        const auto chain = walkRound(QApplication::focusWidget(), reader, [&] { w.settle(); });
        if (QTest::currentTestFailed()) return;
        QVERIFY(chain.size() >= 4);
        dialog->reject();
    }

    // The arrows inside the drawn keyboard, a palette and a picker move what the reader hears: the
    // key, cell or segment the keyboard is on now, which is the focused item of its widget.
    void arrowsMoveTheHeardFocus_data() {
        QTest::addColumn<QString>("widget");
        QTest::newRow("drawn keyboard") << QStringLiteral("keyboard");
        QTest::newRow("palette") << QStringLiteral("palette");
        QTest::newRow("tab picker") << QStringLiteral("picker");
    }
    void arrowsMoveTheHeardFocus() {
        QFETCH(QString, widget);
        EditorWindow w(SelectedTab::remap);
        QWidget* stop = nullptr;
        if (widget == QStringLiteral("keyboard")) stop = w.shown<AllDeviceView>();
        else if (widget == QStringLiteral("palette")) stop = w.paletteCellInSight(0).first;
        else stop = w.editor().tabPicker();
        QVERIFY(stop);
        ScreenReader reader;
        // Comes by the keyboard.
        w.f.list().setFocus(Qt::TabFocusReason);
        w.settle();
        stop->setFocus(Qt::TabFocusReason);
        w.settle();
        QCOMPARE(QApplication::focusWidget(), stop);
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(stop);
        // On an item, then Right to the next and Left back: each heard once, as the focused item.
        QStringList heard;
        for (Qt::Key key : {Qt::Key_unknown, Qt::Key_Right, Qt::Key_Left}) {
            if (key != Qt::Key_unknown) {
                reader.clear();
                QTest::keyClick(stop, key);
                w.settle();
                QCOMPARE(reader.focusMoves().size(), std::size_t(1));
            }
            QAccessibleInterface* on = item->focusChild();
            QVERIFY2(on && on != item, "no item has the keyboard");
            QVERIFY(on->state().focused);
            const Heard last = reader.lastFocus();
            QCOMPARE(last.id, QAccessible::uniqueId(on));
            QCOMPARE(last.name, on->text(QAccessible::Name));
            QVERIFY(last.focused);
            heard << last.name;
        }
        QVERIFY2(heard[0] != heard[1], qPrintable(heard.join(QStringLiteral(" | "))));
        QCOMPARE(heard[2], heard[0]);
    }

    // What moves the selection or a list's current row while the keyboard is elsewhere is not heard
    // as focus: only what has the keyboard is.
    void focusIsHeardOnlyFromWhatHasTheKeyboard_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("Add Combo") << QStringLiteral("add combo");
        QTest::newRow("a sample imported") << QStringLiteral("import");
        QTest::newRow("Undo Delete of a macro") << QStringLiteral("undo delete");
        QTest::newRow("Add Macro") << QStringLiteral("add macro");
        QTest::newRow("a palette tap walks the selection on") << QStringLiteral("palette tap");
        QTest::newRow("Alt+E then Escape twice in a rename") << QStringLiteral("menu bar in a rename");
    }
    void focusIsHeardOnlyFromWhatHasTheKeyboard() {
        QFETCH(QString, action);
        const bool combos = action == QStringLiteral("add combo");
        const bool macros = action == QStringLiteral("undo delete") || action == QStringLiteral("add macro");
        EditorWindow w(combos ? SelectedTab::combo : macros ? SelectedTab::macro : SelectedTab::remap);
        ScreenReader reader;
        if (combos) {
            w.view().setLayer(Layer::layer2);
            w.settle();
            QWidget* add = w.shown<ComboListView>()->addButton();
            add->setFocus(Qt::TabFocusReason);
            w.settle();
            reader.clear();
            QTest::keyClick(add, Qt::Key_Space);
            w.settle();
            QCOMPARE(
                w.config().comboCollection()->comboArray(SpecificCondition::condition0, Layer::layer2)->array().size(),
                std::size_t(2));
        } else if (action == QStringLiteral("import")) {
            // A sample imported by Space on the pane's "import": listed, its row the list's
            // current one, while the keyboard stays on the button.
            StoredConfigurationsListView* pane = openFirstSample(w);
            QVERIFY(pane);
            pane->importButton()->setFocus(Qt::TabFocusReason);
            w.settle();
            reader.clear();
            QTest::keyClick(pane->importButton(), Qt::Key_Space);
            w.settle();
            QCOMPARE(w.f.model().configurationCount(), 2);
        } else if (action == QStringLiteral("add macro")) {
            auto* list = w.shown<UserMacrosListView>();
            QVERIFY(list);
            list->addButton()->setFocus(Qt::TabFocusReason);
            w.settle();
            reader.clear();
            QTest::keyClick(list->addButton(), Qt::Key_Space);
            w.settle();
            QCOMPARE(w.config().macroCollection()->collection().size(), std::size_t(2));
        } else if (macros) {
            auto* list = w.shown<UserMacrosListView>();
            QVERIFY(list);
            w.view().setMacro(w.macro());
            w.settle();
            list->list()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(list->list(), Qt::Key_Delete);
            w.settle();
            QVERIFY(w.config().macroCollection()->collection().empty());
            w.editor().tabPicker()->setFocus(Qt::TabFocusReason);
            w.settle();
            reader.clear();
            w.undo()->trigger();
            w.settle();
            QCOMPARE(w.config().macroCollection()->collection().size(), std::size_t(1));
        } else if (action == QStringLiteral("palette tap")) {
            w.clickKey(w.keyQ());
            const auto [surface, point] = w.paletteCellInSight(0);
            QVERIFY(surface);
            surface->setFocus(Qt::TabFocusReason);
            w.settle();
            reader.clear();
            QTest::keyClick(surface, Qt::Key_Space);
            w.settle();
            QVERIFY(w.view().keyboardKey() != w.keyQ());
        } else {
            QLineEdit* field = w.f.renameChosen();
            QVERIFY(field);
            QTRY_COMPARE(QApplication::focusWidget(), field);
            QTest::keyClick(field, Qt::Key_End);
            QTest::keyClicks(field, QStringLiteral(" two"));
            w.settle();
            reader.clear();
            QTest::keyClick(field, Qt::Key_E, Qt::AltModifier);
            leaveTheMenuBar(w);
            QTRY_COMPARE(QApplication::focusWidget(), &w.f.list());
            // The list's row is heard at the end of the turn the list took the keyboard in, which
            // may be the turn the window came back active in.
            QTRY_COMPARE(reader.lastFocus().name, QString::fromStdString(w.config().name()));
            // Nothing heard but what had the keyboard then (the field, given back by the menu bar,
            // before the rename ends), and the list last, by its row.
            for (const Heard& heard : reader.focusMoves())
                QVERIFY2(heard.hadKeyboard,
                         qPrintable(QStringLiteral("heard '%1' without the keyboard").arg(heard.name)));
            QVERIFY2(within(reader.lastFocus(), &w.f.list()), qPrintable(heardText(reader.focusMoves())));
            return;
        }
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        for (const Heard& heard : reader.focusMoves())
            QVERIFY2(within(heard, focus) && heard.hadKeyboard,
                     qPrintable(QStringLiteral("heard %1 while %2 has the keyboard")
                                    .arg(heardText(reader.focusMoves()), describe(focus))));
    }

    // A drawn key says what it does in the shown slot and layer (its tap, its hold, the layer it
    // switches to); its selection and a recording waiting for it are heard as they change.
    void drawnKeysSayWhatTheyDo() {
        EditorWindow w(SelectedTab::remap);
        ScreenReader reader;
        auto* canvas = w.shown<AllDeviceView>();
        QVERIFY(canvas);
        auto* q = qobject_cast<KeyboardKeyView*>(
            canvas->deviceView(Devices::main)->rowsView(Block::main)->cellOf(w.keyQ().get()));
        QVERIFY(q);
        QAccessibleInterface* key = QAccessible::queryAccessibleInterface(q);
        QCOMPARE(key->text(QAccessible::Name), QStringLiteral("Q, sends Q"));
        const auto target = w.targetOfQ();
        {
            ActionScope step("Drop");
            target->applyTap(CustomizeKey_to(ToKeycode(ToKeycode::LetterKeys::x), "X", false));
            target->setIsTapHoldEnabled(true);
            target->setIsCustomized_hold(true);
            target->outputAndDisplay_hold()->setLayerKey(Layer::layer1);
        }
        w.settle();
        QCOMPARE(key->text(QAccessible::Name), QStringLiteral("Q, sends X, held Layer 1"));
        // The change of name is told.
        bool named = false;
        for (const Heard& heard : reader.heard())
            if (heard.type == QAccessible::NameChanged && heard.object == q) named = true;
        QVERIFY(named);

        reader.clear();
        w.clickKey(w.keyQ());
        QVERIFY(key->state().selected);
        // As a change of state and as a selection event (what the AT-SPI bridge passes on).
        bool selected = false;
        bool selectionTold = false;
        for (const Heard& heard : reader.heard()) {
            if (heard.type == QAccessible::StateChanged && heard.object == q) selected = true;
            if (heard.type == QAccessible::SelectionAdd && heard.object == q) selectionTold = true;
        }
        QVERIFY(selected);
        QVERIFY(selectionTold);

        // A recording waits for it: its description says what ends it, and that is told.
        reader.clear();
        w.f.app->viewModel().keyboardMonitor()->startMonitoring_ToDetai_nextKeyboardKey();
        w.settle();
        QVERIFY(key->text(QAccessible::Description).startsWith(QStringLiteral("recording")));
        QVERIFY(QAccessible::queryAccessibleInterface(canvas)
                    ->text(QAccessible::Description)
                    .startsWith(QStringLiteral("recording")));
        bool told = false;
        for (const Heard& heard : reader.heard())
            if (heard.type == QAccessible::DescriptionChanged && heard.object == q) told = true;
        QVERIFY(told);
        w.f.app->viewModel().keyboardMonitor()->stopMonitoring();
        w.settle();
    }

    // Names that say what a control is, where the title it had was the document's own or its value.
    void namesSayWhatControlsAre() {
        EditorWindow w(SelectedTab::remap);
        const auto name = [](QWidget* widget) { return spokenName(QAccessible::queryAccessibleInterface(widget)); };
        QCOMPARE(name(w.editor().tabPicker()), QStringLiteral("Editor Tab"));
        QStringList pickers;
        for (SegmentedControl* picker : w.shown<CustomizeKeyAndMacroKeyView>()->pickers()) pickers << name(picker);
        QCOMPARE(pickers, (QStringList{"Key or Macro", "Target Key Palette"}));
        QCOMPARE(name(w.paletteCellInSight(0).first), QStringLiteral("Symbols palette"));
        QCOMPARE(name(w.shown<AllDeviceView>()), QStringLiteral("Keyboard"));
        QCOMPARE(name(&w.f.list()), QStringLiteral("Configurations"));
        w.chooseTab(SelectedTab::combo);
        QCOMPARE(name(w.shown<ComboListView>()->sortSwitch()), QStringLiteral("Sort by Key Count"));
        // The inspector is named after the key it shows.
        w.chooseTab(SelectedTab::remap);
        w.clickKey(w.keyQ());
        QCOMPARE(name(w.shown<SidebarView_Remap>()), QStringLiteral("Q key"));
        QCOMPARE(QAccessible::queryAccessibleInterface(w.shown<SidebarView_Remap>())->role(), QAccessible::Grouping);
    }

    // F10 opens the menu bar at its first menu; Escape gives the keyboard back.
    void f10OpensTheMenuBar() {
        EditorWindow w(SelectedTab::remap);
        QWidget* picker = w.editor().tabPicker();
        picker->setFocus(Qt::TabFocusReason);
        w.settle();
        QTest::keyClick(picker, Qt::Key_F10);
        QTRY_VERIFY(QApplication::activePopupWidget());
        auto* bar = w.window().findChild<QMenuBar*>();
        QCOMPARE(QApplication::activePopupWidget(), bar->actions().front()->menu());
        leaveTheMenuBar(w);
        QTRY_COMPARE(QApplication::focusWidget(), picker);
    }

    // Tab into the export sheet's name does not select it: a Space typed next adds to the name.
    // A name of spaces alone is not taken, however it is typed.
    void tabIntoTheExportNameKeepsIt() {
        EditorWindow w(SelectedTab::remap);
        w.f.content().exportAction()->trigger();
        auto* sheet = qobject_cast<ExportSheetView*>(w.editor().exportSheet());
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        QLineEdit* field = sheet->nameField();
        for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            QWidget* from = key == Qt::Key_Tab ? field->previousInFocusChain() : field->nextInFocusChain();
            from->setFocus(Qt::TabFocusReason);
            w.settle();
            QTest::keyClick(from, key);
            w.settle();
            QCOMPARE(QApplication::focusWidget(), field);
            QVERIFY(!field->hasSelectedText());
        }
        QTest::keyClick(field, Qt::Key_Space);
        w.settle();
        QCOMPARE(QString::fromStdString(w.config().name()), QStringLiteral("Template "));
        // All of it replaced by a space: not taken; once left, the field shows the name kept.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Space);
        w.settle();
        QCOMPARE(QString::fromStdString(w.config().name()), QStringLiteral("Template "));
        sheet->exportButton()->setFocus(Qt::TabFocusReason);
        w.settle();
        QCOMPARE(field->text(), QStringLiteral("Template "));
        // An empty name is taken, as before.
        field->setFocus(Qt::TabFocusReason);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        w.settle();
        QCOMPARE(w.config().name(), std::string());
        sheet->reject();
    }

    // "Reset Custom" is offered, but off, on a half with nothing of its own: the inspector's keycaps
    // and a multi-tap step's.
    void resetCustomIsOffOnAnEmptyHalf() {
        EditorWindow w(SelectedTab::remap);
        w.clickKey(w.keyQ());
        const auto target = w.targetOfQ();
        KeyTopView_ToDetail* tap = nullptr;
        for (KeyTopView_ToDetail* keycap : w.window().findChildren<KeyTopView_ToDetail*>())
            if (keycap->isVisible() && keycap->tapOrHold() == TapOrHold::tap) tap = keycap;
        QVERIFY(tap);
        const auto resetOffered = [tap] {
            QMenu menu;
            tap->buildContextMenu(menu);
            return menu.actions().front()->text() == QStringLiteral("Reset Custom") &&
                   menu.actions().front()->isEnabled();
        };
        QVERIFY(!resetOffered());
        {
            ActionScope step("Drop");
            target->applyTap(CustomizeKey_to(ToKeycode(ToKeycode::LetterKeys::x), "X", false));
        }
        w.settle();
        QVERIFY(resetOffered());
        auto step = std::make_shared<ToDetail_multi>();
        for (TapOrHold half : {TapOrHold::tap, TapOrHold::hold}) {
            std::unique_ptr<QMenu> menu(KeytopView_ToDetail_multi::buildMenu(step, half, nullptr));
            QAction* reset = nullptr;
            for (QAction* action : menu->actions())
                if (action->text() == QStringLiteral("Reset Custom")) reset = action;
            QVERIFY(reset);
            QVERIFY(!reset->isEnabled());
        }
        step->setIsCustomized_tap(true);
        std::unique_ptr<QMenu> menu(KeytopView_ToDetail_multi::buildMenu(step, TapOrHold::tap, nullptr));
        bool on = false;
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Reset Custom")) on = action->isEnabled();
        QVERIFY(on);
    }
};

QTEST_MAIN(ScreenReaderTest)
#include "screen_reader_test.moc"
