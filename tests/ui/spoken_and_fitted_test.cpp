// What a person hears and sees of the drawn keyboard and its neighbours: every key, cell, step and
// button named in words (never a symbol's or a key code's identifier), twin keys apart; the keys
// whole in their pane at every window size, at a legible size; Return clicking a button and
// Escape leaving the menu bar at once.

#include <QAccessible>
#include <QLineEdit>
#include <QPaintEngine>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTreeView>
#include <QtTest>

#include "ComboAndMacroSeed.h"
#include "EditorWindow.h"
#include "FakeServices.h"
#include "support/ScreenReader.h"
#include "app/ContentView.h"
#include "app/library/ConfigurationListView.h"
#include "views/canvas/KeyboardFocus.h"
#include "views/canvas/ModifierToggleView.h"
#include "app/MainWindow.h"
#include "app/SidebarColumn.h"
#include <QToolBar>
#include <QToolButton>
#include "views/canvas/RowsAddButtonView.h"
#include "views/combos/ComboListModel.h"
#include "views/palettes/PaletteFactories.h"
#include "views/palettes/PaletteSurface.h"
#include "views/palettes/SourceKeyboardView.h"
#include "views/widgets/SegmentedControl.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewModel.h"
#include "views/combos/ComboListView.h"
#include "views/combos/ComboRowView.h"
#include "views/macros/UserMacrosListView.h"
#include "model/actions/MultiTapHoldCollection.h"
#include "model/actions/ToDetail_multi.h"
#include "views/sidebar/MultiTapStepView.h"
#include "views/sidebar/SidebarView_Remap.h"
#include "views/widgets/DisclosureGroup.h"

using namespace kq;
using namespace kq::test;

namespace {

// A dotted symbol name or member path ("arrow.right", "controls_and_symbols.tab"), a key code
// member ("left_shift") or a type name ("Keyquilt.ToKeycode", "ToKeycode(").
bool namesAnIdentifierIn(const QString& text) {
    static const QRegularExpression identifier(QStringLiteral("[a-z0-9]\\.[a-z]|[a-z]_[a-z]|Keycode|Keyquilt\\."));
    return identifier.match(text).hasMatch();
}

// A lower-case word with a number glued on ("button4", "multiplier0125"): an identifier's form.
bool gluesANumberOn(const QString& text) {
    static const QRegularExpression glued(QStringLiteral("[a-z][0-9]"));
    return glued.match(text).hasMatch();
}

QString spokenNameOf(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name); }

std::vector<KeyboardKeyView*> drawnKeyCells(AllDeviceView* canvas) {
    std::vector<KeyboardKeyView*> keys;
    for (KeyboardKeyView* cell : canvas->findChildren<KeyboardKeyView*>())
        if (cell->isVisibleTo(canvas) && cell->keyboardKey() && !cell->isGap()) keys.push_back(cell);
    return keys;
}

// The drawn keys not whole in the keyboard's sight, each as "name at x,y wxh".
QStringList cutKeys(AllDeviceView* canvas) {
    const QRect sight = canvas->viewport()->rect();
    QStringList cut;
    for (KeyboardKeyView* cell : drawnKeyCells(canvas)) {
        const QRect at(cell->mapTo(canvas->viewport(), QPoint(0, 0)), cell->size());
        if (!sight.contains(at))
            cut << QStringLiteral("%1 at %2,%3 %4x%5")
                       .arg(spokenNameOf(cell))
                       .arg(at.x())
                       .arg(at.y())
                       .arg(at.width())
                       .arg(at.height());
    }
    return cut;
}

// The height of the light ink (the legend) on a keycap's grab.
int legendInkRows(const QImage& image) {
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 200) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom < top ? 0 : bottom - top + 1;
}

// The texts a widget draws, line by line, as its painter hands them on: a paint device whose
// engine keeps each text item and draws nothing.
class DrawnTexts : public QPaintDevice {
public:
    explicit DrawnTexts(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    const QStringList& texts() const { return engine_.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        case PdmDepth: return 32;
        case PdmNumColors: return 0x7fffffff;
        default: return 0;
        }
    }

private:
    struct Engine : QPaintEngine {
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
        Type type() const override { return QPaintEngine::User; }
        QStringList texts;
    };
    QSize size_;
    mutable Engine engine_;
};

// A row for the usual window and one for the smallest screen.
void atBothWindowSizes() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("1440x900") << QSize(1440, 900);
    QTest::newRow("1024x700") << QSize(1024, 700);
}

const char* fittedTabName(SelectedTab tab) {
    switch (tab) {
    case SelectedTab::remap: return "Remap";
    case SelectedTab::combo: return "Combo";
    case SelectedTab::deviceEdit: return "DeviceEdit";
    case SelectedTab::macro: return "Macro";
    }
    return "";
}

// Q selected with one multi-tap step, its group open in the inspector.
void showAMultiTapStepOfQ(EditorWindow& w) {
    w.clickKey(w.keyQ());
    {
        ActionScope step("Multi Tap");
        w.targetOfQ()->setIsMultiTapHoldEnabled(true);
        w.targetOfQ()->multiTapHoldCollection()->add(std::make_shared<ToDetail_multi>());
    }
    w.settle();
    w.shown<SidebarView_Remap>()->multiActionGroup()->setExpanded(true);
    w.settle();
}

} // namespace

class SpokenAndFittedTest : public QObject {
    Q_OBJECT

private slots:
    // Every drawn key, every palette cell and every macro step is named in words, with no
    // identifier in its name or description; the two Shift, Command and Option keys differ.
    void namesAreWords() {
        EditorWindow w(SelectedTab::remap);
        ScreenReader reader;
        QStringList names;
        for (KeyboardKeyView* cell : drawnKeyCells(w.shown<AllDeviceView>())) {
            const QString name = spokenNameOf(cell);
            QVERIFY2(!namesAnIdentifierIn(name), qPrintable(name));
            names << name;
        }
        for (const char* twin : {"Shift", "Command", "Option"}) {
            QVERIFY2(names.contains(QStringLiteral("Left %1, sends Left %1").arg(QLatin1String(twin))),
                     qPrintable(names.join(" | ")));
            QVERIFY2(names.contains(QStringLiteral("Right %1, sends Right %1").arg(QLatin1String(twin))),
                     qPrintable(names.join(" | ")));
        }
        for (const char* said :
             {"Tab, sends Tab", "Delete, sends Delete", "Left Arrow, sends Left Arrow", "Space, sends Space"})
            QVERIFY2(names.contains(QLatin1String(said)), said);
        // Each palette of the remap tab, every cell of it.
        auto* panel = w.shown<CustomizeKeyAndMacroKeyView>();
        int cells = 0;
        for (PaletteSurface* surface : panel->findChildren<PaletteSurface*>()) {
            QAccessibleInterface* palette = QAccessible::queryAccessibleInterface(surface);
            for (int i = 0; i < palette->childCount(); ++i) {
                QAccessibleInterface* cell = palette->child(i);
                for (QAccessible::Text t : {QAccessible::Name, QAccessible::Description})
                    QVERIFY2(!namesAnIdentifierIn(cell->text(t)), qPrintable(cell->text(t)));
                ++cells;
            }
        }
        QVERIFY(cells > 50);
        // A macro's steps and the "+" between them, each by the step it follows.
        w.chooseTab(SelectedTab::macro);
        w.view().setMacro(w.macro());
        w.settle();
        QStringList inserts;
        for (QWidget* widget : w.window().findChildren<QWidget*>()) {
            if (!widget->isVisible() ||
                (widget->focusPolicy() == Qt::NoFocus && !qobject_cast<QAbstractButton*>(widget)))
                continue;
            QAccessibleInterface* item = QAccessible::queryAccessibleInterface(widget);
            if (!item) continue;
            QVERIFY2(!namesAnIdentifierIn(item->text(QAccessible::Name)), qPrintable(item->text(QAccessible::Name)));
            if (widget->objectName() == QLatin1String("insertAfterButton")) inserts << spokenNameOf(widget);
        }
        QVERIFY(!inserts.isEmpty());
        const QString first = QString::fromStdString(
            w.macro()->toDetailCollection()->collection().front()->outputAndDisplay()->spokenName());
        QVERIFY2(inserts.contains(QStringLiteral("Insert Step after step 1, ") + first),
                 qPrintable(inserts.join(" | ")));
        QCOMPARE(QSet<QString>(inserts.begin(), inserts.end()).size(), inserts.size());
    }

    // Every cell of every palette, source, target and macro, of each region and keyboard size, is
    // named in words: no identifier ("button4", "lang1", a symbol's dotted name), and no two cells
    // of one palette alike ("ON" on every layer's switch).
    void everyPaletteCellIsNamedApart() {
        const PaletteFactories palettes = PaletteFactories::standard();
        QStringList faults;
        for (KeycodeRegion region : kAllKeycodeRegions) {
            ViewModel viewModel;
            ModelWatcher watcher;
            FakeFileDialogs dialogs;
            const ViewContext context{viewModel, watcher, dialogs};
            auto configuration = templateWithCombosAndMacros(SelectedTab::remap);
            configuration->keymap()->setKeycodeRegion(region);
            viewModel.setConfiguration(configuration);
            const QString where = QString::fromLatin1(rawValue(region).data());
            std::vector<std::pair<QString, PaletteFactories::Make>> made;
            for (FromTab tab : allMembers<FromTab>())
                made.emplace_back(PaletteFactories::paletteName(tab), palettes.source(tab));
            for (ToTab tab : allMembers<ToTab>())
                made.emplace_back(PaletteFactories::paletteName(tab), palettes.target(tab));
            for (MacroTab tab : allMembers<MacroTab>())
                made.emplace_back(PaletteFactories::paletteName(tab), palettes.macro(tab));
            for (const auto& [name, make] : made) {
                std::unique_ptr<QWidget> palette(make(context, nullptr));
                palette->resize(900, 300);
                palette->show();
                QVERIFY(QTest::qWaitForWindowExposed(palette.get()));
                // A drawn keyboard in each of its sizes.
                auto* keyboard = qobject_cast<SourceKeyboardView*>(palette.get());
                for (int size = 0; size < (keyboard ? keyboard->sizePicker()->count() : 1); ++size) {
                    if (keyboard) {
                        QTest::mouseClick(keyboard->sizePicker(), Qt::LeftButton, {},
                                          keyboard->sizePicker()->segmentRect(size).center());
                        AppFixture::settle();
                    }
                    for (PaletteSurface* surface : palette->findChildren<PaletteSurface*>()) {
                        QAccessibleInterface* cells = QAccessible::queryAccessibleInterface(surface);
                        QStringList names;
                        for (int i = 0; i < cells->childCount(); ++i) {
                            const QString said = cells->child(i)->text(QAccessible::Name);
                            // A macro's name is the user's own text.
                            if (said.isEmpty() || (!surface->cell(std::size_t(i)).drag.macro &&
                                                   (namesAnIdentifierIn(said) || gluesANumberOn(said))))
                                faults << QStringLiteral("%1 %2 cell %3: \"%4\"").arg(where, name).arg(i).arg(said);
                            names << said;
                        }
                        QStringList alike;
                        for (const QString& said : names)
                            if (names.count(said) > 1 && !alike.contains(said)) alike << said;
                        if (!alike.isEmpty())
                            faults << QStringLiteral("%1 %2 alike: ").arg(where, name) +
                                          alike.join(QStringLiteral(", "));
                    }
                }
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Controls a person would say apart are heard apart, as a person names them: the toolbar's
    // buttons, each modifier switch by its half (and step), a key by the macro it types; and "?"
    // is a Tab stop after the tab picker.
    void controlsAreNamedApart() {
        EditorWindow w(SelectedTab::remap);
        QStringList toolbar;
        for (QToolButton* button : w.f.app->window().toolBar()->findChildren<QToolButton*>())
            if (button->isVisible() && button->defaultAction()) toolbar << spokenNameOf(button);
        QCOMPARE(toolbar, (QStringList{"New Configuration", "Export", "Inspector"}));
        QWidget* picker = w.editor().tabPicker();
        picker->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(picker->hasFocus());
        QTest::keyClick(picker, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), w.editor().helpButton());
        QCOMPARE(spokenNameOf(w.editor().helpButton()), QStringLiteral("How to use"));
        // A key whose tap and hold type macros: which ones.
        w.clickKey(w.keyQ());
        {
            ActionScope step("Macro");
            w.targetOfQ()->applyTap(*w.macro());
            w.targetOfQ()->applyHold(*w.macro());
            w.targetOfQ()->setIsTapHoldEnabled(true);
        }
        w.settle();
        auto* q = w.shown<AllDeviceView>()->deviceView(Devices::main)->rowsView(Block::main)->cellOf(w.keyQ().get());
        const QString name = QStringLiteral("macro %1").arg(QString::fromStdString(w.macro()->name()));
        QCOMPARE(spokenNameOf(q), QStringLiteral("Q, sends %1, held %1").arg(name));
        // The modifier switches of the tap and the hold, and of each multi-tap step's halves.
        {
            ActionScope step("Multi Tap");
            w.targetOfQ()->setIsMultiTapHoldEnabled(true);
            for (int i = 0; i < 2; ++i)
                w.targetOfQ()->multiTapHoldCollection()->add(std::make_shared<ToDetail_multi>());
        }
        w.settle();
        w.shown<SidebarView_Remap>()->multiActionGroup()->setExpanded(true);
        w.settle();
        QStringList switches;
        for (ModifierToggleView* toggles : w.shown<SidebarView_Remap>()->findChildren<ModifierToggleView*>()) {
            switches << spokenNameOf(toggles->masterSwitch());
            QCOMPARE(
                spokenNameOf(toggles->flagSwitch(ModifierToggleView::shift)),
                spokenNameOf(toggles->masterSwitch()).replace(QStringLiteral("Modifier"), QStringLiteral("Shift")));
        }
        for (const char* expected : {"Tap Modifier", "Hold Modifier", "Step 1 Tap Modifier", "Step 2 Hold Modifier"})
            QVERIFY2(switches.contains(QLatin1String(expected)), qPrintable(switches.join(QStringLiteral(" | "))));
        QCOMPARE(QSet<QString>(switches.begin(), switches.end()).size(), switches.size());
    }

    // What a control does is heard, and only while it is news: "Add Macro" says what it added (and
    // selects it) until the keyboard leaves it; choosing a step's half and the layer are heard as
    // the state of what was chosen.
    void changesAreHeard() {
        EditorWindow w(SelectedTab::macro);
        ScreenReader reader;
        QAbstractButton* add = w.shown<UserMacrosListView>()->addButton();
        add->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(add->hasFocus());
        const std::size_t before = w.config().macroCollection()->collection().size();
        QTest::keyClick(add, Qt::Key_Space);
        w.settle();
        QCOMPARE(w.config().macroCollection()->collection().size(), before + 1);
        QCOMPARE(w.view().macro(), w.config().macroCollection()->collection().front());
        QCOMPARE(QAccessible::queryAccessibleInterface(add)->text(QAccessible::Description),
                 QStringLiteral("Added user Macro"));
        w.editor().tabPicker()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!add->hasFocus());
        QVERIFY(!QAccessible::queryAccessibleInterface(add)->text(QAccessible::Description).startsWith("Added"));
        // The layer: its button's checked state.
        w.chooseTab(SelectedTab::remap);
        reader.clear();
        w.view().setLayer(Layer::layer3);
        w.settle();
        bool layerHeard = false;
        for (const Heard& heard : reader.heard())
            if (heard.type == QAccessible::StateChanged && heard.name == QStringLiteral("Layer 3")) layerHeard = true;
        QVERIFY(layerHeard);
        // A step's half chosen for the palette, and let go.
        w.view().setLayer(Layer::layer0);
        showAMultiTapStepOfQ(w);
        auto* keycap = w.window().findChild<KeytopView_ToDetail_multi*>();
        QVERIFY(keycap);
        for (const bool chosen : {true, false}) {
            reader.clear();
            keycap->toggleChosen();
            w.settle();
            bool heard = false;
            for (const Heard& told : reader.heard())
                if (told.type == QAccessible::StateChanged && told.object == keycap) heard = true;
            QVERIFY2(heard, chosen ? "chosen" : "let go");
            QCOMPARE(QAccessible::queryAccessibleInterface(keycap)->state().checked, chosen);
        }
    }

    // Each tab's built-in keyboard is whole in its pane with the inspector shown, at the first
    // window, maximized and at 1,024 by 700 (the deviceEdit tab's plus buttons under the plates
    // there), its legends legible. A full-size keyboard shrinks to the least legible key size
    // before it scrolls, in every tab at every size, and no further: a smaller least size would
    // fail these rows.
    void keysFitThePane_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("keyboard");
        for (SelectedTab tab : {SelectedTab::remap, SelectedTab::combo, SelectedTab::deviceEdit}) {
            for (QSize size : {QSize(1296, 810), QSize(1440, 900), QSize(1024, 700)})
                QTest::addRow("%s, built-in, %dx%d", fittedTabName(tab), size.width(), size.height())
                    << int(tab) << size << int(KeyboardSize::builtinSize);
            for (QSize size : {QSize(1024, 700), QSize(1296, 810), QSize(1366, 768)})
                QTest::addRow("%s, full size, %dx%d", fittedTabName(tab), size.width(), size.height())
                    << int(tab) << size << int(KeyboardSize::fullSize);
        }
    }
    void keysFitThePane() {
        QFETCH(int, tab);
        QFETCH(QSize, size);
        QFETCH(int, keyboard);
        const auto full = KeyboardSize(keyboard) == KeyboardSize::fullSize;
        auto shown = AppFixture::templateConfiguration(static_cast<SelectedTab>(tab), KeyboardSize(keyboard));
        if (full) shown->keymap()->setKeycodeRegion(KeycodeRegion::JIS);
        EditorWindow w(shown, size);
        w.clickKey(w.keyQ());
        if (!w.f.content().toggleInspectorAction()->isChecked()) w.f.content().toggleInspectorAction()->trigger();
        w.settle();
        QVERIFY(w.f.content().inspector()->isVisible());
        auto* canvas = w.shown<AllDeviceView>();
        QVERIFY(canvas);
        const QRect sight = canvas->viewport()->rect();
        QVERIFY(drawnKeyCells(canvas).size() > 60);
        const QStringList cut = cutKeys(canvas);
        const QString pane =
            QStringLiteral("pane %1x%2, keys at %3").arg(sight.width()).arg(sight.height()).arg(canvas->shownKeySize());
        if (full) {
            // Whole, or at the least legible size and scrolled.
            QVERIFY2(cut.isEmpty() || canvas->shownKeySize() == kSmallestLegibleKeySize,
                     qPrintable(pane + QStringLiteral(": ") + cut.join(QStringLiteral(" | "))));
        } else {
            QVERIFY2(cut.isEmpty(), qPrintable(pane + QStringLiteral(": ") + cut.join(QStringLiteral(" | "))));
        }
        QVERIFY2(canvas->shownKeySize() >= kSmallestLegibleKeySize, qPrintable(pane));
        // The palettes keep two rows of keys.
        QVERIFY(w.shown<CustomizeKeyAndMacroKeyView>()->height() >= CustomizeKeyAndMacroKeyView::kMinPaletteHeight);
        // Q's legend, as drawn: the height of a capital at the smallest legible size or more.
        auto* q = canvas->deviceView(Devices::main)->rowsView(Block::main)->cellOf(w.keyQ().get());
        const QImage image = q->grab().toImage();
        QVERIFY2(legendInkRows(image) >= 7, qPrintable(QString::number(legendInkRows(image))));
        if (qEnvironmentVariableIsSet("KEYQUILT_SHOTS"))
            w.window().grab().save(QStringLiteral("/tmp/keysFitThePane_%1_%2_%3.png")
                                       .arg(QLatin1String(fittedTabName(static_cast<SelectedTab>(tab))))
                                       .arg(full ? QStringLiteral("full") : QStringLiteral("builtin"))
                                       .arg(size.width()));
    }

    // Where the editor's row has no room for the combo list beside the whole keyboard, the list
    // sits above the combo inspector; it comes back as the window widens or the inspector hides. It
    // is the same list wherever it is: three whole combos on show, a click selects one, the focus
    // and the selection go with it, and Tab reaches it where it is.
    void comboListMovesAside_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("inspector");
        QTest::addColumn<bool>("aside");
        QTest::addColumn<QSize>("then");
        QTest::newRow("1024x700, then 1440x900") << QSize(1024, 700) << true << true << QSize(1440, 900);
        QTest::newRow("1440x900, then 1024x700") << QSize(1440, 900) << true << false << QSize(1024, 700);
        QTest::newRow("1024x700, no inspector") << QSize(1024, 700) << false << false << QSize(1024, 700);
    }
    void comboListMovesAside() {
        QFETCH(QSize, size);
        QFETCH(bool, inspector);
        QFETCH(bool, aside);
        QFETCH(QSize, then);
        EditorWindow w(templateWithCombosAndMacros(SelectedTab::combo), size);
        QAction* toggle = w.f.content().toggleInspectorAction();
        if (toggle->isChecked() != inspector) toggle->trigger();
        w.settle();
        auto* list = w.shown<ComboListView>();
        QVERIFY(list);
        QWidget* pane = w.editor().hostedView(ConfigurationView::Slot::comboList);
        QWidget* column = w.f.content().inspector()->parentWidget();
        const auto look = [&](bool away, const char* when) {
            const QString at =
                QStringLiteral("%1, %2x%3").arg(QLatin1String(when)).arg(w.window().width()).arg(w.window().height());
            QVERIFY2(pane->isVisible(), qPrintable(at));
            // Three whole combos in sight. (Without the inspector, a 700-px window gives the row beside
            // the keyboard some 20 px less than that: the list scrolls there.)
            const auto rows = list->rows();
            QVERIFY2(rows.size() == 3, qPrintable(at));
            for (ComboRowView* row : rows)
                QVERIFY2(!toggle->isChecked() ||
                             (row->isVisible() && row->visibleRegion().boundingRect() == row->rect()),
                         qPrintable(at + QStringLiteral(": a combo cut, in sight ") +
                                    QStringLiteral("%1x%2")
                                        .arg(row->visibleRegion().boundingRect().width())
                                        .arg(row->visibleRegion().boundingRect().height())));
            // The keyboard whole beside it or below it.
            auto* canvas = w.shown<AllDeviceView>();
            const QStringList cut = cutKeys(canvas);
            QVERIFY2(cut.isEmpty(), qPrintable(at + QStringLiteral(": ") + cut.join(QStringLiteral(" | "))));
            QVERIFY(canvas->shownKeySize() >= kSmallestLegibleKeySize);
            QCOMPARE(w.editor().comboListAside(), away ? pane : nullptr);
            QCOMPARE(column->isAncestorOf(pane), away);
            // Tab reaches the list where it shows: after the keyboard and the palettes, before the
            // inspector's controls, when aside; else between the selector and the keyboard.
            w.settle();
            const auto stops = tabStopsIn(&w.window());
            const auto indexOf = [&](const QWidget* widget) {
                return int(std::find(stops.begin(), stops.end(), widget) - stops.begin());
            };
            const int listStop = indexOf(list->listView());
            QVERIFY2(listStop < int(stops.size()), qPrintable(at));
            int firstInspector = int(stops.size());
            if (QWidget* shownInspector = w.f.content().inspector()->inspector(); inspector && shownInspector)
                for (QWidget* stop : tabStopsIn(shownInspector))
                    firstInspector = std::min(firstInspector, indexOf(stop));
            const int keyboard = indexOf(w.shown<AllDeviceView>());
            if (away) QVERIFY2(keyboard < listStop && listStop < firstInspector, qPrintable(at));
            else QVERIFY2(listStop < keyboard, qPrintable(at));
        };
        look(aside, "at first");
        if (qEnvironmentVariableIsSet("KEYQUILT_SHOTS"))
            w.window().grab().save(QStringLiteral("/tmp/comboListMovesAside_%1.png").arg(size.width()));
        // A click on a combo, where a person clicks it, selects it.
        const auto combos = list->sortedCombos();
        QVERIFY(combos.size() == 3 && w.view().combo() != combos[1]);
        ComboRowView* second = list->rows()[1];
        w.click(screenPoint(second, second->keytopRect()));
        QCOMPARE(w.view().combo(), combos[1]);
        list->listView()->setFocus(Qt::TabFocusReason);
        w.settle();
        // The window changes size: the list goes where that size puts it, selection and focus kept.
        const bool away = inspector && then.width() < 1100;
        w.window().resize(then);
        w.settle();
        look(away, "resized");
        QCOMPARE(w.view().combo(), combos[1]);
        QCOMPARE(list->listView()->currentIndex().row(), 1);
        QCOMPARE(QApplication::focusWidget(), list->listView());
        if (inspector) {
            // The inspector hidden, the list is beside the keyboard at any size.
            toggle->trigger();
            w.settle();
            look(false, "inspector hidden");
            toggle->trigger();
            w.settle();
            look(away, "inspector shown again");
        }
    }

    // Return on a focused button does what a click does: "Add Combo", "Add Macro", the Tap Hold
    // switch.
    void returnClicksButtons_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::newRow("Add Combo") << QStringLiteral("combo") << int(Qt::Key_Return);
        QTest::newRow("Add Macro") << QStringLiteral("macro") << int(Qt::Key_Return);
        QTest::newRow("Add Macro by Space") << QStringLiteral("macro") << int(Qt::Key_Space);
        QTest::newRow("Tap Hold switch") << QStringLiteral("tap hold") << int(Qt::Key_Return);
    }
    void returnClicksButtons() {
        QFETCH(QString, button);
        QFETCH(int, key);
        const SelectedTab tab = button == QStringLiteral("combo")   ? SelectedTab::combo
                                : button == QStringLiteral("macro") ? SelectedTab::macro
                                                                    : SelectedTab::remap;
        EditorWindow w(tab);
        QAbstractButton* target = nullptr;
        std::function<bool()> done;
        if (button == QStringLiteral("combo")) {
            w.view().setLayer(Layer::layer2);
            w.settle();
            target = w.shown<ComboListView>()->addButton();
            done = [&] {
                return w.config()
                           .comboCollection()
                           ->comboArray(SpecificCondition::condition0, Layer::layer2)
                           ->array()
                           .size() == 2;
            };
        } else if (button == QStringLiteral("macro")) {
            target = w.shown<UserMacrosListView>()->addButton();
            done = [&] { return w.config().macroCollection()->collection().size() == 2; };
        } else {
            w.clickKey(w.keyQ());
            target = w.shown<SidebarView_Remap>()->tapHoldGroup()->headerSwitch();
            done = [&] { return w.targetOfQ()->isTapHoldEnabled(); };
        }
        QVERIFY(target);
        QVERIFY(!done());
        ScreenReader reader;
        target->setFocus(Qt::TabFocusReason);
        w.settle();
        QTest::keyClick(target, static_cast<Qt::Key>(key));
        w.settle();
        QVERIFY(done());
        if (button == QStringLiteral("macro")) {
            // The keyboard stays on the button; what it did is heard as its description.
            QCOMPARE(QApplication::focusWidget(), target);
            bool told = false;
            for (const Heard& heard : reader.heard())
                if (heard.type == QAccessible::DescriptionChanged && heard.object == target &&
                    heard.description.startsWith("Added"))
                    told = true;
            QVERIFY(told);
        }
    }

    // After Alt+E, one Escape closes the menu and gives the keyboard back: the next Right moves
    // in the window, it opens no menu.
    void escapeLeavesTheMenuBar() {
        EditorWindow w(SelectedTab::remap);
        QWidget* picker = w.editor().tabPicker();
        picker->setFocus(Qt::TabFocusReason);
        w.settle();
        QTest::keyClick(picker, Qt::Key_E, Qt::AltModifier);
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        w.window().activateWindow();
        QTRY_COMPARE(QApplication::focusWidget(), picker);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        w.settle();
        QVERIFY(!QApplication::activePopupWidget());
    }

    // What is heard, or not: a group opened or closed; a step's keycap as a button; each add
    // strip by its place; a combo row without the face's hint; no key selection heard when the
    // tab changes.
    void whatIsHeard() {
        EditorWindow w(SelectedTab::remap);
        ScreenReader reader;
        // "Sample" opened and closed: its row's state change is told.
        auto& list = w.f.list();
        for (bool open : {true, false}) {
            reader.clear();
            if (open) list.expand(w.f.model().sampleHeaderIndex());
            else list.collapse(w.f.model().sampleHeaderIndex());
            w.settle();
            bool told = false;
            bool said = false;
            for (const Heard& heard : reader.heard()) {
                if (heard.type == QAccessible::StateChanged && heard.object == &list) told = true;
                // In words as well, for a bridge that passes no such state on.
                if (heard.type == QAccessible::DescriptionChanged && heard.object == &list &&
                    heard.description ==
                        (open ? QStringLiteral("Sample expanded") : QStringLiteral("Sample collapsed")))
                    said = true;
            }
            QVERIFY2(told, open ? "opened" : "closed");
            QVERIFY2(said, open ? "opened, in words" : "closed, in words");
        }
        // No selection told key by key when the combo tab takes over the keyboard.
        w.clickKey(w.keyQ());
        reader.clear();
        w.chooseTab(SelectedTab::combo);
        for (const Heard& heard : reader.heard()) {
            if (!qobject_cast<KeyboardKeyView*>(heard.object.data())) continue;
            QVERIFY2(heard.type != QAccessible::SelectionAdd && heard.type != QAccessible::SelectionRemove,
                     qPrintable(heard.name));
        }
        for (KeyboardKeyView* cell : drawnKeyCells(w.shown<AllDeviceView>()))
            QVERIFY2(!spokenNameOf(cell).contains(QStringLiteral("sends")), qPrintable(spokenNameOf(cell)));
        // A combo row says what it sends, never the face's "drop here".
        w.view().setLayer(Layer::layer2);
        w.settle();
        QTest::mouseClick(w.shown<ComboListView>()->addButton(), Qt::LeftButton);
        w.settle();
        auto* comboList = w.shown<ComboListView>();
        const auto added = w.view().combo();
        const auto addedRowName = [&] {
            const QModelIndex row = comboList->model()->index(comboList->model()->rowOf(added), 0);
            return row.data(Qt::AccessibleTextRole).toString();
        };
        QCOMPARE(addedRowName(), QStringLiteral("Combo of no keys, sends nothing yet"));
        // Its keys as a person names them, counted in words that agree with the count.
        const auto third = w.config().keymap()->main()->mainRows()->orderedKeys(RowIndex::row3);
        w.clickKey(third.at(1));
        QTRY_COMPARE(addedRowName(), QStringLiteral("Combo of 1 key, Q, sends nothing yet"));
        w.clickKey(third.at(2));
        QTRY_COMPARE(addedRowName(), QStringLiteral("Combo of 2 keys, Q and W, sends nothing yet"));
        w.clickKey(third.at(0));
        QTRY_COMPARE(addedRowName(), QStringLiteral("Combo of 3 keys, Q, W and Tab, sends nothing yet"));
        for (ComboRowView* row : comboList->rows())
            if (row->combo() == added) QCOMPARE(row->accessibleName(), addedRowName());
        // Each add strip of the deviceEdit tab says where it adds.
        w.chooseTab(SelectedTab::deviceEdit);
        QStringList adds;
        for (RowsAddButtonView* strip : w.shown<AllDeviceView>()->findChildren<RowsAddButtonView*>())
            for (QAbstractButton* add : strip->findChildren<QAbstractButton*>())
                if (add->isVisibleTo(strip)) adds << add->accessibleName();
        QVERIFY(adds.size() > 14);
        QVERIFY(adds.contains(QStringLiteral("Add Key before Q, row 3")));
        QCOMPARE(QSet<QString>(adds.begin(), adds.end()).size(), adds.size());
        // A multi-tap step's keycap is a button that says what its half sends.
        w.chooseTab(SelectedTab::remap);
        showAMultiTapStepOfQ(w);
        const auto keycaps = w.window().findChildren<KeytopView_ToDetail_multi*>();
        QVERIFY(!keycaps.isEmpty());
        for (KeytopView_ToDetail_multi* keycap : keycaps) {
            QAccessibleInterface* item = QAccessible::queryAccessibleInterface(keycap);
            QCOMPARE(item->role(), QAccessible::Button);
            QVERIFY2(item->text(QAccessible::Name).startsWith(QStringLiteral("Step ")),
                     qPrintable(item->text(QAccessible::Name)));
        }
    }

    // A key's multi-tap steps and its user JSON show no sign on the drawn keyboard: only its tap
    // and hold halves are drawn, at the usual window and at 1,024 by 700.
    void multiTapStepsLeaveTheKeyAsItWas_data() { atBothWindowSizes(); }
    void multiTapStepsLeaveTheKeyAsItWas() {
        QFETCH(QSize, size);
        EditorWindow w(SelectedTab::remap, size);
        auto* q = qobject_cast<KeyboardKeyView*>(
            w.shown<AllDeviceView>()->deviceView(Devices::main)->rowsView(Block::main)->cellOf(w.keyQ().get()));
        QVERIFY(q);
        const QImage before = q->grab().toImage();
        {
            ActionScope step("Multi Tap");
            w.targetOfQ()->setIsMultiTapHoldEnabled(true);
            for (int i = 0; i < 2; ++i)
                w.targetOfQ()->multiTapHoldCollection()->add(std::make_shared<ToDetail_multi>());
        }
        w.settle();
        QCOMPARE(q->grab().toImage(), before);
    }

    // A long name is seen whole: every row of the sidebar ("Layouts for Japanese and English" in
    // the samples), wrapped where its column is narrow, and a device's usual name in the
    // inspector's Device Name field.
    void longNamesShowWhole_data() { atBothWindowSizes(); }
    void longNamesShowWhole() {
        QFETCH(QSize, size);
        EditorWindow w(SelectedTab::deviceEdit, size);
        auto& list = w.f.list();
        list.expand(w.f.model().sampleHeaderIndex());
        w.settle();
        DrawnTexts drawn(list.viewport()->size());
        list.viewport()->render(&drawn);
        const QString seen = drawn.texts().join(QLatin1Char(' '));
        QVERIFY2(!seen.contains(QChar(0x2026)), qPrintable(seen));
        for (const QString& group : {QStringLiteral("Layouts for Japanese and English"),
                                     QStringLiteral("Layouts for English"), QStringLiteral("Layer Sample")})
            QVERIFY2(seen.contains(group), qPrintable(seen));
        list.grab().save(QStringLiteral("/tmp/longNames_sidebar_%1.png").arg(size.width()));
        // The Device Name field of the inspector, with the name the keyboard has from the start.
        w.clickKey(w.keyQ());
        for (DisclosureGroup* group : w.window().findChildren<DisclosureGroup*>())
            if (group->title() == QStringLiteral("Owned Device") && group->isVisible()) group->setExpanded(true);
        w.settle();
        QLineEdit* deviceName = nullptr;
        for (QLineEdit* field : w.window().findChildren<QLineEdit*>())
            if (field->accessibleName() == QStringLiteral("Device Name") && field->isVisible()) deviceName = field;
        QVERIFY(deviceName);
        deviceName->setText(QStringLiteral("mainKeyboard"));
        const QMargins margins = deviceName->textMargins() + deviceName->contentsMargins();
        QVERIFY2(deviceName->fontMetrics().horizontalAdvance(deviceName->text()) + margins.left() + margins.right() +
                         4 <=
                     deviceName->width(),
                 qPrintable(QString::number(deviceName->width())));
        deviceName->window()->grab().save(QStringLiteral("/tmp/longNames_window_%1.png").arg(size.width()));
    }

    // At start the window hands the keyboard to the configuration list, which picks its first row,
    // "Sample": heard once, after the list. So for the macro list, one of the lists drawn as cards.
    void firstRowIsHeardOnce() {
        {
            ScreenReader reader;
            AppFixture f;
            f.views = HostedViews::standard();
            f.start();
            QTRY_COMPARE(QApplication::focusWidget(), &f.list());
            AppFixture::settle();
            QStringList heard;
            for (const Heard& move : reader.focusMoves()) heard << move.name;
            QCOMPARE(heard, (QStringList{"Configurations", "Sample"}));
        }
        EditorWindow w(SelectedTab::macro);
        ScreenReader reader;
        QAbstractItemView* macros = w.shown<UserMacrosListView>()->list();
        macros->selectionModel()->clearCurrentIndex();
        w.editor().tabPicker()->setFocus(Qt::TabFocusReason);
        w.settle();
        reader.clear();
        macros->setFocus(Qt::TabFocusReason);
        w.settle();
        QVERIFY(macros->currentIndex().isValid());
        const QString row = macros->currentIndex().data(Qt::AccessibleTextRole).toString().isEmpty()
                                ? macros->currentIndex().data().toString()
                                : macros->currentIndex().data(Qt::AccessibleTextRole).toString();
        QStringList heard;
        for (const Heard& move : reader.focusMoves()) heard << move.name;
        QCOMPARE(heard.count(row), 1);
        QCOMPARE(heard.last(), row);
    }
};

QTEST_MAIN(SpokenAndFittedTest)
#include "spoken_and_fitted_test.moc"
