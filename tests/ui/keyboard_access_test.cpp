// The editor by keyboard alone: the Tab order through the editor, focus marks on every stop, keys
// inside the drawn keyboard, the palettes and the lists, and the drawn keys' accessible names.

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QListView>
#include <QMenu>
#include <QTimer>
#include <QScrollBar>
#include <QtTest>

#include "AppFixture.h"
#include "SegmentClicks.h"
#include "UserPointer.h"
#include "app/ConfigurationView.h"
#include "app/SidebarView.h"
#include "model/document/Configuration.h"
#include "model/document/Selections.h"
#include "platform/SegmentedControl.h"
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
#include "views/combos/ComboListModel.h"
#include "views/combos/ComboListView.h"
#include "views/macros/UserMacroListModel.h"
#include "views/macros/UserMacrosListView.h"
#include "views/palettes/PaletteSurface.h"
#include "platform/Animations.h"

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
    const char* start; // "tabPicker", "keyboard", "palette", "combos", "macros"
    std::vector<Qt::Key> keys;
    const char* reaches; // "focus", "selectedKey", "f1Sends", "selectedCombo", "selectedMacro", "combos", "macros"
    QString expected;
};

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
            // Tab ×12 from the tab picker: help, the condition menu, nine layer buttons, the keyboard.
            {"tab to keyboard", SelectedTab::remap, "tabPicker", std::vector<Qt::Key>(12, Qt::Key_Tab), "focus",
             QStringLiteral("kq::AllDeviceView")},
            {"tab on to palette tabs", SelectedTab::remap, "keyboard", {Qt::Key_Tab}, "focus",
             QStringLiteral("kq::SegmentedControl")},
            {"tab back to layers", SelectedTab::remap, "keyboard", {Qt::Key_Backtab}, "focus",
             QStringLiteral("kq::LayerSelectButton")},
            // The ring starts on the top-left key; F1 and F2 lie to its right.
            {"right right space selects F2", SelectedTab::remap, "keyboard", {Qt::Key_Right, Qt::Key_Right, Qt::Key_Space},
             "selectedKey", QStringLiteral("F2")},
            {"return selects like a click", SelectedTab::remap, "keyboard", {Qt::Key_Right, Qt::Key_Return},
             "selectedKey", QStringLiteral("F1")},
            {"down from F2 reaches the nearest key below", SelectedTab::remap, "keyboard",
             {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Space}, "selectedKey", QStringLiteral("3")},
            {"left at the edge stays", SelectedTab::remap, "keyboard", {Qt::Key_Left, Qt::Key_Left, Qt::Key_Space},
             "selectedKey", QStringLiteral("escape")},
            // A palette key tapped by Space goes to the selected key (F1, selected first), as a tap
            // does, and the selection walks on to F2. The symbols palette begins "[", "]".
            {"space taps a palette key", SelectedTab::remap, "palette", {Qt::Key_Right, Qt::Key_Space}, "f1Sends",
             QStringLiteral("]")},
            {"the tap walks the selection on", SelectedTab::remap, "palette", {Qt::Key_Space}, "selectedKey",
             QStringLiteral("F2")},
            {"combo list down selects the next", SelectedTab::combo, "combos", {Qt::Key_Down}, "selectedCombo",
             QStringLiteral("1")},
            {"combo list end, home", SelectedTab::combo, "combos", {Qt::Key_End, Qt::Key_Home}, "selectedCombo",
             QStringLiteral("0")},
            {"combo list page down", SelectedTab::combo, "combos", {Qt::Key_PageDown}, "selectedCombo",
             QStringLiteral("2")},
            {"combo list delete", SelectedTab::combo, "combos", {Qt::Key_Down, Qt::Key_Delete}, "combos",
             QStringLiteral("0 2")},
            {"macro list down selects the next", SelectedTab::macro, "macros", {Qt::Key_Down}, "selectedMacro",
             QStringLiteral("m1")},
            {"macro list end", SelectedTab::macro, "macros", {Qt::Key_End}, "selectedMacro", QStringLiteral("m2")},
            {"macro list delete", SelectedTab::macro, "macros", {Qt::Key_Down, Qt::Key_Delete}, "macros",
             QStringLiteral("m0 m2")},
        };
        for (const Sequence& row : table) {
            f.reset();
            f = std::make_unique<AppFixture>();
            f->views = HostedViews::standard();
            config = AppFixture::templateConfiguration(row.tab);
            // Three combos of 1, 2 and 3 keys (shown sorted: 3, 2, 1) and three macros.
            const auto keys = config->keymap()->enabledKeysWithoutSpacers();
            ComboArray::Combos combos;
            for (std::size_t n = 3; n >= 1; --n) {
                auto combo = std::make_shared<Combo>(std::make_shared<ToDetail>());
                std::vector<CustomUUID> ids;
                for (std::size_t k = 0; k < n; ++k) ids.push_back(CustomUUID{keys[k + 20]->id()});
                combo->setSimultaneouses(std::move(ids));
                combos.push_back(combo);
            }
            config->currentComboArrayBinding().set(combos);
            MacroCollection::Macros macros;
            for (int m = 0; m < 3; ++m)
                macros.push_back(std::make_shared<Macro>("m" + std::to_string(m), std::nullopt,
                                                         ToDetail_macroCollection::make({})));
            config->macroCollection()->setCollection(macros);
            config->selections()->setCombo(combos[0]);
            config->selections()->setMacro(macros[0]);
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
            else if (from == "palette") {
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
                for (const auto& macro : edited->macroCollection()->collection()) left << QString::fromStdString(macro->name());
                reached = left.join(QLatin1Char(' '));
            }
            QVERIFY2(reached == row.expected,
                     qPrintable(QStringLiteral("%1: reached %2, expected %3").arg(QLatin1String(row.name), reached, row.expected)));
        }
    }

    // A click on a drawn key focuses the keyboard without a ring on another key; the first arrow
    // key then rings the clicked key, and the next one moves on from it.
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
        QCOMPARE(one->text(QAccessible::Description), QStringLiteral("recording"));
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
        QStringList items;
        QTimer::singleShot(50, this, [&items] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions()) items << action->text();
                menu->close();
            }
        });
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, canvas->rect().center(),
                                  canvas->mapToGlobal(canvas->rect().center()));
        QApplication::sendEvent(canvas, &menuKey);
        QVERIFY(menuKey.isAccepted());
        QVERIFY2(!items.isEmpty() && items.front().startsWith(QStringLiteral("Reset custom of current Base")),
                 qPrintable(items.join(QStringLiteral(" | "))));
    }

    // Views made after the tab was chosen (another palette, the inspector's rows) take their place
    // on screen in the Tab order: the pickers left to right, then the palette, then the inspector.
    void tabOrderFollowsTheScreen_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("run");
        QTest::newRow("remap, another palette")
            << int(SelectedTab::remap)
            << QStringList{"display custom type", "To Customize tab", "Keyboard with 110 keys", "inspector"};
        QTest::newRow("deviceEdit, another palette and back")
            << int(SelectedTab::deviceEdit)
            << QStringList{"From Customize Key", "Keyboard Type", "Keyboard Size", "Keyboard with 77 keys", "inspector"};
        QTest::newRow("macro, a macro selected")
            << int(SelectedTab::macro) << QStringList{"To Customize tab", "Keyboard with 110 keys", "inspector"};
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
                if (names.isEmpty() || names.back() != QStringLiteral("inspector")) names << QStringLiteral("inspector");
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
