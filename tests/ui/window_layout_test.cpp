// The editor at the window sizes people use: every tab at 1,024×700 up to 1,920×1,080 with the
// inspector shown, in the states that make its views largest (a tap/hold key with multi-tap steps,
// custom JSON, a combo with its options open, a long macro, a full-size JIS keyboard). Every shown
// widget lies inside its parent unless the parent scrolls, nothing is squeezed below its least
// size, and the window never asks for more than 1,024×700. Each case is saved as a picture in the
// build folder's window_layout/ for a person to look at.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QToolTip>
#include <QWidgetItem>
#include <QtTest>

#include <functional>

#include "../core/export/DocumentFixture.h"
#include "AppFixture.h"
#include "app/ConfigurationView.h"
#include "app/SidebarColumn.h"
#include "model/actions/Combo.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/Macro.h"
#include "model/actions/MultiTapHoldCollection.h"
#include "model/actions/ToDetail_multi.h"
#include "model/document/ConditionDetail.h"
#include "runtime/Animations.h"
#include "views/widgets/SegmentedControl.h"
#include "views/canvas/AllDeviceView.h"
#include "views/canvas/DeviceView.h"
#include "views/canvas/RowsView.h"
#include "views/canvas/SelectConditionAndLayerView.h"
#include "views/macros/MacroView.h"
#include "views/macros/SelectedMacro_ToDetail_macrosView.h"
#include "views/palettes/CustomizeKeyAndMacroKeyView.h"
#include "views/palettes/PaletteSurface.h"
#include "views/palettes/SourceKeyboardView.h"
#include "views/sidebar/SidebarView_Combo.h"
#include "views/sidebar/SidebarView_Remap.h"
#include "views/widgets/DisclosureGroup.h"
#include "views/widgets/SwitchButton.h"

using namespace kq;
using namespace kq::test;
using TK = ToKeycode;

namespace {

constexpr QSize kSmallest(1024, 700);
// The window on a screen of the smallest size, less the frame openbox draws around it (a title bar
// of 20, borders of 1 and 5 below): the window lets itself be made this small there.
constexpr QSize kSmallestScreen(1022, 675);

QString pathOf(const QWidget* widget, const QWidget* root) {
    QStringList names;
    for (const QWidget* w = widget; w && w != root; w = w->parentWidget())
        names.prepend(w->objectName().isEmpty()
                          ? QString::fromLatin1(w->metaObject()->className())
                          : QStringLiteral("%1#%2").arg(w->metaObject()->className(), w->objectName()));
    return names.join(QLatin1Char('/'));
}

// Whether `widget` is the content or the viewport of a scroll area: it may be larger than the
// place it is shown in.
bool scrolls(const QWidget* widget) {
    const QWidget* parent = widget->parentWidget();
    if (!parent) return false;
    if (auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
        area && area->viewport() == parent)
        return true;
    return false;
}

// Parts drawn by Qt's own composite widgets, which place them themselves.
bool internal(const QWidget* widget) {
    for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<const QScrollBar*>(w)) return true;
    return qobject_cast<const QScrollBar*>(widget) != nullptr && !widget->isVisible();
}

// Every shown widget of `window` that sticks out of its parent (unless the parent scrolls it) or
// that its layout squeezed below its least size.
QStringList faults(QWidget* window) {
    QStringList found;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // Not inside a hidden view either: a view kept hidden for its tab and drawn ahead leaves its
        // parts marked visible, at the places they had then.
        if (!widget->isVisible() || !widget->isVisibleTo(window) || widget->isWindow() || internal(widget)) continue;
        QWidget* parent = widget->parentWidget();
        const QRect box = widget->geometry();
        if (!scrolls(widget) &&
            (box.left() < 0 || box.top() < 0 || box.right() >= parent->width() || box.bottom() >= parent->height()) &&
            !box.isEmpty())
            found << QStringLiteral("%1 at %2,%3 %4×%5 outside %6×%7")
                         .arg(pathOf(widget, window))
                         .arg(box.x())
                         .arg(box.y())
                         .arg(box.width())
                         .arg(box.height())
                         .arg(parent->width())
                         .arg(parent->height());
        // A scroll area that never scrolls sideways cuts off whatever is wider than it.
        if (auto* area = qobject_cast<QScrollArea*>(widget);
            area && area->widget() && area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
            area->widget()->width() > area->viewport()->width())
            found << QStringLiteral("%1 holds %2 wide content in %3")
                         .arg(pathOf(widget, window))
                         .arg(area->widget()->width())
                         .arg(area->viewport()->width());
        if (parent->layout() && parent->layout()->indexOf(widget) >= 0 && !scrolls(widget)) {
            const QSize least = QWidgetItem(widget).minimumSize();
            if (widget->width() < least.width() || widget->height() < least.height())
                found << QStringLiteral("%1 squeezed to %2×%3 below %4×%5")
                             .arg(pathOf(widget, window))
                             .arg(widget->width())
                             .arg(widget->height())
                             .arg(least.width())
                             .arg(least.height());
        }
    }
    return found;
}

// For finding out who asks for width: the shown widgets whose least width is over `width`.
[[maybe_unused]] void dumpWide(QWidget* window, int width) {
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->isWindow()) continue;
        const QSize least = QWidgetItem(widget).minimumSize();
        if (least.width() > width || least.height() > 560)
            qInfo().noquote() << pathOf(widget, window) << least << widget->size();
    }
}

// Whether `rect` of `widget` can be seen: inside every ancestor's rectangle up to the window.
bool inSight(const QWidget* widget, QRect rect) {
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (!QRect(QPoint(0, 0), w->size()).contains(rect)) return false;
        rect.translate(w->pos());
    }
    return true;
}

// The tooltip a person sees resting the pointer at `point` of `widget`; empty for none.
QString toolTipAt(QWidget* widget, QPoint point) {
    const auto ask = [&] {
        QHelpEvent help(QEvent::ToolTip, point, widget->mapToGlobal(point));
        QApplication::sendEvent(widget, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    const QString before = QToolTip::isVisible() ? QToolTip::text() : QString();
    QString shown = ask();
    if (!before.isEmpty() && shown == before) {
        // Maybe the last widget's, still fading: asked again once it is gone.
        QToolTip::hideText();
        (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000);
        shown = ask();
    }
    return shown;
}

// Every label of `window` shown cut short (a segment, a switch or button, a text) whose whole text
// is not its tooltip either.
QStringList cutLabels(QWidget* window) {
    QStringList found;
    const auto check = [&](QWidget* widget, const QString& text, bool cut, QPoint at, const QString& what) {
        if (!cut || text.isEmpty()) return;
        const QString tip = toolTipAt(widget, at);
        if (!tip.contains(text))
            found << QStringLiteral("%1: %2 \"%3\" cut short, tooltip \"%4\"")
                         .arg(pathOf(widget, window), what, text, tip);
    };
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->isWindow() || internal(widget)) continue;
        if (!inSight(widget, widget->rect())) continue; // scrolled out, or clipped by a scrolling parent
        if (auto* segments = qobject_cast<SegmentedControl*>(widget)) {
            for (int i = 0; i < segments->count(); ++i)
                check(widget, segments->label(i), segments->isElided(i), segments->segmentRect(i).center(),
                      QStringLiteral("segment"));
        } else if (auto* toggle = qobject_cast<SwitchButton*>(widget)) {
            check(widget, toggle->text(), toggle->isElided(), widget->rect().center(), QStringLiteral("switch"));
        } else if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
            auto* button = static_cast<QAbstractButton*>(widget);
            check(widget, button->text(), widget->width() < widget->sizeHint().width(), widget->rect().center(),
                  QStringLiteral("check box"));
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            // A button may be wider than its text asks; its text is cut only where it is wider
            // than the button's inside.
            const int margin = qobject_cast<QPushButton*>(widget)
                                   ? widget->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, widget)
                                   : 2;
            const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            check(widget, button->text(),
                  button->fontMetrics().horizontalAdvance(button->text()) + icon + margin > button->width(),
                  widget->rect().center(), QStringLiteral("button"));
        } else if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty()) {
            const bool cut = label->wordWrap() ? label->height() < label->heightForWidth(label->width())
                                               : label->width() < label->sizeHint().width();
            check(widget, label->text(), cut, widget->rect().center(), QStringLiteral("label"));
        }
    }
    return found;
}

// The first row of the palette shown (the cells level with the first one), in its surface.
QRect firstPaletteRow(PaletteSurface* surface) {
    QRectF row;
    if (surface->cellCount() == 0) return {};
    const qreal top = surface->cellFrame(0).top();
    for (std::size_t i = 0; i < surface->cellCount(); ++i) {
        const QRectF frame = surface->cellFrame(i);
        if (qAbs(frame.top() - top) < 0.5) row |= frame;
    }
    return row.toAlignedRect();
}

// What makes the palette shown wider than the panel: a palette scroll area that scrolls (or
// would have to scroll) sideways, a key surface that sticks out of its viewport, or a key that
// sticks out of its surface.
QStringList paletteWidthFaults(CustomizeKeyAndMacroKeyView* panel) {
    QStringList found;
    QWidget* area = panel->paletteArea();
    QWidget* palette = panel->palette();
    if (!palette) return {QStringLiteral("no palette")};
    if (palette->width() > area->width())
        found << QStringLiteral("palette %1 wide in %2").arg(palette->width()).arg(area->width());
    QList<QAbstractScrollArea*> scrolls = palette->findChildren<QAbstractScrollArea*>();
    if (auto* own = qobject_cast<QAbstractScrollArea*>(palette)) scrolls << own;
    for (auto* scroll : scrolls) {
        if (!scroll->isVisible()) continue;
        if (scroll->horizontalScrollBar()->isVisible())
            found << QStringLiteral("%1 scrolls sideways").arg(pathOf(scroll, area));
        if (auto* holder = qobject_cast<QScrollArea*>(scroll);
            holder && holder->widget() && holder->widget()->width() > holder->viewport()->width())
            found << QStringLiteral("%1 holds %2 wide content in %3")
                         .arg(pathOf(scroll, area))
                         .arg(holder->widget()->width())
                         .arg(holder->viewport()->width());
    }
    QList<PaletteSurface*> surfaces = palette->findChildren<PaletteSurface*>();
    if (auto* own = qobject_cast<PaletteSurface*>(palette)) surfaces << own;
    for (PaletteSurface* surface : surfaces) {
        if (!surface->isVisible()) continue;
        const int left = surface->mapTo(area, QPoint(0, 0)).x();
        if (left < 0 || left + surface->width() > area->width())
            found << QStringLiteral("%1 at x %2, %3 wide in %4")
                         .arg(pathOf(surface, area))
                         .arg(left)
                         .arg(surface->width())
                         .arg(area->width());
        for (std::size_t i = 0; i < surface->cellCount(); ++i) {
            const QRectF frame = surface->cellFrame(i);
            if (frame.left() < -0.5 || frame.right() > surface->width() + 0.5) {
                found << QStringLiteral("%1: key %2 at x %3–%4 outside %5")
                             .arg(pathOf(surface, area))
                             .arg(i)
                             .arg(frame.left())
                             .arg(frame.right())
                             .arg(surface->width());
                break;
            }
        }
    }
    return found;
}

struct State {
    QString name;
    // Prepares the configuration shown (after it was chosen).
    std::function<void(Configuration&)> prepare;
    // Opens what the state opens in the views of a tab (after the tab was shown).
    std::function<void(QWidget& window)> open;
};

std::shared_ptr<KeyboardKey> firstLetter(Configuration& configuration) {
    return configuration.keymap()->main()->mainRows()->orderedKeys(RowIndex::row3).at(1);
}

void addMultiTapSteps(ToDetail& target, int count) {
    target.setIsMultiTapHoldEnabled(true);
    for (int i = 0; i < count; ++i) {
        auto step = std::make_shared<ToDetail_multi>();
        step->applyTap(
            CustomizeKey_to(TK(TK::LetterKeys(int(TK::LetterKeys::a) + i)), std::string(1, char('A' + i)), false));
        target.multiTapHoldCollection()->add(step);
    }
}

void expandSwitchedGroups(QWidget& window) {
    for (DisclosureGroup* group : window.findChildren<DisclosureGroup*>())
        if (group->headerSwitch() && group->headerSwitch()->isChecked()) group->setExpanded(true);
}

std::vector<State> states() {
    std::vector<State> list;
    list.push_back({QStringLiteral("plain"), [](Configuration&) {}, [](QWidget&) {}});
    list.push_back({QStringLiteral("tapHoldSteps"),
                    [](Configuration& configuration) {
                        auto key = firstLetter(configuration);
                        ToDetail& target = *key->toDetail(SpecificCondition::condition0, Layer::layer0);
                        setTap(target, TK(TK::LetterKeys::x));
                        setHold(target, TK(TK::ModifierKeys::left_command));
                        target.setIsTapHoldEnabled(true);
                        // Steps show their tap and hold keycaps side by side only with this type.
                        target.setTapHoldType(TapHoldType::duration);
                        addMultiTapSteps(target, 2);
                        configuration.selections()->setKeyboardKey(key);
                    },
                    expandSwitchedGroups});
    list.push_back(
        {QStringLiteral("customJSON_comboOptions_longMacro"),
         [](Configuration& configuration) {
             auto key = firstLetter(configuration);
             ToDetail& target = *key->toDetail(SpecificCondition::condition0, Layer::layer0);
             setTap(target, TK(TK::LetterKeys::x));
             target.setIsUserCustomJSONEnabled(true);
             target.setUserJSONEContent(
                 "[\n                {\n                    \"from\": {\n                        \"key_code\": "
                 "\"a\",\n                        \"modifiers\": {\"optional\": [\"any\"]}\n                    },\n"
                 "                    \"to\": [{\"key_code\": \"x\"}],\n                    \"type\": \"basic\"\n"
                 "                }\n            ]");
             configuration.selections()->setKeyboardKey(key);

             const auto row = configuration.keymap()->main()->mainRows()->orderedKeys(RowIndex::row3);
             auto combo = std::make_shared<Combo>(std::make_shared<ToDetail>());
             combo->setSimultaneouses(
                 {CustomUUID{row.at(1)->id()}, CustomUUID{row.at(2)->id()}, CustomUUID{row.at(3)->id()}});
             configuration.comboCollection()
                 ->comboArray(SpecificCondition::condition0, Layer::layer0)
                 ->setArray({combo});
             configuration.selections()->setCombo(combo);

             ToDetail_macroCollection::Steps steps;
             for (int i = 0; i < 100; ++i)
                 steps.push_back(std::make_shared<ToDetail_macro>(TK(TK::LetterKeys(int(TK::LetterKeys::b) + i % 20))));
             auto macro = std::make_shared<Macro>("Hundred steps", std::nullopt, ToDetail_macroCollection::make(steps));
             configuration.macroCollection()->setCollection({macro});
             configuration.selections()->setMacro(macro);
         },
         [](QWidget& window) {
             expandSwitchedGroups(window);
             if (auto* combo = window.findChild<SidebarView_Combo*>()) {
                 combo->keysGroup()->setExpanded(true);
                 combo->optionsGroup()->setExpanded(true);
             }
         }});
    list.push_back({QStringLiteral("condition1_macroPalette"),
                    [](Configuration& configuration) {
                        auto& slot =
                            *configuration.conditionDetailCollection()->conditionDetail(SpecificCondition::condition1);
                        slot.setIsEnabled(true);
                        configuration.selections()->setCondition(SpecificCondition::condition1);
                        configuration.selections()->setCustomOrMacroTab(CustomOrMacroTab::macro);
                    },
                    [](QWidget&) {}});
    return list;
}

const std::array<SelectedTab, 4> kTabs{SelectedTab::macro, SelectedTab::deviceEdit, SelectedTab::remap,
                                       SelectedTab::combo};

QString tabName(SelectedTab tab) {
    switch (tab) {
    case SelectedTab::macro: return QStringLiteral("macro");
    case SelectedTab::deviceEdit: return QStringLiteral("deviceEdit");
    case SelectedTab::remap: return QStringLiteral("remap");
    case SelectedTab::combo: return QStringLiteral("combo");
    }
    return {};
}

class Window {
public:
    Window() {
        f.views = HostedViews::standard();
        ids = f.seedConfigurations({AppFixture::templateConfiguration(SelectedTab::remap), fullSizeJIS()});
        f.start();
        f.content().setInspectorPresented(true);
    }

    static std::shared_ptr<Configuration> fullSizeJIS() {
        auto configuration =
            makeTemplateConfiguration(KeyboardProduct::basic, KeycodeRegion::JIS, KeyboardSize::fullSize, true);
        configuration->setName("Full-size JIS");
        return configuration;
    }

    QWidget& window() { return f.app->window(); }
    Configuration& configuration() { return *f.app->viewModel().configuration(); }

    void settle() {
        AppFixture::settle();
        QTest::qWait(10);
        AppFixture::settle();
    }
    void resize(QSize size) {
        if (size == kSmallestScreen) window().setMinimumSize(window().minimumSize().boundedTo(size));
        window().resize(size);
        settle();
        if (qEnvironmentVariableIsSet("KQ_DUMP") && window().size() != size) dumpWide(&window(), 560);
        QTRY_COMPARE(window().size(), size);
        settle();
    }
    void showTab(SelectedTab tab) {
        configuration().selections()->setTab(tab);
        settle();
    }

    void save(const QString& name) {
        QDir().mkpath(QStringLiteral(KEYQUILT_BUILD_DIR "/window_layout"));
        QVERIFY(window().grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/window_layout/%1.png").arg(name)));
    }

    AllDeviceView* canvas() { return window().findChild<AllDeviceView*>(); }
    CustomizeKeyAndMacroKeyView* palettes() { return window().findChild<CustomizeKeyAndMacroKeyView*>(); }

    AppFixture f;
    std::vector<Uuid> ids;
};

} // namespace

class WindowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Animations::setEnabled(false); }
    void cleanupTestCase() { Animations::setEnabled(true); }

    // Every tab × size × state: nothing sticks out or is squeezed, and what the window's content
    // asks for fits a 1,024×700 screen with the window's frame around it.
    void everyTabFitsEverySize_data() {
        QTest::addColumn<int>("configuration");
        QTest::addColumn<int>("state");
        QTest::newRow("built-in ANSI") << 0 << 0;
        QTest::newRow("built-in ANSI, tap/hold key with two multi-tap steps") << 0 << 1;
        QTest::newRow("built-in ANSI, custom JSON, combo options, 100-step macro") << 0 << 2;
        QTest::newRow("full-size JIS") << 1 << 0;
    }
    void everyTabFitsEverySize() {
        QFETCH(int, configuration);
        QFETCH(int, state);
        const State chosen = states()[std::size_t(state)];
        Window w;
        w.f.clickRow(w.ids[std::size_t(configuration)]);
        chosen.prepare(w.configuration());
        w.settle();
        const QString base = configuration == 1 ? QStringLiteral("jis") : chosen.name;
        for (SelectedTab tab : kTabs) {
            w.showTab(tab);
            chosen.open(w.window());
            for (QSize size : {kSmallest, kSmallestScreen, QSize(1280, 800), QSize(1440, 900), QSize(1920, 1080)}) {
                const QString name =
                    QStringLiteral("%1_%2_%3x%4").arg(base, tabName(tab)).arg(size.width()).arg(size.height());
                w.resize(size);
                // The macro tab is checked with its steps where a macro is selected (the step
                // editor, ten steps a row, scrolls inside the tab).
                if (tab == SelectedTab::macro && w.configuration().isMacroSelected()) {
                    auto* macroTab = w.window().findChild<MacroView*>();
                    QVERIFY(macroTab && macroTab->stepScrollArea()->isVisible() &&
                            macroTab->stepPane()->rowCount() > 0);
                }
                // What the window's content asks for, beside the window's own fixed least size.
                const QSize least = w.window().layout()->minimumSize();
                if (qEnvironmentVariableIsSet("KQ_DUMP") &&
                    (least.width() > kSmallestScreen.width() || least.height() > kSmallestScreen.height()))
                    dumpWide(&w.window(), 560);
                QVERIFY2(
                    least.width() <= kSmallestScreen.width() && least.height() <= kSmallestScreen.height(),
                    qPrintable(QStringLiteral("%1: least %2×%3").arg(name).arg(least.width()).arg(least.height())));
                const QStringList found = faults(&w.window());
                w.save(name);
                QVERIFY2(found.isEmpty(),
                         qPrintable(name + QStringLiteral(":\n  ") + found.join(QStringLiteral("\n  "))));
            }
        }
    }

    // At the smallest window every label of every tab reads whole, or shows its whole text as a
    // tooltip where it cannot: palette pickers, the condition type, the inspector's switches.
    void labelsReadWholeAtTheSmallestSize_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("inspector");
        for (int state = 0; state < int(states().size()); ++state)
            for (bool inspector : {true, false})
                QTest::addRow("%s, inspector %s", qPrintable(states()[std::size_t(state)].name),
                              inspector ? "shown" : "hidden")
                    << state << inspector;
    }
    void labelsReadWholeAtTheSmallestSize() {
        QFETCH(int, state);
        QFETCH(bool, inspector);
        const State chosen = states()[std::size_t(state)];
        Window w;
        w.f.clickRow(w.ids[0]);
        chosen.prepare(w.configuration());
        w.f.content().setInspectorPresented(inspector);
        w.settle();
        for (SelectedTab tab : kTabs) {
            w.showTab(tab);
            chosen.open(w.window());
            w.resize(kSmallest);
            const QString name =
                QStringLiteral("labels_%1_%2_%3").arg(chosen.name, tabName(tab), inspector ? "inspector" : "alone");
            w.save(name);
            const QStringList found = cutLabels(&w.window());
            QVERIFY2(found.isEmpty(), qPrintable(name + QStringLiteral(":\n  ") + found.join(QStringLiteral("\n  "))));
        }
    }

    // The window's least size is fixed: opening a configuration, showing the inspector or
    // changing the tab leaves it, and a window at it, as they are; there the drawn keyboard shows
    // a whole row of keys.
    void windowMinimumStaysAndShowsAWholeRow() {
        Window w;
        w.f.content().setInspectorPresented(false);
        w.settle();
        const QSize least = w.window().minimumSize();
        w.window().resize(least);
        w.settle();
        QCOMPARE(w.window().size(), least);
        const auto unchanged = [&](const QString& after) {
            w.settle();
            QVERIFY2(w.window().minimumSize() == least && w.window().size() == least,
                     qPrintable(QStringLiteral("after %1: least %2×%3, size %4×%5 (was %6×%7)")
                                    .arg(after)
                                    .arg(w.window().minimumSize().width())
                                    .arg(w.window().minimumSize().height())
                                    .arg(w.window().width())
                                    .arg(w.window().height())
                                    .arg(least.width())
                                    .arg(least.height())));
        };
        const auto wholeRow = [&](const QString& where) {
            AllDeviceView* canvas = w.canvas();
            QVERIFY(canvas && canvas->isVisible());
            RowsView* rows = canvas->deviceView(Devices::main)->rowsView(Block::main);
            const auto firstRow = w.configuration().keymap()->main()->mainRows()->orderedKeys(RowIndex::row1);
            QVERIFY(!firstRow.empty());
            QWidget* cell = rows->cellOf(firstRow.front().get());
            QVERIFY(cell);
            const int top = cell->mapTo(canvas->viewport(), QPoint(0, 0)).y();
            QVERIFY2(top >= 0 && top + cell->height() <= canvas->viewport()->height(),
                     qPrintable(QStringLiteral("%1: the first row at %2–%3 in a keyboard %4 high")
                                    .arg(where)
                                    .arg(top)
                                    .arg(top + cell->height())
                                    .arg(canvas->viewport()->height())));
        };
        w.f.clickRow(w.ids[1]); // the full-size JIS keyboard
        unchanged(QStringLiteral("opening a configuration"));
        w.f.content().setInspectorPresented(true);
        unchanged(QStringLiteral("showing the inspector"));
        for (SelectedTab tab : {SelectedTab::remap, SelectedTab::combo, SelectedTab::deviceEdit, SelectedTab::macro}) {
            w.showTab(tab);
            unchanged(tabName(tab));
            if (tab != SelectedTab::macro) wholeRow(tabName(tab));
        }
        w.showTab(SelectedTab::remap);
        w.save(QStringLiteral("least_window"));
        w.f.clickRow(w.ids[0]);
        unchanged(QStringLiteral("opening another configuration"));
        wholeRow(QStringLiteral("another configuration"));
    }

    // Every palette of every editor tab fits the panel's width at every window width from 1,024
    // up: only the keyboard area scrolls sideways, a palette scrolls down at most.
    void everyPaletteFitsThePanelsWidth_data() {
        QTest::addColumn<int>("configuration");
        QTest::newRow("built-in ANSI") << 0;
        QTest::newRow("full-size JIS") << 1;
    }
    void everyPaletteFitsThePanelsWidth() {
        QFETCH(int, configuration);
        Window w;
        w.f.clickRow(w.ids[std::size_t(configuration)]);
        Selections& selections = *w.configuration().selections();
        const QList<QSize> sizes{kSmallest, QSize(1100, 720), QSize(1280, 800), QSize(1440, 900), QSize(1920, 1080)};
        // Each palette as a way to show it, named for the messages and pictures.
        std::vector<std::pair<QString, std::function<void()>>> palettes;
        for (SelectedTab tab : kTabs) {
            if (tab == SelectedTab::deviceEdit) {
                for (FromTab from : allMembers<FromTab>())
                    palettes.emplace_back(QStringLiteral("deviceEdit_%1").arg(PaletteFactories::paletteName(from)),
                                          [&, from] {
                                              selections.setTab(SelectedTab::deviceEdit);
                                              selections.setFromTab(from);
                                          });
                continue;
            }
            for (ToTab to : allMembers<ToTab>())
                palettes.emplace_back(QStringLiteral("%1_%2").arg(tabName(tab), PaletteFactories::paletteName(to)),
                                      [&, tab, to] {
                                          selections.setTab(tab);
                                          selections.setCustomOrMacroTab(CustomOrMacroTab::customizeKey);
                                          selections.setToTab(to);
                                      });
            if (tab == SelectedTab::macro) continue;
            for (MacroTab macro : allMembers<MacroTab>())
                palettes.emplace_back(QStringLiteral("%1_%2").arg(tabName(tab), PaletteFactories::paletteName(macro)),
                                      [&, tab, macro] {
                                          selections.setTab(tab);
                                          selections.setCustomOrMacroTab(CustomOrMacroTab::macro);
                                          selections.setMacroTab(macro);
                                      });
        }
        const auto check = [&](const QString& name) {
            for (QSize size : sizes) {
                w.resize(size);
                const QStringList found = paletteWidthFaults(w.palettes());
                if (size == kSmallest || size == QSize(1440, 900)) {
                    const QString picture =
                        QStringLiteral("palette_%1_%2_%3").arg(configuration).arg(name).arg(size.width());
                    w.save(picture);
                    // The whole palette as laid out for this width, also what scrolls out of sight.
                    QWidget* palette = w.palettes()->palette();
                    QList<QScrollArea*> areas = palette->findChildren<QScrollArea*>();
                    if (auto* own = qobject_cast<QScrollArea*>(palette)) areas.prepend(own);
                    if (!areas.isEmpty() && areas.front()->widget())
                        QVERIFY(areas.front()->widget()->grab().save(
                            QStringLiteral(KEYQUILT_BUILD_DIR "/window_layout/%1_content.png").arg(picture)));
                }
                QVERIFY2(found.isEmpty(),
                         qPrintable(QStringLiteral("%1 at %2×%3:\n  ").arg(name).arg(size.width()).arg(size.height()) +
                                    found.join(QStringLiteral("\n  "))));
            }
        };
        for (const auto& [name, show] : palettes) {
            show();
            w.settle();
            check(name);
            if (QTest::currentTestFailed()) return;
            // The drawn source keyboard in its full size as well.
            if (auto* keyboard = qobject_cast<SourceKeyboardView*>(w.palettes()->palette())) {
                SegmentedControl* picker = keyboard->sizePicker();
                QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(1).center());
                w.settle();
                QCOMPARE(keyboard->keyboardSize(), BuiltInOrFullSize::fullSize);
                check(name + QStringLiteral("_fullSize"));
                if (QTest::currentTestFailed()) return;
            }
        }
    }

    // A built-in keyboard at the default key size and the palette's first row are in sight in the
    // remap tab without scrolling: at 1,440×900 beside the inspector, at 1,280×800 without it.
    void keyboardAndFirstPaletteRowInSight_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("inspector");
        QTest::newRow("1440x900, inspector shown") << QSize(1440, 900) << true;
        QTest::newRow("1280x800, inspector hidden") << QSize(1280, 800) << false;
    }
    void keyboardAndFirstPaletteRowInSight() {
        QFETCH(QSize, size);
        QFETCH(bool, inspector);
        Window w;
        w.f.clickRow(w.ids[0]);
        w.f.content().setInspectorPresented(inspector);
        w.resize(size);
        for (ToTab palette : {ToTab::symbols, ToTab::controls, ToTab::layerAndModifierKeys}) {
            w.configuration().selections()->setToTab(palette);
            w.settle();
            AllDeviceView* canvas = w.canvas();
            QVERIFY(canvas);
            QVERIFY2(
                !canvas->horizontalScrollBar()->isVisible(),
                qPrintable(QStringLiteral("%1 in %2").arg(canvas->strip()->width()).arg(canvas->viewport()->width())));
            QVERIFY(!canvas->verticalScrollBar()->isVisible());
            QVERIFY(inSight(canvas->strip(), canvas->strip()->rect()));
            auto* surface = w.palettes()->findChild<PaletteSurface*>();
            QVERIFY(surface);
            const QRect row = firstPaletteRow(surface);
            QVERIFY(!row.isEmpty());
            QVERIFY2(inSight(surface, row), qPrintable(w.palettes()->paletteName()));
        }
    }

    // The palette panel gives way first and stops at its pickers and one row of keys at most; the
    // drawn keyboard keeps the rest. Choosing another palette or another tab moves neither the
    // palette's pickers nor the keyboard.
    void paletteGivesWayAndNothingMoves() {
        Window w;
        w.f.clickRow(w.ids[0]);
        auto* panel = w.palettes();
        QVERIFY(panel);
        w.resize(QSize(1920, 1080));
        const int tallest = panel->paletteArea()->height();
        QCOMPARE(tallest, CustomizeKeyAndMacroKeyView::kMaxPaletteHeight);
        w.resize(QSize(1440, 900));
        const int middle = panel->paletteArea()->height();
        w.resize(kSmallest);
        if (qEnvironmentVariableIsSet("KQ_DUMP")) dumpWide(&w.window(), 560);
        // There the keys are fitted to the pane's width, down to the smallest legible size: the
        // keyboard, whole, takes less height than the palette gives up, which keeps the rest.
        const int least = panel->paletteArea()->height();
        QVERIFY2(least >= CustomizeKeyAndMacroKeyView::kMinPaletteHeight, qPrintable(QString::number(least)));
        QVERIFY(!w.canvas()->verticalScrollBar()->isVisible() && !w.canvas()->horizontalScrollBar()->isVisible());
        QVERIFY(inSight(w.canvas()->strip(), w.canvas()->strip()->rect()));
        QVERIFY(least < middle && middle <= tallest);

        for (QSize size : {kSmallest, QSize(1440, 900)}) {
            w.resize(size);
            // Where the pickers and the keyboard are, seen from the window.
            const auto pickersAt = [&] {
                QList<QRect> boxes;
                for (SegmentedControl* picker : w.palettes()->pickers())
                    boxes << QRect(picker->mapTo(&w.window(), QPoint(0, 0)), picker->size());
                return boxes;
            };
            const auto keyboardTop = [&] { return w.canvas()->strip()->mapTo(&w.window(), QPoint(0, 0)).y(); };
            const auto areaTop = [&] { return w.palettes()->paletteArea()->mapTo(&w.window(), QPoint(0, 0)).y(); };
            Selections& selections = *w.configuration().selections();
            selections.setCustomOrMacroTab(CustomOrMacroTab::customizeKey);
            selections.setToTab(ToTab::controls);
            w.settle();
            const QList<QRect> pickers = pickersAt();
            const int keyboard = keyboardTop();
            const int area = areaTop();
            selections.setToTab(ToTab::qwertyKeyboard);
            w.settle();
            QCOMPARE(pickersAt(), pickers);
            QCOMPARE(keyboardTop(), keyboard);
            QCOMPARE(areaTop(), area);
            // Another second picker: the first stays.
            selections.setCustomOrMacroTab(CustomOrMacroTab::macro);
            selections.setMacroTab(MacroTab::userMacro);
            w.settle();
            QCOMPARE(pickersAt().at(0), pickers.at(0));
            QCOMPARE(pickersAt().at(1).left(), pickers.at(1).left());
            QCOMPARE(keyboardTop(), keyboard);
            QCOMPARE(areaTop(), area);
            w.showTab(SelectedTab::combo);
            QCOMPARE(keyboardTop(), keyboard);
            QCOMPARE(areaTop(), area);
            for (SelectedTab tab : {SelectedTab::deviceEdit, SelectedTab::macro, SelectedTab::remap}) {
                w.showTab(tab);
                QVERIFY2(areaTop() == area,
                         qPrintable(tabName(tab) + QStringLiteral(" %1 %2").arg(areaTop()).arg(area)));
            }
            QCOMPARE(keyboardTop(), keyboard);
        }
    }

    // At every window height the palette gives way before the keyboard: the keyboard is shown
    // whole, or the palette is down to its pickers and one row of keys and the keyboard scrolls.
    void paletteGivesWayBeforeTheKeyboard() {
        Window w;
        w.f.clickRow(w.ids[0]);
        w.f.content().setInspectorPresented(false);
        int wholeFrom = 0;
        for (int height = 1080; height >= kSmallest.height(); height -= 20) {
            w.resize(QSize(1280, height));
            const bool whole = !w.canvas()->verticalScrollBar()->isVisible() &&
                               inSight(w.canvas()->strip(), w.canvas()->strip()->rect());
            const int palette = w.palettes()->paletteArea()->height();
            if (whole) wholeFrom = height;
            QVERIFY2(whole || palette == CustomizeKeyAndMacroKeyView::kMinPaletteHeight,
                     qPrintable(QStringLiteral("%1 high: palette %2").arg(height).arg(palette)));
            QVERIFY(palette >= CustomizeKeyAndMacroKeyView::kMinPaletteHeight);
        }
        // Whole down to 800 high (the palette then at its least or near it).
        qInfo("keyboard %d high, whole down to a window %d high", w.canvas()->strip()->height(), wholeFrom);
        QVERIFY2(wholeFrom <= 800, qPrintable(QString::number(wholeFrom)));
    }

    // Each tab's keyboard opens with its first keys in sight, beside the combo list in the combo
    // tab. Where the row holds the keyboard and the list, switching tabs does not move the
    // keyboard; the palette's pickers never move.
    void keyboardAndPickersStayAcrossTabs_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("inspector");
        QTest::newRow("1024x700, inspector shown") << kSmallest << true;
        QTest::newRow("1280x800, inspector hidden") << QSize(1280, 800) << false;
        QTest::newRow("1300x800, inspector shown") << QSize(1300, 800) << true;
        QTest::newRow("1440x900, inspector shown") << QSize(1440, 900) << true;
        QTest::newRow("1920x1080, inspector shown") << QSize(1920, 1080) << true;
    }
    void keyboardAndPickersStayAcrossTabs() {
        QFETCH(QSize, size);
        QFETCH(bool, inspector);
        Window w;
        w.f.clickRow(w.ids[0]);
        w.f.content().setInspectorPresented(inspector);
        w.resize(size);
        w.showTab(SelectedTab::remap);
        const auto plateAt = [&] {
            DeviceView* plate = w.canvas()->deviceView(Devices::main);
            return plate ? plate->mapTo(&w.window(), plate->plateRect().topLeft().toPoint()) : QPoint(-1, -1);
        };
        const auto pickersAt = [&] {
            QList<QRect> boxes;
            for (SegmentedControl* picker : w.palettes()->pickers())
                boxes << QRect(picker->mapTo(&w.window(), QPoint(0, 0)), picker->size());
            return boxes;
        };
        const QPoint plate = plateAt();
        const double remapKeySize = w.canvas()->shownKeySize();
        const QList<QRect> pickers = pickersAt();
        // The window's columns too: were they to share the width anew, a tab change would paint
        // the whole window again.
        auto* splitter = w.window().findChild<QSplitter*>();
        QVERIFY(splitter);
        const QList<int> columns = splitter->sizes();
        w.save(QStringLiteral("stay_remap_%1x%2").arg(size.width()).arg(size.height()));
        const auto firstKeysInSight = [&] {
            return inSight(w.canvas()->strip(), QRect(0, 0, 1, w.canvas()->strip()->height() / 2));
        };
        const auto movedText = [&](const QString& where) {
            return where + QStringLiteral(": %1,%2 then %3,%4")
                               .arg(plate.x())
                               .arg(plate.y())
                               .arg(plateAt().x())
                               .arg(plateAt().y());
        };
        QVERIFY(firstKeysInSight());
        for (SelectedTab tab : {SelectedTab::combo, SelectedTab::remap, SelectedTab::deviceEdit, SelectedTab::combo,
                                SelectedTab::macro, SelectedTab::combo, SelectedTab::remap}) {
            w.showTab(tab);
            const QString where = tabName(tab);
            QCOMPARE(splitter->sizes(), columns);
            if (tab != SelectedTab::macro) QVERIFY2(firstKeysInSight(), qPrintable(where));
            if (tab == SelectedTab::remap) QVERIFY2(plateAt() == plate, qPrintable(movedText(where)));
            // The deviceEdit and macro tabs have pickers of their own, level with the others.
            if (tab == SelectedTab::deviceEdit || tab == SelectedTab::macro) {
                for (const QRect& box : pickersAt()) {
                    QCOMPARE(box.top(), pickers.at(0).top());
                    QCOMPARE(box.height(), pickers.at(0).height());
                }
            } else {
                QVERIFY2(pickersAt() == pickers, qPrintable(where));
            }
            if (tab == SelectedTab::combo) {
                w.save(QStringLiteral("stay_combo_%1x%2").arg(size.width()).arg(size.height()));
                // The list and the keyboard's viewport lie side by side, and the keyboard's
                // left end can be scrolled into sight. Where the row has no room for the list
                // beside the keyboard at the least legible key size, the list is above the
                // inspector, right of the keyboard, which stays where the remap tab has it.
                QWidget* list = w.window().findChild<QWidget*>(QStringLiteral("comboListScroll"));
                QVERIFY(list && list->isVisible());
                const int keysLeft = w.canvas()->viewport()->mapTo(&w.window(), QPoint(0, 0)).x();
                if (w.f.content().editor()->comboListAside() == list) {
                    QVERIFY(inspector);
                    const int keysRight = keysLeft + w.canvas()->viewport()->width();
                    QVERIFY(list->mapTo(&w.window(), QPoint(0, 0)).x() >= keysRight);
                    QVERIFY2(plateAt() == plate, qPrintable(movedText(where)));
                } else {
                    const int listRight = list->mapTo(&w.window(), QPoint(list->width(), 0)).x();
                    QVERIFY(listRight <= keysLeft);
                }
                // Where the list does not scroll, its pane keeps no room for a scroll bar: the
                // keyboard beside it shows that much more.
                auto* pane = qobject_cast<QScrollArea*>(list);
                QVERIFY(pane && pane->widget());
                if (!pane->verticalScrollBar()->isVisible()) QCOMPARE(pane->width(), pane->widget()->width());
                // Where the keyboard fits beside the list at the remap tab's key size, it stays
                // where the remap tab has it. Where it fits there only with smaller keys, it takes
                // them and shows whole (it scrolls only at the smallest legible size): the keys
                // are then smaller than in the remap tab, and in another place.
                const double keySize = w.canvas()->shownKeySize();
                QVERIFY(keySize <= remapKeySize);
                if (keySize == remapKeySize && w.canvas()->horizontalScrollBar()->maximum() == 0)
                    QVERIFY2(plateAt() == plate, qPrintable(movedText(where)));
                if (keySize > kSmallestLegibleKeySize)
                    QVERIFY2(w.canvas()->horizontalScrollBar()->maximum() == 0, qPrintable(where));
            }
        }

        // Scrolled by the person (where it scrolls): the other of the remap and combo tabs shows
        // the same part, its first key on show at its viewport's left edge and its rows scrolled
        // alike, and so does the scrolled tab when it is back. The deviceEdit tab, which draws
        // other strips, opens at its start.
        QScrollBar* across = w.canvas()->horizontalScrollBar();
        QScrollBar* down = w.canvas()->verticalScrollBar();
        // The strip's x at the viewport's left edge (negative where the strip starts further in).
        const auto firstShown = [&] { return across->value() - w.canvas()->strip()->x(); };
        const auto shownPart = [&](int first) {
            return std::clamp(first, 0, std::max(0, w.canvas()->strip()->width() - w.canvas()->viewport()->width()));
        };
        for (SelectedTab scrolledIn : {SelectedTab::combo, SelectedTab::remap}) {
            w.showTab(scrolledIn);
            if (across->maximum() == 0) continue;
            across->setValue(across->maximum() / 2 + 1);
            down->setValue(down->maximum());
            w.settle();
            QVERIFY(!firstKeysInSight());
            const int first = firstShown();
            const int rows = down->value();
            const SelectedTab other = scrolledIn == SelectedTab::combo ? SelectedTab::remap : SelectedTab::combo;
            w.showTab(other);
            const QString where = tabName(scrolledIn) + QStringLiteral(" then ") + tabName(other);
            if (across->maximum() > 0) QVERIFY2(shownPart(firstShown()) == shownPart(first), qPrintable(where));
            // As far as the rows scroll there (a tab without a scroll bar across may show them whole).
            QVERIFY2(down->value() == std::min(rows, down->maximum()), qPrintable(where));
            w.showTab(scrolledIn);
            QVERIFY2(firstShown() == first, qPrintable(where + QStringLiteral(" and back")));
            QVERIFY2(
                down->value() == rows,
                qPrintable(
                    where +
                    QStringLiteral(" and back %1 of %2, was %3").arg(down->value()).arg(down->maximum()).arg(rows)));
            w.showTab(SelectedTab::deviceEdit);
            QVERIFY2(firstKeysInSight(), qPrintable(tabName(scrolledIn) + QStringLiteral(" then deviceEdit")));
            w.showTab(scrolledIn);
            QVERIFY2(firstKeysInSight(), qPrintable(tabName(scrolledIn) + QStringLiteral(" after deviceEdit")));
        }
    }

    // The inspector column: the custom JSON box is fixed-pitch, scrolls sideways instead of
    // wrapping and grows with the column; the combo's key list is as tall as its rows; the
    // condition's value shows a bundle identifier whole at 1,440 wide.
    void inspectorParts() {
        Window w;
        w.f.clickRow(w.ids[0]);
        states()[2].prepare(w.configuration());
        w.settle();
        const auto jsonHeight = [&](QSize size) {
            w.resize(size);
            auto* remap = w.window().findChild<SidebarView_Remap*>();
            return remap ? remap->jsonEditor()->height() : -1;
        };
        w.showTab(SelectedTab::remap);
        states()[2].open(w.window());
        const int low = jsonHeight(kSmallest);
        const int high = jsonHeight(QSize(1920, 1080));
        QVERIFY2(low >= 160 && high > low + 200, qPrintable(QStringLiteral("%1 then %2").arg(low).arg(high)));
        QPlainTextEdit* json = w.window().findChild<SidebarView_Remap*>()->jsonEditor();
        QVERIFY(QFontInfo(json->font()).fixedPitch());
        QCOMPARE(json->lineWrapMode(), QPlainTextEdit::NoWrap);
        QVERIFY(json->horizontalScrollBar()->maximum() > 0); // the deep indents scroll, the text is kept
        QCOMPARE(json->toPlainText().toStdString(), w.configuration()
                                                        .selections()
                                                        ->keyboardKey()
                                                        ->toDetail(SpecificCondition::condition0, Layer::layer0)
                                                        ->userJSONEContent());

        w.showTab(SelectedTab::combo);
        states()[2].open(w.window());
        w.resize(kSmallest);
        auto* combo = w.window().findChild<SidebarView_Combo*>();
        QVERIFY(combo && combo->showsCombo());
        QListWidget* keys = combo->keyList();
        QCOMPARE(keys->count(), 3);
        int rows = 0;
        for (int i = 0; i < keys->count(); ++i) rows += keys->visualItemRect(keys->item(i)).height();
        QVERIFY(keys->viewport()->height() >= rows);
        QVERIFY(keys->viewport()->height() <= rows + 12);

        w.resize(QSize(1440, 900));
        w.configuration().selections()->setCondition(SpecificCondition::condition1);
        w.settle();
        auto* conditions = w.window().findChild<SelectConditionAndLayerView*>();
        QVERIFY(conditions);
        QLineEdit* value = conditions->valueField();
        const QString bundle = QStringLiteral("com.apple.Terminal");
        value->setText(bundle);
        QVERIFY(value->isVisible());
        w.save(QStringLiteral("condition_value_1440x900"));
        QStyleOptionFrame option;
        option.initFrom(value);
        const QRect text = value->style()->subElementRect(QStyle::SE_LineEditContents, &option, value);
        QVERIFY2(text.width() - 4 >= value->fontMetrics().horizontalAdvance(bundle),
                 qPrintable(QString::number(text.width())));
        value->setText(QString());
    }

    // The sidebar is widened by its splitter.
    void sidebarWidens() {
        Window w;
        w.resize(QSize(1440, 900));
        auto* splitter = w.window().findChild<QSplitter*>();
        QVERIFY(splitter);
        QList<int> sizes = splitter->sizes();
        sizes[1] -= 400 - sizes[0];
        sizes[0] = 400;
        splitter->setSizes(sizes);
        w.settle();
        QVERIFY(splitter->widget(0)->width() >= 380);
    }
};

QTEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
