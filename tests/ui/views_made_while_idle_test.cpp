// Views the window makes while it is idle, for a tab not shown yet (the drawn keyboard, the
// inspectors, the deviceEdit tab's add strips, the palettes the deviceEdit and macro tabs show
// first): once their tab comes they are laid out, ordered and working as views made for it on
// the spot, and until then they take no click and no Tab stop. A click that comes before the
// idle work ran finds the tab as well.

#include <QtTest>

#include <QAccessible>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "EditorWindow.h"
#include "UserPointer.h"
#include "app/ContentView.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/WithModifier.h"
#include "platform/KeytopText.h"
#include "runtime/WorkAhead.h"
#include "views/canvas/KeyboardFocus.h"
#include "views/canvas/KeyboardKeyView.h"
#include "views/canvas/RowsAddButtonView.h"
#include "views/palettes/CustomizeKeyAndMacroKeyView.h"
#include "views/widgets/HoverButtons.h"

using namespace kq;
using namespace kq::test;

namespace {

AllDeviceView* canvasOf(QWidget& window) { return window.findChild<AllDeviceView*>(); }

// Every add strip the window shows: its plate, block and place in the window.
QStringList shownStrips(QWidget& window) {
    QStringList out;
    AllDeviceView* canvas = canvasOf(window);
    for (Devices device : kAllDevices) {
        DeviceView* plate = canvas ? canvas->deviceView(device) : nullptr;
        if (!plate) continue;
        // The plate itself, where it is on show: below a condition strip made ahead or on the spot.
        if (plate->isVisible()) {
            const QPoint at = plate->mapTo(&window, QPoint(0, 0));
            out << QStringLiteral("plate %1 at %2,%3").arg(int(device)).arg(at.x()).arg(at.y());
        }
        for (Block block : kAllBlocks) {
            RowsAddButtonView* adds = plate->addButtons(block);
            if (!adds || !adds->isVisible()) continue;
            for (std::size_t i = 0; i < adds->strips().size(); ++i) {
                const QWidget* button = adds->button(i);
                const QRect r(button->mapTo(&window, QPoint(0, 0)), button->size());
                out << QStringLiteral("%1/%2/%3 at %4,%5 %6x%7%8")
                           .arg(int(device))
                           .arg(int(block))
                           .arg(i)
                           .arg(r.x())
                           .arg(r.y())
                           .arg(r.width())
                           .arg(r.height())
                           .arg(button->isVisible() ? "" : " hidden");
            }
        }
    }
    return out;
}

// The window's Tab stops once round from the editor's tab picker, each by its name.
QStringList tabStops(EditorWindow& w, std::vector<QWidget*>* widgets = nullptr) {
    QStringList names;
    QWidget* start = w.editor().tabPicker();
    start->setFocus(Qt::TabFocusReason);
    w.settle();
    QWidget* at = QApplication::focusWidget();
    for (int i = 0; i < 80 && at; ++i) {
        if (widgets) widgets->push_back(at);
        names << (at->accessibleName().isEmpty() ? QString::fromLatin1(at->metaObject()->className())
                                                 : at->accessibleName());
        QTest::keyClick(at, Qt::Key_Tab);
        AppFixture::settle();
        at = QApplication::focusWidget();
        if (at == start) break;
    }
    return names;
}

// The hidden palettes the panel keeps, by name.
QStringList keptPalettes(EditorWindow& w) {
    QStringList names;
    auto* panel = w.window().findChild<CustomizeKeyAndMacroKeyView*>();
    for (QWidget* palette : panel->paletteArea()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (palette != panel->palette() && !palette->objectName().isEmpty()) names << palette->objectName();
    return names;
}

// The class of a tab's inspector.
const char* inspectorClass(SelectedTab tab) {
    switch (tab) {
    case SelectedTab::macro: return "kq::SidebarView_Macro";
    case SelectedTab::deviceEdit: return "kq::SidebarView_Build";
    case SelectedTab::remap: return "kq::SidebarView_Remap";
    case SelectedTab::combo: return "kq::SidebarView_Combo";
    }
    return "";
}

std::size_t firstRowKeys(EditorWindow& w) {
    return w.config().keymap()->main()->mainRows()->orderedKeys(RowIndex::row1).size();
}

// Calls back once, when a plate of the drawn keyboard is first painted (before its own paint code).
class FirstPlatePaint : public QObject {
public:
    explicit FirstPlatePaint(std::function<void()> then) : then_(std::move(then)) { qApp->installEventFilter(this); }
    bool eventFilter(QObject* object, QEvent* event) override {
        if (then_ && event->type() == QEvent::Paint && qobject_cast<DeviceView*>(object))
            std::exchange(then_, nullptr)();
        return false;
    }

private:
    std::function<void()> then_;
};

// Calls back on every paint of a widget, before its own paint code.
class PaintSpy : public QObject {
public:
    PaintSpy(QWidget* widget, std::function<void()> onPaint) : onPaint_(std::move(onPaint)) {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) onPaint_();
        return false;
    }

private:
    std::function<void()> onPaint_;
};

} // namespace

class ViewsMadeWhileIdleTest : public QObject {
    Q_OBJECT

private slots:
    // The tab met after an idle pause in another tab shows what it shows when the window opens
    // in it: the same strips in the same places, the same palette, the same Tab order. The macro
    // tab, which shows no keyboard, has the keyboard made ahead, hidden: it takes no Tab stop there.
    void tabAfterIdleAsMadeOnTheSpot_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QSize>("size");
        const QSize large(1440, 900);
        // At the smallest window the condition strip beside the inspector takes two lines.
        const QSize small(1024, 700);
        QTest::newRow("remap to deviceEdit") << int(SelectedTab::remap) << int(SelectedTab::deviceEdit) << large;
        QTest::newRow("remap to macro") << int(SelectedTab::remap) << int(SelectedTab::macro) << large;
        QTest::newRow("macro to deviceEdit") << int(SelectedTab::macro) << int(SelectedTab::deviceEdit) << large;
        QTest::newRow("macro to remap") << int(SelectedTab::macro) << int(SelectedTab::remap) << large;
        QTest::newRow("macro to combo") << int(SelectedTab::macro) << int(SelectedTab::combo) << large;
        QTest::newRow("remap to deviceEdit, small") << int(SelectedTab::remap) << int(SelectedTab::deviceEdit) << small;
        QTest::newRow("macro to deviceEdit, small") << int(SelectedTab::macro) << int(SelectedTab::deviceEdit) << small;
        QTest::newRow("macro to remap, small") << int(SelectedTab::macro) << int(SelectedTab::remap) << small;
        QTest::newRow("macro to combo, small") << int(SelectedTab::macro) << int(SelectedTab::combo) << small;
    }
    void tabAfterIdleAsMadeOnTheSpot() {
        QFETCH(int, from);
        QFETCH(int, tab);
        QFETCH(QSize, size);
        const auto start = static_cast<SelectedTab>(from);
        const auto target = static_cast<SelectedTab>(tab);
        QStringList strips, stops, startStops;
        QString palette;
        {
            EditorWindow spot(target, size);
            strips = shownStrips(spot.window());
            palette = spot.window().findChild<CustomizeKeyAndMacroKeyView*>()->paletteName();
            stops = tabStops(spot);
        }
        {
            EditorWindow spot(start, size);
            startStops = tabStops(spot);
        }
        QVERIFY(!palette.isEmpty());
        QCOMPARE(strips.isEmpty(), target == SelectedTab::macro);

        EditorWindow w(start, size);
        finishWorkAhead();
        w.settle();
        // Made ahead indeed, and hidden: the tab's first showing takes them.
        if (target != SelectedTab::remap && target != SelectedTab::combo) QVERIFY(keptPalettes(w).contains(palette));
        QVERIFY(canvasOf(w.window()));
        RowsAddButtonView* adds = canvasOf(w.window())->deviceView(Devices::main)->addButtons(Block::main);
        QVERIFY(adds && !adds->isVisible());
        QCOMPARE(tabStops(w), startStops);
        const char* inspector = inspectorClass(target);
        const auto made = w.window().findChildren<QWidget*>();
        QVERIFY(
            std::ranges::any_of(made, [&](QWidget* view) { return view->inherits(inspector) && !view->isVisible(); }));

        w.chooseTab(target);
        QCOMPARE(w.view().tab(), target);
        QCOMPARE(shownStrips(w.window()), strips);
        QCOMPARE(w.window().findChild<CustomizeKeyAndMacroKeyView*>()->paletteName(), palette);
        QCOMPARE(tabStops(w), stops);
    }

    // A view made ahead is styled and laid out, off the screen, at the size its tab shows it at:
    // its first showing neither polishes it nor lays it out anew (the macro editor, which takes
    // the keyboard's place, the combo list, beside the keyboard, and each other tab's inspector).
    void madeAheadAtTheSizeShown() {
        // The user pauses once the window is as it stays, its inspector open, however long a slow
        // machine takes to open it.
        const ManualWorkAheadClock noPauseYet;
        EditorWindow w(SelectedTab::remap);
        finishWorkAhead();
        w.settle();
        const auto hiddenOf = [&](const char* className) -> QWidget* {
            for (QWidget* view : w.window().findChildren<QWidget*>())
                if (view->inherits(className) && !view->isVisible()) return view;
            return nullptr;
        };
        struct Made {
            SelectedTab tab;
            QPointer<QWidget> view;
            QSize size;
        };
        std::vector<Made> made;
        for (SelectedTab tab : {SelectedTab::macro, SelectedTab::deviceEdit, SelectedTab::combo}) {
            QWidget* inspector = hiddenOf(inspectorClass(tab));
            QVERIFY2(inspector, inspectorClass(tab));
            made.push_back({tab, inspector, inspector->size()});
        }
        QWidget* macros = hiddenOf("kq::MacroView");
        QVERIFY(macros);
        made.push_back({SelectedTab::macro, macros, macros->size()});
        QWidget* combos = hiddenOf("kq::ComboListView");
        QVERIFY(combos);
        made.push_back({SelectedTab::combo, combos, combos->size()});
        for (const Made& m : made) {
            QVERIFY2(m.view->testAttribute(Qt::WA_WState_Polished), m.view->metaObject()->className());
            w.chooseTab(m.tab);
            QVERIFY(m.view && m.view->isVisible());
            QCOMPARE(m.view->size(), m.size);
        }
    }

    // The strips made ahead take the user's clicks and keys on the deviceEdit tab.
    void stripsMadeAheadTakeClicksAndKeys() {
        EditorWindow w(SelectedTab::remap);
        finishWorkAhead();
        w.settle();
        w.chooseTab(SelectedTab::deviceEdit);
        RowsAddButtonView* adds = canvasOf(w.window())->deviceView(Devices::main)->addButtons(Block::main);
        QVERIFY(adds && adds->isVisible());
        QCOMPARE(adds->strips()[0].row, RowIndex::row1);
        const std::size_t before = firstRowKeys(w);

        // The ring goes from the first key onto the strip behind it; Space adds a key there.
        AllDeviceView* canvas = canvasOf(w.window());
        canvas->setFocus(Qt::TabFocusReason);
        w.settle();
        QTest::keyClick(canvas, Qt::Key_Right);
        w.settle();
        const QWidget* ringed = canvas->findChild<KeyboardFocus*>()->focusedTarget();
        QVERIFY(ringed && ringed->parentWidget() == adds && ringed->isVisible());
        QTest::keyClick(canvas, Qt::Key_Space);
        w.settle();
        QCOMPARE(firstRowKeys(w), before + 1);

        w.click(screenPoint(adds->button(0)));
        QCOMPARE(firstRowKeys(w), before + 2);
    }

    // Until their tab comes, the views made ahead take no click and are no Tab stop, also after
    // the drawn keyboard was hidden and shown again (the macro tab has none).
    void hiddenUntilTheirTab() {
        EditorWindow w(SelectedTab::remap);
        finishWorkAhead();
        w.settle();
        w.chooseTab(SelectedTab::macro);
        w.chooseTab(SelectedTab::remap);
        QCOMPARE(w.view().tab(), SelectedTab::remap);
        RowsAddButtonView* adds = canvasOf(w.window())->deviceView(Devices::main)->addButtons(Block::main);
        QVERIFY(adds && !adds->isVisible());
        std::vector<QWidget*> stops;
        tabStops(w, &stops);
        QVERIFY(stops.size() > 3);
        for (QWidget* stop : stops) QVERIFY2(stop->isVisible(), stop->metaObject()->className());

        // A click where a strip between two keys would be adds nothing.
        const std::size_t before = firstRowKeys(w);
        std::size_t between = 0;
        while (between < adds->strips().size() &&
               (adds->strips()[between].row != RowIndex::row1 || adds->strips()[between].position < 1))
            ++between;
        QVERIFY(between < adds->strips().size());
        const AddStrip strip = adds->strips()[between];
        const QRectF place(strip.rect.x + adds->originOffset(), strip.rect.y, strip.rect.width, strip.rect.height);
        w.click(adds->mapToGlobal(place.center().toPoint()));
        QCOMPARE(firstRowKeys(w), before);
        QCOMPARE(w.view().tab(), SelectedTab::remap);
    }

    // Leaving the deviceEdit tab, the strips go once the window has painted the next tab (hiding
    // some hundred buttons would hold that frame back); meanwhile the pointer there reaches the
    // key beneath, not a strip.
    void stripsLeaveWithTheirTab() {
        EditorWindow w(SelectedTab::deviceEdit);
        finishWorkAhead();
        w.settle();
        RowsAddButtonView* adds = canvasOf(w.window())->deviceView(Devices::main)->addButtons(Block::main);
        QVERIFY(adds && adds->isVisible());
        std::size_t between = 0;
        while (between < adds->strips().size() &&
               (adds->strips()[between].row != RowIndex::row1 || adds->strips()[between].position < 1))
            ++between;
        QVERIFY(between < adds->strips().size());
        const QPoint strip = screenPoint(adds->button(between));
        QCOMPARE(QApplication::widgetAt(strip), adds->button(between));

        // The tab change as a click makes it, and the views' handling of it (queued calls), but
        // not the window's paint nor what waits behind it: a click on the screen would run those.
        w.view().setTab(SelectedTab::remap);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QVERIFY(adds->isVisible());
        QWidget* under = QApplication::widgetAt(strip);
        QVERIFY2(qobject_cast<KeyboardKeyView*>(under), under ? under->metaObject()->className() : "nothing");

        w.settle();
        QVERIFY(!adds->isVisible());
        // Back in their tab, they take the pointer again.
        w.chooseTab(SelectedTab::deviceEdit);
        QVERIFY(adds->isVisible());
        QCOMPARE(QApplication::widgetAt(strip), adds->button(between));
    }

    // Leaving the deviceEdit tab for one without the keyboard (macro), the strips and the plates'
    // corner buttons go with the keyboard: the next tab that shows it shows none of them, not even
    // for a frame, and in the deviceEdit tab they are back.
    void stripsLeaveWithTheKeyboard() {
        EditorWindow w(SelectedTab::deviceEdit);
        finishWorkAhead();
        w.settle();
        DeviceView* plate = canvasOf(w.window())->deviceView(Devices::main);
        RowsAddButtonView* adds = plate->addButtons(Block::main);
        QVERIFY(adds && adds->isVisible());
        w.chooseTab(SelectedTab::macro);
        w.settle();
        // Every widget shown from here on that belongs to the deviceEdit tab's controls.
        struct Shows : QObject {
            QStringList shown;
            bool eventFilter(QObject* object, QEvent* event) override {
                if (event->type() == QEvent::Show)
                    for (QObject* up = object; up; up = up->parent())
                        if (qobject_cast<RowsAddButtonView*>(up) || qobject_cast<OnHoverButtonView*>(up)) {
                            shown << QString::fromLatin1(object->metaObject()->className());
                            break;
                        }
                return false;
            }
        } shows;
        qApp->installEventFilter(&shows);
        w.chooseTab(SelectedTab::remap);
        w.settle();
        qApp->removeEventFilter(&shows);
        QCOMPARE(w.view().tab(), SelectedTab::remap);
        QVERIFY(plate->isVisible());
        QVERIFY2(shows.shown.isEmpty(),
                 qPrintable(QStringLiteral("%1 shown: ").arg(shows.shown.size()) + shows.shown.mid(0, 5).join(u' ')));
        QVERIFY(!adds->isVisible());

        w.chooseTab(SelectedTab::deviceEdit);
        w.settle();
        QVERIFY(adds->isVisible());
        QVERIFY(!shownStrips(w.window()).filter(QStringLiteral(" at ")).isEmpty());
        QList<OnHoverButtonView*> corners = plate->findChildren<OnHoverButtonView*>();
        QVERIFY(std::ranges::any_of(corners, [](const OnHoverButtonView* button) {
            return button->isVisible() && button->accessibleName() == QStringLiteral("Device Settings");
        }));
    }

    // The deviceEdit tab chosen at once after the configuration opened, in the event loop's first
    // turn after the keyboard's first paint, before the idle work that paint asked for: its strips
    // are made once the window has painted the tab (which shows none of them) and show then, and
    // the idle work that follows makes no second set and hides none.
    void tabChosenBeforeTheIdleWork() {
        Animations::Disabled still;
        AppFixture f;
        f.views = HostedViews::standard();
        const Uuid id = f.seedConfigurations({AppFixture::templateConfiguration(SelectedTab::remap)}).front();
        f.start();
        QWidget& window = f.app->window();
        window.move(0, 0);
        window.resize(1440, 900);
        f.settle();
        bool clicked = false, builtBefore = true;
        // Whether the add strips were there when the window first painted the deviceEdit tab.
        std::optional<bool> stripsAtTheTabsPaint;
        ConfigurationView* editor = f.content().editor();
        PaintSpy tabPainted(editor, [&] {
            if (!stripsAtTheTabsPaint && editor->tabPicker()->currentTag() == int(SelectedTab::deviceEdit))
                stripsAtTheTabsPaint = canvasOf(window)->deviceView(Devices::main)->addButtons(Block::main) != nullptr;
        });
        FirstPlatePaint paint([&] {
            // Queued ahead of what the paint queues.
            QTimer::singleShot(0, [&] {
                builtBefore = canvasOf(window)->deviceView(Devices::main)->addButtons(Block::main) != nullptr;
                SegmentedControl* picker = f.content().editor()->tabPicker();
                for (int i = 0; i < picker->count(); ++i)
                    if (picker->tag(i) == int(SelectedTab::deviceEdit))
                        pointerClick(screenPoint(picker, picker->segmentRect(i)));
                clicked = true;
            });
        });
        f.clickRow(id);
        QTRY_VERIFY(clicked);
        QVERIFY(!builtBefore);
        f.settle();
        QCOMPARE(stripsAtTheTabsPaint, std::optional<bool>(false));
        QCOMPARE(f.app->viewModel().configuration()->selections()->tab(), SelectedTab::deviceEdit);
        const QStringList strips = shownStrips(window);
        QVERIFY(!strips.isEmpty());
        finishWorkAhead();
        f.settle();
        QCOMPARE(shownStrips(window), strips);
        DeviceView* plate = canvasOf(window)->deviceView(Devices::main);
        QCOMPARE(plate->findChildren<RowsAddButtonView*>(Qt::FindDirectChildrenOnly).size(),
                 qsizetype(std::ranges::count_if(kAllBlocks, [&](Block block) { return plate->addButtons(block); })));
        const auto& rows = *f.app->viewModel().configuration()->keymap()->main()->mainRows();
        const std::size_t before = rows.orderedKeys(RowIndex::row1).size();
        pointerClick(screenPoint(plate->addButtons(Block::main)->button(0)));
        f.settle();
        QCOMPARE(rows.orderedKeys(RowIndex::row1).size(), before + 1);
    }

    // What Qt does for a widget the first time the window shows or draws it is done in the pause
    // too, not in the next tab's first frame: no widget of the window still waits for the move and
    // resize events Qt keeps for one placed while hidden (before the first picture a slide takes,
    // Qt sends every one the window holds, other tabs' hidden views included), and showing the
    // drawn keyboard makes none of its accessible interfaces (Qt makes one for every widget it
    // shows the first time, for screen readers, whether one listens or not).
    void aPauseLeavesTheNextTabNothingToReady() {
        using namespace std::chrono_literals;
        ManualWorkAheadClock clock;
        EditorWindow w(SelectedTab::macro);
        // A long pause: each quiet moment runs the next piece of the work ahead, and the event loop
        // what the piece queued.
        for (int i = 0; i < 200; ++i) {
            clock.advance(250ms);
            QCoreApplication::sendPostedEvents();
        }
        w.settle();
        QStringList waiting;
        for (const QWidget* widget : w.window().findChildren<QWidget*>())
            if (widget->testAttribute(Qt::WA_PendingMoveEvent) || widget->testAttribute(Qt::WA_PendingResizeEvent))
                waiting << QString::fromLatin1(widget->metaObject()->className());
        QVERIFY2(waiting.isEmpty(),
                 qPrintable(QStringLiteral("%1 widgets wait: ").arg(waiting.size()) + waiting.join(u' ')));

        // The drawn keyboard, hidden in the macro tab, as the pause left it.
        AllDeviceView* keyboard = canvasOf(w.window());
        QVERIFY(keyboard && !keyboard->isVisible());
        // Marked rather than remembered by address: a widget the tab change makes may take the
        // address of one it deletes.
        static int made = 0;
        made = 0;
        static constexpr char kMadeAhead[] = "madeAhead";
        keyboard->setProperty(kMadeAhead, true);
        for (QWidget* widget : keyboard->findChildren<QWidget*>()) widget->setProperty(kMadeAhead, true);
        const QAccessible::InterfaceFactory count = [](const QString&, QObject* object) -> QAccessibleInterface* {
            if (object && object->property(kMadeAhead).toBool()) ++made;
            return nullptr;
        };
        QAccessible::installFactory(count);
        w.chooseTab(SelectedTab::deviceEdit);
        QAccessible::removeFactory(count);
        QCOMPARE(w.view().tab(), SelectedTab::deviceEdit);
        QVERIFY(keyboard->isVisible());
        QCOMPARE(made, 0);
    }

    // The idle work waits until the user has left the window alone a moment: right after a
    // configuration opens nothing of it has run, a click meanwhile puts it off, and a pause lets
    // it run.
    void idleWorkWaitsForAQuietMoment() {
        Animations::Disabled still;
        AppFixture f;
        f.views = HostedViews::standard();
        const auto ids = f.seedConfigurations({AppFixture::templateConfiguration(SelectedTab::remap),
                                               AppFixture::templateConfiguration(SelectedTab::remap)});
        f.start();
        QWidget& window = f.app->window();
        window.move(0, 0);
        window.resize(1440, 900);
        f.clickRow(ids[0]);
        finishWorkAhead();
        using namespace std::chrono_literals;
        // The quiet time goes by the test's clock alone, so a slow machine neither hurries the work
        // nor hides a click that fails to put it off.
        ManualWorkAheadClock clock;
        f.clickRow(ids[1]);
        const auto made = [&] {
            return canvasOf(window)->deviceView(Devices::main)->addButtons(Block::main) != nullptr;
        };
        f.settle();
        QVERIFY(!made());
        clock.advance(180ms);
        QVERIFY(!made());
        // A click on a key of the keyboard puts the work off again: a quiet moment after the open,
        // but not after the click, leaves it waiting.
        KeyboardKeyView* key = nullptr;
        for (auto* cell : canvasOf(window)->findChildren<KeyboardKeyView*>())
            if (cell->isVisible()) key = cell;
        QVERIFY(key);
        pointerClick(screenPoint(key, key->keytopRect()));
        f.settle();
        clock.advance(120ms);
        QVERIFY(!made());
        clock.advance(130ms);
        QTRY_VERIFY(made());
        QVERIFY(!canvasOf(window)->deviceView(Devices::main)->addButtons(Block::main)->isVisible());
    }

    // While the window is idle, the plates draw off the screen the keycaps in sight as the other
    // tabs show them: after a pause, another tab's first frame finds every label of its keyboard
    // fitted and laid out. Chosen before the pause, the tab lays them out as it paints. Every key
    // is remapped, on the layer shown and another, so each tab labels it differently; each row
    // draws keys of sizes of its own, which nothing drawn before has laid out.
    void otherTabsFindTheirKeycapsDrawnAhead_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("tab");
        QTest::addColumn<double>("keySize");
        QTest::newRow("remap to deviceEdit") << int(SelectedTab::remap) << int(SelectedTab::deviceEdit) << 57.0;
        QTest::newRow("combo to remap") << int(SelectedTab::combo) << int(SelectedTab::remap) << 61.0;
        QTest::newRow("deviceEdit to remap") << int(SelectedTab::deviceEdit) << int(SelectedTab::remap) << 69.0;
    }
    void otherTabsFindTheirKeycapsDrawnAhead() {
        QFETCH(int, from);
        QFETCH(int, tab);
        QFETCH(double, keySize);
        const auto target = static_cast<SelectedTab>(tab);
        using namespace std::chrono_literals;
        // Labels laid out while `target` first shows, in a window opened on `from` at `size`.
        const auto laidOutByTheTab = [&](double size, bool pause) {
            ManualWorkAheadClock clock;
            auto shown = AppFixture::templateConfiguration(static_cast<SelectedTab>(from));
            shown->setDisplayKeySize(size);
            const Selections& at = *shown->selections();
            const OutputAndDisplay zed(ToKeycode::LetterKeys::z, "Zed", false, Layer::layer0);
            const OutputAndDisplay y(ToKeycode::LetterKeys::y, "Y", false, Layer::layer0);
            for (const auto& key : shown->keymap()->enabledKeysWithoutSpacers()) {
                key->toDetail(at.condition(), at.layer())->applyTap(zed, WithModifier{});
                key->toDetail(at.condition(), Layer::layer1)->applyTap(y, WithModifier{});
            }
            EditorWindow w(shown);
            // A long pause: each quiet moment runs the next piece of the work ahead.
            if (pause)
                for (int i = 0; i < 200; ++i) clock.advance(250ms);
            const int before = KeytopText::labelsLaidOutSoFar();
            w.chooseTab(target);
            if (w.view().tab() != target) return -1;
            return KeytopText::labelsLaidOutSoFar() - before;
        };
        QVERIFY(laidOutByTheTab(keySize + 1, false) > 0);
        QCOMPARE(laidOutByTheTab(keySize, true), 0);
    }
};

QTEST_MAIN(ViewsMadeWhileIdleTest)
#include "views_made_while_idle_test.moc"
