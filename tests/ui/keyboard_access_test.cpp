// The editor by keyboard alone: the Tab order through the editor, focus marks on every stop, keys
// inside the drawn keyboard, the palettes and the lists, and the drawn keys' accessible names.

#include <QAbstractItemDelegate>
#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QScrollBar>
#include <QtTest>

#include "AppFixture.h"
#include "ComboAndMacroSeed.h"
#include "SegmentClicks.h"
#include "UserPointer.h"
#include "app/ConfigurationView.h"
#include "app/SidebarColumn.h"
#include "model/document/Configuration.h"
#include "model/document/Selections.h"
#include "views/widgets/SegmentedControl.h"
#include "model/actions/Combo.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/Macro.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/ToDetail.h"
#include "model/actions/ToDetail_macro.h"
#include "model/actions/ToDetail_macroCollection.h"
#include "model/document/FromDetail.h"
#include "model/document/KeyboardKey.h"
#include "views/canvas/AllDeviceView.h"
#include "views/canvas/KeyboardFocus.h"
#include "views/canvas/KeyboardKeyView.h"
#include "views/canvas/ModifierToggleView.h"
#include "views/widgets/HoverButtons.h"
#include "model/actions/WithModifier.h"
#include "views/canvas/LayerSelectorView.h"
#include "views/canvas/RowsAddButtonView.h"
#include "views/canvas/core/LayoutEditing.h"
#include "views/canvas/core/SelectorTexts.h"
#include "views/macros/SelectedMacro_ToDetail_macrosView.h"
#include "views/sidebar/SidebarView_Macro.h"
#include "model/document/DeviceRows.h"
#include "model/document/Keymap.h"
#include "model/document/Rows.h"
#include "views/combos/ComboListModel.h"
#include "views/combos/ComboListView.h"
#include "views/macros/UserMacroListModel.h"
#include "views/macros/UserMacrosListView.h"
#include "views/palettes/PaletteSurface.h"
#include "runtime/Animations.h"
#include "recorder/qt/KeyboardMonitor.h"

using namespace kq;
using namespace kq::test;

namespace {

// The focus chain of the window from `start`, once round.
std::vector<QWidget*> tabChain(QWidget* start) {
    std::vector<QWidget*> chain;
    start->setFocus(Qt::TabFocusReason);
    AppFixture::settle();
    QWidget* at = QApplication::focusWidget();
    for (int i = 0; i < 80 && at; ++i) {
        chain.push_back(at);
        QTest::keyClick(at, Qt::Key_Tab);
        AppFixture::settle();
        at = QApplication::focusWidget();
        if (at == chain.front()) break;
    }
    return chain;
}

QString describe(const QWidget* w) {
    return QStringLiteral("%1 '%2' '%3'")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), w->accessibleName());
}

QString sourceOf(const std::shared_ptr<KeyboardKey>& key) {
    return key && key->fromDetail() ? QString::fromStdString(key->fromDetail()->display()) : QString();
}

// One row of the key-sequence table: from a known focus, keys pressed, and what they reach.
struct Sequence {
    const char* name;
    SelectedTab tab;
    // "tabPicker", "keyboard", "palette", "combos", "macros", "layers", "steps", "inspectorSteps"
    const char* start;
    std::vector<Qt::Key> keys;
    // "focus", "selectedKey", "f1Sends", "selectedCombo", "selectedMacro", "combos", "macros", "layer",
    // "steps" (the selected macro's), "selectedStep", "ring" (what the drawn keyboard's ring is on),
    // "firstRow" (the legends of the first row's first keys)
    const char* reaches;
    QString expected;
};

// The outermost columns of a text field's pixels, where a focus ring is drawn and no text or text
// cursor.
QImage fieldEdges(QLineEdit& field) {
    const QImage whole = field.grab().toImage();
    QImage edges(2, whole.height(), whole.format());
    for (int y = 0; y < whole.height(); ++y) {
        edges.setPixel(0, y, whole.pixel(0, y));
        edges.setPixel(1, y, whole.pixel(whole.width() - 1, y));
    }
    return edges;
}

// The same edges of a twin of a list's rename field that never had the focus: made by the list's
// delegate for the same row, at the same place, with the same text.
QImage unfocusedTwinEdges(QAbstractItemView& list, QLineEdit& field, const QModelIndex& row) {
    std::unique_ptr<QWidget> made(list.itemDelegate()->createEditor(list.viewport(), QStyleOptionViewItem(), row));
    auto* twin = qobject_cast<QLineEdit*>(made.get());
    if (!twin) return {};
    twin->setGeometry(field.geometry());
    twin->setText(field.text());
    twin->show();
    return fieldEdges(*twin);
}

// What the drawn keyboard's ring is on: a key's legend, or the place of an add strip.
QString ringDescription(const KeyboardFocus& focus) {
    if (const KeyboardKeyView* cell = focus.focusedCell()) return sourceOf(cell->keyboardKey());
    const QWidget* target = focus.focusedTarget();
    const auto* adds = target ? qobject_cast<const RowsAddButtonView*>(target->parentWidget()) : nullptr;
    const auto strip = adds ? adds->stripOf(target) : std::nullopt;
    if (!strip) return QStringLiteral("nothing");
    if (strip->kind != AddStrip::Kind::beforeKey) return QStringLiteral("add at the end");
    return QStringLiteral("add before ") +
           sourceOf(adds->rows()->orderedKeys(strip->row)[std::size_t(strip->position)]);
}

} // namespace

class KeyboardAccessTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> f;
    std::shared_ptr<Configuration> config;

    void open(SelectedTab tab) {
        f = std::make_unique<AppFixture>();
        f->views = HostedViews::standard();
        config = AppFixture::templateConfiguration(tab);
        const auto ids = f->seedConfigurations({config});
        f->start();
        f->clickRow(ids.front());
        f->settle();
    }
    QWidget& window() { return f->app->window(); }
    ConfigurationView& editor() { return *f->content().editor(); }

private slots:
    void init() { Animations::setEnabled(false); }
    void cleanup() {
        f.reset();
        Animations::setEnabled(true);
    }

    void keySequencesReachWhatTheyMust() {
        const std::vector<Sequence> table{
            // Tab ×4 from the tab picker: the help button, the condition menu, the row of layers,
            // the keyboard.
            {"tab to keyboard", SelectedTab::remap, "tabPicker", std::vector<Qt::Key>(4, Qt::Key_Tab), "focus",
             QStringLiteral("kq::AllDeviceView")},
            {"tab on to palette tabs",
             SelectedTab::remap,
             "keyboard",
             {Qt::Key_Tab},
             "focus",
             QStringLiteral("kq::SegmentedControl")},
            {"tab back to layers",
             SelectedTab::remap,
             "keyboard",
             {Qt::Key_Backtab},
             "focus",
             QStringLiteral("kq::SelectLayerButtonViews")},
            // The layers are one stop; the arrows choose inside it.
            {"layers right right",
             SelectedTab::remap,
             "layers",
             {Qt::Key_Right, Qt::Key_Right},
             "layer",
             QStringLiteral("Layer 2")},
            {"layers end, past the end, left",
             SelectedTab::remap,
             "layers",
             {Qt::Key_End, Qt::Key_Right, Qt::Key_Left},
             "layer",
             QStringLiteral("Layer 7")},
            {"layers left at the start stays, home",
             SelectedTab::remap,
             "layers",
             {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home},
             "layer",
             QStringLiteral("Base")},
            {"layers tab leaves the row",
             SelectedTab::remap,
             "layers",
             {Qt::Key_Right, Qt::Key_Tab},
             "focus",
             QStringLiteral("kq::AllDeviceView")},
            // The ring starts on the top-left key; F1 and F2 lie to its right.
            {"right right space selects F2",
             SelectedTab::remap,
             "keyboard",
             {Qt::Key_Right, Qt::Key_Right, Qt::Key_Space},
             "selectedKey",
             QStringLiteral("F2")},
            {"return selects like a click",
             SelectedTab::remap,
             "keyboard",
             {Qt::Key_Right, Qt::Key_Return},
             "selectedKey",
             QStringLiteral("F1")},
            {"down from F2 reaches the nearest key below",
             SelectedTab::remap,
             "keyboard",
             {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Space},
             "selectedKey",
             QStringLiteral("3")},
            {"left at the edge stays",
             SelectedTab::remap,
             "keyboard",
             {Qt::Key_Left, Qt::Key_Left, Qt::Key_Space},
             "selectedKey",
             QStringLiteral("escape")},
            // A palette key tapped by Space goes to the selected key (F1, selected first), as a tap
            // does, and the selection walks on to F2. The symbols palette begins "[", "]".
            {"space taps a palette key",
             SelectedTab::remap,
             "palette",
             {Qt::Key_Right, Qt::Key_Space},
             "f1Sends",
             QStringLiteral("]")},
            {"the tap walks the selection on",
             SelectedTab::remap,
             "palette",
             {Qt::Key_Space},
             "selectedKey",
             QStringLiteral("F2")},
            {"combo list down selects the next",
             SelectedTab::combo,
             "combos",
             {Qt::Key_Down},
             "selectedCombo",
             QStringLiteral("1")},
            {"combo list end, home",
             SelectedTab::combo,
             "combos",
             {Qt::Key_End, Qt::Key_Home},
             "selectedCombo",
             QStringLiteral("0")},
            {"combo list page down",
             SelectedTab::combo,
             "combos",
             {Qt::Key_PageDown},
             "selectedCombo",
             QStringLiteral("2")},
            {"combo list delete",
             SelectedTab::combo,
             "combos",
             {Qt::Key_Down, Qt::Key_Delete},
             "combos",
             QStringLiteral("0 2")},
            {"macro list down selects the next",
             SelectedTab::macro,
             "macros",
             {Qt::Key_Down},
             "selectedMacro",
             QStringLiteral("m1")},
            {"macro list end", SelectedTab::macro, "macros", {Qt::Key_End}, "selectedMacro", QStringLiteral("m2")},
            {"macro list delete",
             SelectedTab::macro,
             "macros",
             {Qt::Key_Down, Qt::Key_Delete},
             "macros",
             QStringLiteral("m0 m2")},
            // The step editor of m0 (B, C, D) is one stop; the ring starts on the first step and
            // goes over the steps and the insertion places between them.
            {"steps delete the first", SelectedTab::macro, "steps", {Qt::Key_Delete}, "steps", QStringLiteral("C D")},
            {"steps right right selects the second",
             SelectedTab::macro,
             "steps",
             {Qt::Key_Right, Qt::Key_Right, Qt::Key_Space},
             "selectedStep",
             QStringLiteral("C")},
            {"steps return selects",
             SelectedTab::macro,
             "steps",
             {Qt::Key_End, Qt::Key_Left, Qt::Key_Return},
             "selectedStep",
             QStringLiteral("D")},
            {"steps insert between the first two",
             SelectedTab::macro,
             "steps",
             {Qt::Key_Right, Qt::Key_Space},
             "steps",
             QStringLiteral("B a C D")},
            {"steps insert at the start",
             SelectedTab::macro,
             "steps",
             {Qt::Key_Left, Qt::Key_Return},
             "steps",
             QStringLiteral("a B C D")},
            {"steps append at the end",
             SelectedTab::macro,
             "steps",
             {Qt::Key_End, Qt::Key_Space},
             "steps",
             QStringLiteral("B C D a")},
            {"steps an insertion rings the new step",
             SelectedTab::macro,
             "steps",
             {Qt::Key_Home, Qt::Key_Space, Qt::Key_Delete},
             "steps",
             QStringLiteral("B C D")},
            {"steps delete walks on",
             SelectedTab::macro,
             "steps",
             {Qt::Key_Right, Qt::Key_Right, Qt::Key_Delete, Qt::Key_Delete},
             "steps",
             QStringLiteral("B")},
            {"steps delete on an insertion place does nothing",
             SelectedTab::macro,
             "steps",
             {Qt::Key_Right, Qt::Key_Delete, Qt::Key_Backspace},
             "steps",
             QStringLiteral("B C D")},
            {"steps left at the start stays",
             SelectedTab::macro,
             "steps",
             {Qt::Key_Left, Qt::Key_Left, Qt::Key_Right, Qt::Key_Space},
             "selectedStep",
             QStringLiteral("B")},
            {"steps tab leaves them",
             SelectedTab::macro,
             "steps",
             {Qt::Key_Right, Qt::Key_Tab},
             "focus",
             QStringLiteral("kq::SegmentedControl")},
            // The inspector's step list: the arrows select, Delete removes the current step.
            {"inspector steps down selects the next",
             SelectedTab::macro,
             "inspectorSteps",
             {Qt::Key_Down},
             "selectedStep",
             QStringLiteral("C")},
            {"inspector steps return selects the current",
             SelectedTab::macro,
             "inspectorSteps",
             {Qt::Key_Return},
             "selectedStep",
             QStringLiteral("B")},
            {"inspector steps delete",
             SelectedTab::macro,
             "inspectorSteps",
             {Qt::Key_Down, Qt::Key_Delete},
             "steps",
             QStringLiteral("B D")},
            {"inspector steps delete twice",
             SelectedTab::macro,
             "inspectorSteps",
             {Qt::Key_Down, Qt::Key_Delete, Qt::Key_Delete},
             "steps",
             QStringLiteral("B")},
            // DeviceEdit: the ring starts on escape; the add strip before the next key lies between.
            {"device right rings the add strip",
             SelectedTab::deviceEdit,
             "keyboard",
             {Qt::Key_Right},
             "ring",
             QStringLiteral("add before F1")},
            {"device space on a strip adds a key there",
             SelectedTab::deviceEdit,
             "keyboard",
             {Qt::Key_Right, Qt::Key_Space},
             "firstRow",
             QStringLiteral("escape A F1")},
            {"device the ring goes to the added key",
             SelectedTab::deviceEdit,
             "keyboard",
             {Qt::Key_Right, Qt::Key_Return},
             "ring",
             QStringLiteral("A")},
            {"device left of the first key is its strip",
             SelectedTab::deviceEdit,
             "keyboard",
             {Qt::Key_Left, Qt::Key_Space},
             "firstRow",
             QStringLiteral("A escape F1")},
            {"device past the strip to the next key",
             SelectedTab::deviceEdit,
             "keyboard",
             {Qt::Key_Right, Qt::Key_Right},
             "ring",
             QStringLiteral("F1")},
            {"device end of the row appends", SelectedTab::deviceEdit, "keyboard",
             std::vector<Qt::Key>(40, Qt::Key_Right), "ring", QStringLiteral("add at the end")},
            // Outside deviceEdit the ring goes from key to key.
            {"remap has no strips", SelectedTab::remap, "keyboard", {Qt::Key_Right}, "ring", QStringLiteral("F1")},
        };
        for (const Sequence& row : table) {
            f.reset();
            f = std::make_unique<AppFixture>();
            f->views = HostedViews::standard();
            config = templateWithCombosAndMacros(row.tab);
            const auto ids = f->seedConfigurations({config});
            f->start();
            f->clickRow(ids.front());
            f->settle();
            auto edited = f->app->viewModel().configuration();
            QVERIFY(edited);
            auto& selections = *edited->selections();

            QWidget* start = nullptr;
            const std::string from = row.start;
            if (from == "tabPicker") start = editor().tabPicker();
            else if (from == "keyboard") start = window().findChild<AllDeviceView*>();
            else if (from == "combos") start = window().findChild<ComboListView*>()->listView();
            else if (from == "macros") start = window().findChild<UserMacrosListView*>()->list();
            else if (from == "layers") start = window().findChild<SelectLayerButtonViews*>();
            else if (from == "steps") start = window().findChild<SelectedMacro_ToDetail_macrosView*>();
            else if (from == "inspectorSteps") {
                f->content().toggleInspectorAction()->trigger();
                f->settle();
                start = window().findChild<SidebarView_Macro*>()->steps();
            } else if (from == "palette") {
                // Select F1 by the keyboard first, then go to the palette.
                QWidget* canvas = window().findChild<AllDeviceView*>();
                canvas->setFocus(Qt::TabFocusReason);
                f->settle();
                QTest::keyClick(canvas, Qt::Key_Right);
                QTest::keyClick(canvas, Qt::Key_Space);
                f->settle();
                for (auto* surface : window().findChildren<PaletteSurface*>())
                    if (surface->isVisible()) start = surface;
            }
            QVERIFY2(start, row.name);
            start->setFocus(Qt::TabFocusReason);
            f->settle();
            for (Qt::Key key : row.keys) {
                QWidget* target = QApplication::focusWidget();
                QVERIFY2(target, row.name);
                QTest::keyClick(target, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                f->settle();
            }
            f->settle();
            const std::string reaches = row.reaches;
            QString reached;
            if (reaches == "focus") {
                reached = QString::fromLatin1(QApplication::focusWidget()->metaObject()->className());
            } else if (reaches == "selectedKey") {
                reached = edited->isKeyboardKeySelected() ? sourceOf(selections.keyboardKey()) : QStringLiteral("none");
            } else if (reaches == "f1Sends") {
                std::shared_ptr<KeyboardKey> f1;
                for (const auto& key : edited->keymap()->enabledKeysWithoutSpacers())
                    if (sourceOf(key) == QStringLiteral("F1")) f1 = key;
                QVERIFY(f1);
                const auto target = f1->toDetail(selections.condition(), selections.layer());
                reached = target->isCustomized_tap() ? QString::fromStdString(target->outputAndDisplay_tap()->display())
                                                     : QStringLiteral("not customised");
            } else if (reaches == "selectedCombo") {
                const auto shown = edited->currentComboArrayBinding().get();
                const auto found = std::ranges::find(shown, selections.combo());
                reached = QString::number(found - shown.begin());
            } else if (reaches == "combos") {
                QStringList left;
                // Combo n (0, 1, 2) presses 3 - n keys.
                for (const auto& combo : edited->currentComboArrayBinding().get())
                    left << QString::number(3 - int(combo->simultaneouses().size()));
                reached = left.join(QLatin1Char(' '));
            } else if (reaches == "selectedMacro") {
                reached = QString::fromStdString(selections.macro()->name());
            } else if (reaches == "macros") {
                QStringList left;
                for (const auto& macro : edited->macroCollection()->collection())
                    left << QString::fromStdString(macro->name());
                reached = left.join(QLatin1Char(' '));
            } else if (reaches == "layer") {
                reached = QString::fromStdString(layerButtonText(selections.layer()));
            } else if (reaches == "steps") {
                QStringList labels;
                for (const auto& step : selections.macro()->toDetailCollection()->collection())
                    labels << QString::fromStdString(step->outputAndDisplay()->display());
                reached = labels.join(QLatin1Char(' '));
            } else if (reaches == "selectedStep") {
                reached = edited->isToDetailMacroSelected()
                              ? QString::fromStdString(selections.toDetail_macro()->outputAndDisplay()->display())
                              : QStringLiteral("none");
            } else if (reaches == "ring") {
                reached = ringDescription(*window().findChild<AllDeviceView*>()->findChild<KeyboardFocus*>());
            } else if (reaches == "firstRow") {
                const auto first = edited->keymap()->deviceRows(Devices::main)->mainRows()->orderedKeys(RowIndex::row1);
                QStringList legends;
                for (std::size_t i = 0; i < 3 && i < first.size(); ++i) legends << sourceOf(first[i]);
                reached = legends.join(QLatin1Char(' '));
            }
            QVERIFY2(
                reached == row.expected,
                qPrintable(
                    QStringLiteral("%1: reached %2, expected %3").arg(QLatin1String(row.name), reached, row.expected)));
        }
    }

    // A click on a drawn key focuses the keyboard without a ring on another key; the first arrow
    // key then rings the clicked key, and the next one moves on from it.
    // The drawn keyboard is a Tab stop while anything in it takes the ring (its key cells, the add
    // strips of the deviceEdit tab) and none while nothing does (every device removed). A tab
    // change asks at once, without listing the strip's hundreds of cells.
    void keyboardIsAStopWhileAnythingTakesTheRing_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("devices");
        for (SelectedTab tab : {SelectedTab::remap, SelectedTab::deviceEdit})
            for (bool devices : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(
                    QString::fromLatin1(rawValue(tab).data(), qsizetype(rawValue(tab).size())),
                    devices ? QStringLiteral("devices") : QStringLiteral("no device"))))
                    << int(tab) << devices;
    }
    void keyboardIsAStopWhileAnythingTakesTheRing() {
        QFETCH(int, tab);
        QFETCH(bool, devices);
        open(static_cast<SelectedTab>(tab));
        if (!devices)
            for (Devices device : {Devices::main, Devices::other, Devices::mouse})
                removeDevice(*f->app->viewModel().configuration()->keymap(), device);
        f->settle();
        auto* canvas = window().findChild<AllDeviceView*>();
        QVERIFY(canvas);
        const KeyboardFocus* focus = KeyboardFocus::of(canvas);
        QVERIFY(focus);
        QCOMPARE(focus->hasTargets(), !focus->targets().empty());
        QCOMPARE(focus->hasTargets(), devices);
        QCOMPARE(canvas->focusPolicy() != Qt::NoFocus, devices);
    }

    void clickFocusesWithoutRing() {
        open(SelectedTab::remap);
        auto* canvas = window().findChild<AllDeviceView*>();
        auto* focus = canvas ? canvas->findChild<KeyboardFocus*>() : nullptr;
        QVERIFY(focus);
        KeyboardKeyView* a = nullptr;
        for (KeyboardKeyView* cell : focus->cells())
            if (sourceOf(cell->keyboardKey()) == QStringLiteral("A")) a = cell;
        QVERIFY(a);
        pointerClick(screenPoint(a, a->keytopRect()));
        f->settle();
        QVERIFY(canvas->hasFocus());
        QCOMPARE(sourceOf(f->app->viewModel().configuration()->selections()->keyboardKey()), QStringLiteral("A"));
        QVERIFY(focus->ringRect().isEmpty());
        QTest::keyClick(canvas, Qt::Key_Right);
        QCOMPARE(focus->focusedCell(), a);
        QVERIFY(!focus->ringRect().isEmpty());
        QTest::keyClick(canvas, Qt::Key_Right);
        QVERIFY(focus->focusedCell());
        QCOMPARE(sourceOf(focus->focusedCell()->keyboardKey()), QStringLiteral("S"));
    }

    // Screen readers hear each drawn key's source and what it sends in the shown condition and
    // layer, and whether it is selected or a recording waits for it.
    void drawnKeysReportWhatTheySend() {
        open(SelectedTab::remap);
        auto* canvas = window().findChild<AllDeviceView*>();
        QVERIFY(canvas);
        KeyboardKeyView* f1 = nullptr;
        KeyboardKeyView* f2 = nullptr;
        for (auto* cell : canvas->findChildren<KeyboardKeyView*>()) {
            if (sourceOf(cell->keyboardKey()) == QStringLiteral("F1")) f1 = cell;
            if (sourceOf(cell->keyboardKey()) == QStringLiteral("F2")) f2 = cell;
        }
        QVERIFY(f1 && f2);
        auto edited = f->app->viewModel().configuration();
        auto& selections = *edited->selections();
        f1->currentToDetail()->applyTap(CustomizeKey_to(ToKeycode(ToKeycode::LetterKeys::x), "X", false));
        selections.setKeyboardKey(f1->keyboardKey());
        f1->keyboardKey()->setIndicator(true);
        f->settle();

        QAccessibleInterface* one = QAccessible::queryAccessibleInterface(f1);
        QAccessibleInterface* two = QAccessible::queryAccessibleInterface(f2);
        QVERIFY(one && two);
        QCOMPARE(one->role(), QAccessible::Button);
        QCOMPARE(one->text(QAccessible::Name), QStringLiteral("F1, sends X"));
        QCOMPARE(two->text(QAccessible::Name), QStringLiteral("F2, sends F2"));
        QVERIFY(one->state().selected);
        QVERIFY(!two->state().selected);
        QVERIFY(one->state().busy);
        QCOMPARE(one->text(QAccessible::Description), QStringLiteral("recording; a click ends it"));
        QVERIFY(!two->state().busy);
        // Another layer: F1 sends nothing of its own there.
        selections.setLayer(Layer::layer1);
        f->settle();
        QCOMPARE(one->text(QAccessible::Name), QStringLiteral("F1, sends F1"));
        f1->keyboardKey()->setIndicator(false);
    }

    // The menu key opens the ringed key's own menu, as a right-click on it would.
    void menuKeyOpensTheKeysMenu() {
        open(SelectedTab::remap);
        auto* canvas = window().findChild<AllDeviceView*>();
        canvas->setFocus(Qt::TabFocusReason);
        f->settle();
        QTest::keyClick(canvas, Qt::Key_Right);
        auto* focus = canvas->findChild<KeyboardFocus*>();
        QVERIFY(focus && focus->focusedCell());
        QCOMPARE(sourceOf(focus->focusedCell()->keyboardKey()), QStringLiteral("F1"));
        bool accepted = false;
        const QStringList items = menuWhile([canvas, &accepted] {
            QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, canvas->rect().center(),
                                      canvas->mapToGlobal(canvas->rect().center()));
            QApplication::sendEvent(canvas, &menuKey);
            accepted = menuKey.isAccepted();
        });
        QVERIFY(accepted);
        QVERIFY(!items.isEmpty());
        QVERIFY2(items.front().startsWith(QStringLiteral("Reset custom of current Base")),
                 qPrintable(items.join(QStringLiteral(" | "))));
    }

    // The step editor by keyboard over rows of ten: Up and Down keep the column, the ring shows on
    // the step or the insertion control it is at, Delete is one step of Undo, an insertion keeps the
    // focus in the editor with the ring on the new step, and the menu key opens the step's modifier
    // switches with the focus in them.
    void stepEditorByKeyboard() {
        open(SelectedTab::macro);
        auto edited = f->app->viewModel().configuration();
        auto& selections = *edited->selections();
        ToDetail_macroCollection::Steps steps;
        for (int i = 0; i < 12; ++i)
            steps.push_back(
                std::make_shared<ToDetail_macro>(ToKeycode(ToKeycode::LetterKeys(int(ToKeycode::LetterKeys::b) + i))));
        auto twelve = std::make_shared<Macro>("twelve", std::nullopt, ToDetail_macroCollection::make(steps));
        auto empty = std::make_shared<Macro>("empty", std::nullopt, ToDetail_macroCollection::make({}));
        edited->macroCollection()->setCollection({twelve, empty});
        selections.setMacro(twelve);
        f->settle();
        auto* editorView = window().findChild<SelectedMacro_ToDetail_macrosView*>();
        QVERIFY(editorView);
        editorView->setFocus(Qt::TabFocusReason);
        f->settle();
        auto label = [](QWidget* item) {
            auto* cell = qobject_cast<ToDetail_macroView*>(item);
            return cell ? QString::fromStdString(cell->step()->outputAndDisplay()->display())
                        : QStringLiteral("control");
        };
        auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
            f->settle();
        };
        // The ring starts on the first step, and only there.
        QCOMPARE(editorView->cursor(), 1);
        QCOMPARE(label(editorView->cursorItem()), QStringLiteral("B"));
        int marked = 0;
        for (ToDetail_macroView* cell : editorView->cells()) marked += cell->isFocusMarked() ? 1 : 0;
        QCOMPARE(marked, 1);
        press(Qt::Key_Down); // the first step of the second row
        QCOMPARE(label(editorView->cursorItem()), QStringLiteral("L"));
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        press(Qt::Key_Down); // the second row is the last: stays
        QCOMPARE(label(editorView->cursorItem()), QStringLiteral("M"));
        press(Qt::Key_Up);
        QCOMPARE(label(editorView->cursorItem()), QStringLiteral("C"));
        press(Qt::Key_Left); // the control between B and C
        auto* control = qobject_cast<HoverSymbolButton*>(editorView->cursorItem());
        QVERIFY(control && control->hasKeyboardMark());
        QVERIFY(!editorView->cells()[1]->isFocusMarked());
        // The ring leaves with the focus and comes back with it.
        editorView->clearFocus();
        QVERIFY(!control->hasKeyboardMark());
        editorView->setFocus(Qt::TabFocusReason);
        QVERIFY(control->hasKeyboardMark());

        // Delete is one step of Undo.
        press(Qt::Key_Right);
        press(Qt::Key_Delete);
        QCOMPARE(twelve->toDetailCollection()->collection().size(), std::size_t(11));
        QCOMPARE(label(editorView->cursorItem()), QStringLiteral("D"));
        QAction* undo = f->windowAction(QKeySequence::Undo);
        QCOMPARE(undo->text(), QStringLiteral("Undo Delete Macro Step"));
        undo->trigger();
        f->settle();
        QCOMPARE(twelve->toDetailCollection()->collection().size(), std::size_t(12));

        // An empty macro: the ring is on its "plus"; Space fills in the sample, and the focus stays
        // in the editor with the ring on the sample's first step.
        selections.setMacro(empty);
        f->settle();
        QCOMPARE(QApplication::focusWidget(), editorView);
        auto* plus = qobject_cast<HoverSymbolButton*>(editorView->cursorItem());
        QVERIFY(plus && plus->hasKeyboardMark());
        press(Qt::Key_Space);
        QCOMPARE(empty->toDetailCollection()->collection().size(), std::size_t(6));
        QCOMPARE(QApplication::focusWidget(), editorView);
        QCOMPARE(editorView->cursor(), 1);
        QVERIFY(qobject_cast<ToDetail_macroView*>(editorView->cursorItem())->isFocusMarked());

        // The menu key: the step's modifier switches, the focus in them; Space turns one on.
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(1, 1), editorView->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(editorView, &menuKey);
        f->settle();
        auto* cell = qobject_cast<ToDetail_macroView*>(editorView->cursorItem());
        QVERIFY(cell && cell->popover());
        auto* toggles = cell->popover()->findChild<ModifierToggleView*>();
        QVERIFY(toggles);
        QTRY_VERIFY(toggles->masterSwitch()->hasFocus());
        QTest::keyClick(toggles->masterSwitch(), Qt::Key_Space);
        f->settle();
        QVERIFY(empty->toDetailCollection()->collection().front()->withModifier()->isWithModifier());

        // After the switches, "Record Key" records the step as a double-click does: the popover
        // closes, the editor has the focus, and the walk goes on to the next step.
        auto* record = cell->popover()->findChild<QPushButton*>(QStringLiteral("recordKeyButton"));
        QVERIFY(record);
        QCOMPARE(record->text(), QStringLiteral("Record Key"));
        for (int i = 0; i < 8 && QApplication::focusWidget() != record; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), record);
        const auto first = empty->toDetailCollection()->collection().front();
        KeyboardMonitor& monitor = *f->app->viewModel().keyboardMonitor();
        QTest::keyClick(record, Qt::Key_Space);
        f->settle();
        QTRY_VERIFY(!cell->popover());
        QVERIFY(monitor.isMonitoring());
        QVERIFY(first->indicator());
        QTRY_COMPARE(QApplication::focusWidget(), editorView);
        QTest::keyClick(editorView, Qt::Key_Q);
        QCOMPARE(QString::fromStdString(first->outputAndDisplay()->display()), QStringLiteral("Q"));
        QCOMPARE(selections.toDetail_macro(), empty->toDetailCollection()->collection()[1]);
        monitor.stopMonitoring();
        QTRY_VERIFY_WITH_TIMEOUT(monitor.isMonitoring(), 5000);
        monitor.stopMonitoring();
    }

    // The configuration list at start: the focus in it shows the list's frame and marks the
    // current row; Return chooses it, Down the next row, and the focus stays in the list, frame and
    // all; Delete deletes the current configuration (one step of Undo); Tab reaches the name field,
    // which shows the focus, and Shift+F10 there opens the row's menu as the menu key does.
    void configurationListByKeyboard() {
        f = std::make_unique<AppFixture>();
        f->views = HostedViews::standard();
        const auto ids = f->seed({"alpha", "beta", "gamma"});
        f->start();
        f->settle();
        auto& list = f->list();
        QCOMPARE(QApplication::focusWidget(), &list);
        QCOMPARE(list.currentIndex(), f->model().indexOf(ids[0]));
        QVERIFY(!list.selectionModel()->isSelected(list.currentIndex()));
        // The current row is marked: it looks otherwise than without the focus, inside the list's
        // own frame.
        const QRect firstRow = list.visualRect(list.currentIndex()).adjusted(5, 4, -5, -4);
        const QImage focused = list.viewport()->grab(firstRow).toImage();
        list.clearFocus();
        f->settle();
        const QImage unfocused = list.viewport()->grab(firstRow).toImage();
        QVERIFY(focused != unfocused);
        list.setFocus(Qt::TabFocusReason);
        f->settle();
        // Return chooses the marked row; Down then goes on from it.
        QTest::keyClick(&list, Qt::Key_Return);
        f->settle();
        QCOMPARE(f->app->viewModel().configuration()->id(), ids[0]);
        QCOMPARE(QApplication::focusWidget(), &list);

        // Down marks the row after the chosen one without opening it; Space opens the marked row,
        // Return too, and the focus stays in the list.
        QTest::keyClick(&list, Qt::Key_Down);
        f->settle();
        QCOMPARE(f->app->viewModel().configuration()->id(), ids[0]);
        QCOMPARE(list.currentIndex(), f->model().indexOf(ids[1]));
        QTest::keyClick(&list, Qt::Key_Space);
        f->settle();
        QCOMPARE(f->app->viewModel().configuration()->id(), ids[1]);
        QCOMPARE(QApplication::focusWidget(), &list);
        QTest::keyClick(&list, Qt::Key_Down);
        QTest::keyClick(&list, Qt::Key_Down);
        QTest::keyClick(&list, Qt::Key_Up);
        f->settle();
        QCOMPARE(f->app->viewModel().configuration()->id(), ids[1]);
        QCOMPARE(list.currentIndex(), f->model().indexOf(ids[2]));
        QTest::keyClick(&list, Qt::Key_Return);
        f->settle();
        QCOMPARE(f->app->viewModel().configuration()->id(), ids[2]);
        // End passes over the sample rows without opening one: the editor stays.
        QTest::keyClick(&list, Qt::Key_End);
        f->settle();
        QCOMPARE(f->app->viewModel().configuration()->id(), ids[2]);
        QVERIFY(!f->content().editor()->showsIntroduction());
        QTest::keyClick(&list, Qt::Key_Home);
        QTest::keyClick(&list, Qt::Key_Down);
        QTest::keyClick(&list, Qt::Key_Return);
        f->settle();
        QCOMPARE(f->app->viewModel().configuration()->id(), ids[1]);
        QCOMPARE(QApplication::focusWidget(), &list);
        // The frame stays on the list.
        const QImage framed = list.viewport()->grab().toImage();
        list.clearFocus();
        f->settle();
        QVERIFY(list.viewport()->grab().toImage() != framed);
        list.setFocus(Qt::TabFocusReason);
        f->settle();

        // Delete: gone, and back with Undo; the keys go on from a row marked as current.
        QTest::keyClick(&list, Qt::Key_Delete);
        f->settle();
        QCOMPARE(f->rowNames(), (QStringList{"alpha", "gamma"}));
        QCOMPARE(QApplication::focusWidget(), &list);
        QVERIFY(list.currentIndex().isValid());
        QAction* undo = f->windowAction(QKeySequence::Undo);
        QCOMPARE(undo->text(), QStringLiteral("Undo Delete \"beta\""));
        undo->trigger();
        f->settle();
        QCOMPARE(f->rowNames(), (QStringList{"alpha", "beta", "gamma"}));

        // Home marks the first row and Return opens it; F2 opens its name field, which shows the
        // focus, and Shift+F10 there opens the row's menu, as the menu key does.
        list.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&list, Qt::Key_Home);
        QTest::keyClick(&list, Qt::Key_Return);
        f->settle();
        QCOMPARE(f->app->viewModel().configuration()->id(), ids[0]);
        QTest::keyClick(&list, Qt::Key_F2);
        f->settle();
        auto* field = qobject_cast<QLineEdit*>(list.nameField());
        QVERIFY(field);
        QCOMPARE(QApplication::focusWidget(), field);
        QVERIFY(fieldEdges(*field) != unfocusedTwinEdges(list, *field, list.nameFieldRow()));
        QCOMPARE(menuWhile([field] { QTest::keyClick(field, Qt::Key_F10, Qt::ShiftModifier); }),
                 (QStringList{"Rename", "delete"}));
        QCOMPARE(list.nameField(), field); // a menu of its own leaves the rename open
    }

    // The macro list's rename field shows that it has the focus.
    void macroRenameFieldShowsFocus() {
        open(SelectedTab::macro);
        auto edited = f->app->viewModel().configuration();
        auto macro = std::make_shared<Macro>("m0", std::nullopt, ToDetail_macroCollection::make({}));
        edited->macroCollection()->setCollection({macro});
        edited->selections()->setMacro(macro);
        f->settle();
        auto* list = window().findChild<UserMacrosListView*>();
        list->list()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list->list(), Qt::Key_F2);
        f->settle();
        QLineEdit* field = list->renameField();
        QVERIFY(field && field->hasFocus());
        QVERIFY(fieldEdges(*field) != unfocusedTwinEdges(*list->list(), *field, list->list()->currentIndex()));
    }

    // Views made after the tab was chosen (another palette, the inspector's rows) take their place
    // on screen in the Tab order: the pickers left to right, then the palette, then the inspector.
    void tabOrderFollowsTheScreen_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("run");
        QTest::newRow("remap, another palette")
            << int(SelectedTab::remap)
            << QStringList{"Key or Macro", "Target Key Palette", "QWERTY palette", "inspector"};
        QTest::newRow("deviceEdit, another palette and back")
            << int(SelectedTab::deviceEdit)
            << QStringList{"Source Key Palette", "Keyboard Type", "Keyboard Size", "QWERTY palette", "inspector"};
        QTest::newRow("macro, a macro selected")
            << int(SelectedTab::macro) << QStringList{"Target Key Palette", "QWERTY palette", "inspector"};
    }
    void tabOrderFollowsTheScreen() {
        QFETCH(int, tab);
        QFETCH(QStringList, run);
        open(static_cast<SelectedTab>(tab));
        f->content().toggleInspectorAction()->trigger();
        f->settle();
        auto edited = f->app->viewModel().configuration();
        auto& selections = *edited->selections();
        if (tab == int(SelectedTab::macro)) {
            auto macro = std::make_shared<Macro>("m0", std::nullopt, ToDetail_macroCollection::make({}));
            edited->macroCollection()->setCollection({macro});
            selections.setMacro(macro);
        } else {
            selections.setKeyboardKey(edited->keymap()->enabledKeysWithoutSpacers()[20]);
        }
        f->settle();
        // Palettes made now, after the chain was ordered for the tab.
        selections.setToTab(ToTab::symbols);
        selections.setFromTab(FromTab::symbols);
        f->settle();
        selections.setToTab(ToTab::qwertyKeyboard);
        selections.setFromTab(FromTab::qwertyKeyboard);
        f->settle();
        QStringList names;
        for (QWidget* stop : tabChain(editor().tabPicker())) {
            if (f->content().inspector()->isAncestorOf(stop)) {
                if (names.isEmpty() || names.back() != QStringLiteral("inspector"))
                    names << QStringLiteral("inspector");
                continue;
            }
            names << (stop->accessibleName().isEmpty() ? stop->objectName() : stop->accessibleName());
        }
        const QString chain = names.join(QStringLiteral(" | "));
        QVERIFY2(chain.contains(run.join(QStringLiteral(" | "))), qPrintable(chain));
    }

    void everyStopPaintsAFocusMark_data() {
        QTest::addColumn<QString>("tab");
        // With something selected, the inspector and the macro editor bring stops of their own.
        QTest::addColumn<bool>("selected");
        for (const char* tab : {"Remap", "Combo", "Macro", "DeviceEdit"}) {
            QTest::addRow("%s", tab) << QString::fromLatin1(tab) << false;
            QTest::addRow("%s selected", tab) << QString::fromLatin1(tab) << true;
        }
    }
    void everyStopPaintsAFocusMark() {
        QFETCH(QString, tab);
        QFETCH(bool, selected);
        open(SelectedTab::remap);
        // A desktop-sized window: every stop in sight, none squeezed under another.
        window().resize(1440, 900);
        f->settle();
        f->content().toggleInspectorAction()->trigger();
        clickSegment(editor().tabPicker(), tab);
        f->settle();
        if (selected) {
            auto edited = f->app->viewModel().configuration();
            auto& selections = *edited->selections();
            const auto keys = edited->keymap()->enabledKeysWithoutSpacers();
            if (tab == QStringLiteral("Combo")) {
                auto combo = std::make_shared<Combo>(std::make_shared<ToDetail>());
                combo->setSimultaneouses({CustomUUID{keys[20]->id()}, CustomUUID{keys[21]->id()}});
                edited->currentComboArrayBinding().set({combo});
                selections.setCombo(combo);
            } else if (tab == QStringLiteral("Macro")) {
                ToDetail_macroCollection::Steps steps;
                for (auto letter : {ToKeycode::LetterKeys::b, ToKeycode::LetterKeys::c})
                    steps.push_back(std::make_shared<ToDetail_macro>(ToKeycode(letter)));
                auto macro = std::make_shared<Macro>("m0", std::nullopt, ToDetail_macroCollection::make(steps));
                edited->macroCollection()->setCollection({macro});
                selections.setMacro(macro);
            } else {
                selections.setKeyboardKey(keys[20]);
            }
            f->settle();
        }
        const auto chain = tabChain(editor().tabPicker());
        QVERIFY(chain.size() > 5);
        for (std::size_t i = 0; i < chain.size(); ++i) {
            QWidget* stop = chain[i];
            // Reached by Tab from the stop before, so that scroll areas bring it into view.
            chain[(i + chain.size() - 1) % chain.size()]->setFocus(Qt::TabFocusReason);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            f->settle();
            QCOMPARE(QApplication::focusWidget(), stop);
            // The stop and a little around it, where a ring may be drawn, without and with focus.
            const QRect area = QRect(stop->mapTo(&window(), QPoint(0, 0)), stop->size()).adjusted(-4, -4, 4, 4);
            stop->clearFocus();
            f->settle();
            const QImage before = window().grab(area).toImage();
            stop->setFocus(Qt::TabFocusReason);
            f->settle();
            const QImage after = window().grab(area).toImage();
            if (before == after) QFAIL(qPrintable(QStringLiteral("no focus mark on ") + describe(stop)));
        }
    }
};

QTEST_MAIN(KeyboardAccessTest)
#include "keyboard_access_test.moc"
