// The palette panel: which pickers and which palette each selection shows, pickers that write
// their own field only, palettes that keep or drop their state by place, the 300-point bound.

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <vector>

#include "PaletteFixture.h"
#include "app/ConfigurationView.h"
#include "app/HostedViews.h"
#include "model/ChangeHub.h"
#include "model/document/SelectionSnapshot.h"
#include "model/document/Selections.h"
#include "runtime/Animations.h"
#include "views/widgets/SegmentedControl.h"
#include "views/palettes/CustomizeKeyAndMacroKeyView.h"
#include "views/palettes/SourcePalettes.h"

using namespace kq;
using namespace kq::test;

namespace {

// One value for each of the five choices that decide what the panel shows. A test names the fields
// it cares about and leaves the others at these defaults. Some places fill the struct by position,
// and designated initialisers must follow declaration order too, so the order of the fields
// matters.
struct Tabs {
    SelectedTab tab = SelectedTab::remap;
    CustomOrMacroTab customOrMacro = CustomOrMacroTab::customizeKey;
    FromTab from = FromTab::qwertyKeyboard;
    ToTab to = ToTab::symbols;
    MacroTab macro = MacroTab::userMacro;
};

// Writes all five fields, so those a caller left out go back to the defaults of Tabs and nothing
// remains from an earlier step. The panel is not brought up to date here; call settle()
// afterwards.
void applyTabs(Selections& s, const Tabs& t) {
    s.setTab(t.tab);
    s.setCustomOrMacroTab(t.customOrMacro);
    s.setFromTab(t.from);
    s.setToTab(t.to);
    s.setMacroTab(t.macro);
}

// "title=chosen segment" per picker shown, left to right.
QStringList pickerTexts(const CustomizeKeyAndMacroKeyView& panel) {
    // A picker's object name serves as its title. Order and number of the entries count as well,
    // so comparing the list also catches a picker too many or in the wrong place.
    QStringList out;
    for (SegmentedControl* picker : panel.pickers())
        out << picker->objectName() + QLatin1Char('=') + picker->label(picker->currentIndex());
    return out;
}

// Chooses by visible label and clicks the first match. A missing label marks the test as failed,
// but by default QFAIL returns from this helper alone.
void clickSegment(SegmentedControl* picker, const QString& label) {
    for (int i = 0; i < picker->count(); ++i)
        if (picker->label(i) == label) {
            QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(i).center());
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no segment ") + label));
}

// Gives null when the panel does not currently show a picker of that title, so check the result
// wherever the tab may hide it.
SegmentedControl* pickerNamed(const CustomizeKeyAndMacroKeyView& panel, const QString& title) {
    for (SegmentedControl* picker : panel.pickers())
        if (picker->objectName() == title) return picker;
    return nullptr;
}

} // namespace

// Most tests follow one pattern: set tabs in the configuration's selections, settle the fixture,
// then read the panel's pickers and palette name. Where a palette's lifetime matters, widget
// addresses are compared, since two palettes may have the same name.
class PalettePanelTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test and every data row, not just once for the class.
    void init() { Animations::setEnabled(false); }

    void showsPickersAndPaletteByTabs_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("customOrMacro");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("macro");
        QTest::addColumn<QStringList>("pickers");
        QTest::addColumn<QString>("palette");
        // Enums travel through the table as ints, and the test turns them back into enums. The
        // columns must be filled in the order they were added.
        auto row = [](const char* name, Tabs t, QStringList pickers, const char* palette) {
            QTest::newRow(name) << int(t.tab) << int(t.customOrMacro) << int(t.from) << int(t.to) << int(t.macro)
                                << pickers << QString::fromLatin1(palette);
        };
        using S = SelectedTab;
        // Prefixes in the form pickerTexts() builds, compared letter by letter with the titles and
        // labels of the widgets.
        const QString custom = QStringLiteral("display custom type=");
        const QString to = QStringLiteral("To Customize tab=");
        const QString from = QStringLiteral("From Customize Key=");
        row("fresh selection", Tabs{}, {custom + "Single Keycode", to + "Symbols"}, "SymbolsTab_to");
        row("device edit", Tabs{.tab = S::deviceEdit}, {from + "QWERTY"}, "Qwerty_CustomizeKey_From");
        // The macro tab has no picker for the kind of output, so it shows the target picker alone;
        // the next row shows that the stored choice of macros makes no difference there.
        row("macro tab", Tabs{.tab = S::macro}, {to + "Symbols"}, "SymbolsTab_to");
        row("macro tab ignores the macro offer", Tabs{.tab = S::macro, .customOrMacro = CustomOrMacroTab::macro},
            {to + "Symbols"}, "SymbolsTab_to");
        // In the combo and remap tabs the first picker decides what the second one is: target tabs
        // for single keycodes, macro tabs for macros.
        row("combo, stored macros",
            Tabs{.tab = S::combo, .customOrMacro = CustomOrMacroTab::macro, .macro = MacroTab::storedMacro},
            {custom + "Macro", "Macro Tab=Stored Macro"}, "StoredMacroView_JP_hiragana");
        row("remap, user macros", Tabs{.tab = S::remap, .customOrMacro = CustomOrMacroTab::macro},
            {custom + "Macro", "Macro Tab=user Macro"}, "UserMacroScrollView");
        row("remap, control targets", Tabs{.tab = S::remap, .to = ToTab::controls},
            {custom + "Single Keycode", to + "Contorols"}, "ControlKeysTab_to");
        row("macro, layer keys", Tabs{.tab = S::macro, .to = ToTab::layerAndModifierKeys}, {to + "Layer and Modifiers"},
            "LayerAndModifierKeys_to");
        row("combo, all targets", Tabs{.tab = S::combo, .to = ToTab::all}, {custom + "Single Keycode", to + "All"},
            "AllKeysView_To");
        row("modifiers", Tabs{.tab = S::deviceEdit, .from = FromTab::modifiers}, {from + "Modifiers"},
            "ModifierKeys_from");
        row("controls", Tabs{.tab = S::deviceEdit, .from = FromTab::controls}, {from + "Controls"}, "ControlKeys_from");
        row("symbols", Tabs{.tab = S::deviceEdit, .from = FromTab::symbols}, {from + "Symbols"}, "SymbolKeys_from");
        row("mouse", Tabs{.tab = S::deviceEdit, .from = FromTab::mouse}, {from + "Mouse"}, "MouseKeys_from");
        // The target tab is set as well, to show that device edit pays no attention to it.
        row("all", Tabs{.tab = S::deviceEdit, .from = FromTab::all, .to = ToTab::mouse}, {from + "All"},
            "AllKeysView_From");
    }
    void showsPickersAndPaletteByTabs() {
        QFETCH(int, tab);
        QFETCH(int, customOrMacro);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, macro);
        QFETCH(QStringList, pickers);
        QFETCH(QString, palette);
        PaletteFixture f;
        // Built on a fresh selection, then switched: the panel follows the model.
        CustomizeKeyAndMacroKeyView panel(f.context);
        // The fields are given by position, in the order Tabs declares them.
        applyTabs(*f.configuration->selections(),
                  Tabs{SelectedTab(tab), CustomOrMacroTab(customOrMacro), FromTab(from), ToTab(to), MacroTab(macro)});
        f.settle();
        QCOMPARE(pickerTexts(panel), pickers);
        QCOMPARE(panel.paletteName(), palette);
        // The panel itself is never shown in this test, so isVisible() would be false throughout.
        // isVisibleTo() asks whether the picker would appear if the panel did.
        for (SegmentedControl* picker : panel.pickers()) QVERIFY(picker->isVisibleTo(&panel));
        // Built straight on that selection: the same.
        CustomizeKeyAndMacroKeyView fresh(f.context);
        // No settle() before this: the constructor alone must arrive at what the switched panel
        // reached.
        QCOMPARE(pickerTexts(fresh), pickers);
        QCOMPARE(fresh.paletteName(), palette);
    }

    // Every picker writes its own field and nothing else: view state, which the undo history
    // leaves out.
    void pickerWritesOnlyItsField() {
        PaletteFixture f;
        Selections& s = *f.configuration->selections();
        std::vector<UndoStep> steps;
        // The sink collects every step the model reports while it is in place. It refers to the
        // local vector, so the previous sink has to return before the vector goes.
        auto previous = ChangeHub::instance().setStepSink([&](UndoStep&& step) { steps.push_back(std::move(step)); });
        CustomizeKeyAndMacroKeyView panel(f.context);
        panel.resize(1000, 360);

        struct Pick {
            SelectedTab tab;
            const char* picker;
            const char* segment;
        };
        // Each entry uses a tab that shows its picker, and the order counts: the third pick
        // chooses macros, without which the combo tab would not show the "Macro Tab" picker the
        // fourth one needs.
        const Pick picks[] = {
            {SelectedTab::deviceEdit, "From Customize Key", "Mouse"},
            {SelectedTab::macro, "To Customize tab", "Contorols"},
            {SelectedTab::remap, "display custom type", "Macro"},
            {SelectedTab::combo, "Macro Tab", "Stored Macro"},
        };
        for (const Pick& pick : picks) {
            {
                // The pause covers the tab switch alone. Its scope ends before the click, whose
                // step has to reach the sink.
                const RecordingPause quiet;
                s.setTab(pick.tab);
            }
            f.settle();
            const Tabs before{s.tab(), s.customOrMacroTab(), s.fromTab(), s.toTab(), s.macroTab()};
            // Cleared after settling, so that what is counted below comes from the click.
            steps.clear();
            SegmentedControl* picker = pickerNamed(panel, QString::fromLatin1(pick.picker));
            // clickSegment() dereferences the picker, so a missing one ends the test here, with
            // its title as the message.
            QVERIFY2(picker, pick.picker);
            clickSegment(picker, QString::fromUtf8(pick.segment));
            // One click gives one step holding one change, so a second field written along with
            // the first would be caught even if its value stayed the same.
            QCOMPARE(steps.size(), std::size_t(1));
            QCOMPARE(steps[0].changes.size(), std::size_t(1));
            QVERIFY(onlyChangesViewState(steps[0]));
            const Tabs after{s.tab(), s.customOrMacroTab(), s.fromTab(), s.toTab(), s.macroTab()};
            QCOMPARE(after.tab, before.tab);
            // For each field: the newly chosen value if this pick was meant for it, otherwise the
            // value from before the click. Having a QString on one side makes these comparisons of
            // text and not of pointers.
            QCOMPARE(int(after.from),
                     pick.picker == QStringLiteral("From Customize Key") ? int(FromTab::mouse) : int(before.from));
            QCOMPARE(int(after.to),
                     pick.picker == QStringLiteral("To Customize tab") ? int(ToTab::controls) : int(before.to));
            QCOMPARE(int(after.customOrMacro), pick.picker == QStringLiteral("display custom type")
                                                   ? int(CustomOrMacroTab::macro)
                                                   : int(before.customOrMacro));
            QCOMPARE(int(after.macro),
                     pick.picker == QStringLiteral("Macro Tab") ? int(MacroTab::storedMacro) : int(before.macro));
        }
        // Choosing the segment already chosen writes nothing.
        steps.clear();
        // The last pick left the panel on the combo tab with stored macros chosen, so this clicks
        // the current segment.
        clickSegment(pickerNamed(panel, QStringLiteral("Macro Tab")), QStringLiteral("Stored Macro"));
        QVERIFY(steps.empty());
        // Steps from here on go to the earlier sink again; this one would otherwise keep a
        // reference to a vector that is about to go.
        ChangeHub::instance().setStepSink(std::move(previous));

        // "Single Keycode" brings back the target picker with the target tab chosen before.
        clickSegment(pickerNamed(panel, QStringLiteral("display custom type")), QStringLiteral("Single Keycode"));
        f.settle();
        // The target tab chosen here was picked on the macro tab, in the second entry of the
        // table. So the tabs share one target choice, and showing macros in between did not lose
        // it.
        QCOMPARE(pickerTexts(panel), (QStringList{QStringLiteral("display custom type=Single Keycode"),
                                                  QStringLiteral("To Customize tab=Contorols")}));
        QCOMPARE(panel.paletteName(), QStringLiteral("ControlKeysTab_to"));
    }

    // A palette keeps its state while it stays in its place; another palette or place drops it.
    void paletteStateLastsWhileItStays() {
        PaletteFixture f;
        Selections& s = *f.configuration->selections();
        applyTabs(s, Tabs{.tab = SelectedTab::deviceEdit, .from = FromTab::all});
        CustomizeKeyAndMacroKeyView panel(f.context);
        // Searches the current palette on every call, since a replaced palette takes its search
        // field with it.
        auto searchOf = [&panel] { return panel.palette()->findChild<QLineEdit*>(QStringLiteral("searchField")); };
        QVERIFY(searchOf());
        QTest::keyClicks(searchOf(), QStringLiteral("shift"));
        QCOMPARE(searchOf()->text(), QStringLiteral("shift"));

        // A change the panel does not show keeps the palette and its search text.
        s.setToTab(ToTab::mouse);
        f.settle();
        QCOMPARE(searchOf()->text(), QStringLiteral("shift"));

        // Another palette, then "All" again: empty.
        s.setFromTab(FromTab::modifiers);
        f.settle();
        QCOMPARE(panel.paletteName(), QStringLiteral("ModifierKeys_from"));
        s.setFromTab(FromTab::all);
        f.settle();
        QVERIFY(searchOf());
        QVERIFY(searchOf()->text().isEmpty());

        // Remap and combo share one place: the palette stays; the macro tab is a place of its own.
        applyTabs(s, Tabs{.tab = SelectedTab::remap, .to = ToTab::all});
        f.settle();
        // Kept for its address. The name could not tell the palettes apart, because the macro
        // tab's palette below is an AllKeysView_To as well.
        const QWidget* remapPalette = panel.palette();
        s.setTab(SelectedTab::combo);
        f.settle();
        QCOMPARE(panel.palette(), remapPalette);
        s.setTab(SelectedTab::macro);
        f.settle();
        QVERIFY(panel.palette() != remapPalette);
        QCOMPARE(panel.paletteName(), QStringLiteral("AllKeysView_To"));
    }

    // The palette a place shows when the tab leaves it waits for the place's return, and comes
    // back as a new one would: no search text, the built-in keyboard, scrolled to the top, and
    // up to date with what changed meanwhile.
    void paletteOfAPlaceComesBackAfresh() {
        PaletteFixture f;
        Selections& s = *f.configuration->selections();
        applyTabs(s, Tabs{.tab = SelectedTab::remap, .to = ToTab::all});
        CustomizeKeyAndMacroKeyView panel(f.context);
        panel.resize(900, 320);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // This pointer, like the search field and scroll bar taken from it, is used again after
        // the tab has left and returned. That works because the panel hides a place's palette and
        // keeps it.
        QWidget* all = panel.palette();
        auto* search = all->findChild<QLineEdit*>(QStringLiteral("searchField"));
        QVERIFY(search);
        QTest::keyClicks(search, QStringLiteral("a"));
        f.settle();
        QScrollBar* bar = all->findChild<QScrollArea*>()->verticalScrollBar();
        // There has to be something to scroll even with the search text entered; otherwise the
        // return to the top, checked below, would prove nothing.
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());

        s.setTab(SelectedTab::deviceEdit);
        f.settle();
        QVERIFY(panel.palette() != all);
        QVERIFY(all->isHidden());
        // Returns by the combo tab and not by remap, which works because the two share a place.
        s.setTab(SelectedTab::combo);
        f.settle();
        QCOMPARE(panel.palette(), all); // kept, not made anew
        QVERIFY(search->text().isEmpty());
        QCOMPARE(bar->value(), bar->minimum());

        // The drawn source keyboard: full size, then away and back.
        applyTabs(s, Tabs{.tab = SelectedTab::deviceEdit, .from = FromTab::qwertyKeyboard});
        f.settle();
        auto* keyboard = qobject_cast<SourceKeyboardView*>(panel.palette());
        QVERIFY(keyboard);
        // Segment 1 is the full size. Its label is read from the picker itself, so the click does
        // not depend on the wording.
        clickSegment(keyboard->sizePicker(), keyboard->sizePicker()->label(1));
        QCOMPARE(keyboard->keyboardSize(), BuiltInOrFullSize::fullSize);
        s.setTab(SelectedTab::macro);
        f.settle();
        // Meanwhile the region changes: the keyboard follows it once it is back.
        const KeycodeRegion region =
            keyboard->region() == KeycodeRegion::JIS ? KeycodeRegion::ANSI : KeycodeRegion::JIS;
        // The new region was picked to differ from the one the keyboard shows, so the check at the
        // end cannot pass by accident.
        f.configuration->keymap()->setKeycodeRegion(region);
        f.settle();
        s.setTab(SelectedTab::deviceEdit);
        f.settle();
        // The same widget is back, so the starting size below comes from a reset and not from a
        // new view.
        QCOMPARE(panel.palette(), keyboard);
        QCOMPARE(keyboard->keyboardSize(), BuiltInOrFullSize::builtIn);
        QCOMPARE(keyboard->sizePicker()->currentIndex(), 0);
        QCOMPARE(keyboard->region(), region);

        // Another palette chosen for a place while the tab is elsewhere (an undo, say): made anew.
        const QPointer<QWidget> kept = panel.palette();
        // The tab leaves first and the from tab changes after, so the choice for the device edit
        // place changes while that place is out of sight.
        s.setTab(SelectedTab::remap);
        s.setFromTab(FromTab::controls);
        f.settle();
        s.setTab(SelectedTab::deviceEdit);
        f.settle();
        QCOMPARE(panel.paletteName(), QStringLiteral("ControlKeys_from"));
        // An object given to deleteLater() goes when its deferred delete event is handled, which
        // processing events from a test does not ensure. Sending those events directly makes the
        // result certain, and the QPointer turns null by itself once the widget is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!kept);
    }

    // At most 300 high whatever room there is, with the picker row directly on the palette.
    void paletteAtMost300High() {
        PaletteFixture f;
        f.configuration->selections()->setTab(SelectedTab::deviceEdit);
        f.configuration->selections()->setFromTab(FromTab::controls);
        CustomizeKeyAndMacroKeyView panel(f.context);
        // 900 leaves far more height than the palette may take, so it is the bound and not a lack
        // of room that keeps it small.
        panel.resize(900, 900);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QCOMPARE(panel.paletteArea()->maximumHeight(), 300);
        QVERIFY(panel.paletteArea()->height() <= 300);
        const QRect picker = panel.pickers().front()->geometry();
        // QRect::bottom() is top + height - 1, so touching widgets differ by 1: a picker row from
        // 0 with height 30 has its bottom at 29, and the palette begins at 30.
        QVERIFY(panel.paletteArea()->geometry().top() - picker.bottom() <= 1);
        // The list scrolls inside the area.
        auto* scroll = qobject_cast<QScrollArea*>(panel.palette());
        QVERIFY(scroll);
        // A range above zero means the content is taller than the area, so the bound hides nothing
        // for good: the rest can be scrolled to.
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        panel.resize(900, 360);
        QVERIFY(panel.grab().save(screenshotPath(QStringLiteral("panel_controls"))));
    }

    // The window's editor hosts the panel in every tab.
    void pluggedIntoTheEditor() {
        PaletteFixture f;
        f.configuration->selections()->setTab(SelectedTab::deviceEdit);
        f.configuration->selections()->setFromTab(FromTab::modifiers);
        // Declared before the view, and so destroyed after it, which the reference requires.
        const HostedViews views = HostedViews::standard(); // the view keeps a reference
        ConfigurationView view(f.context, views);
        view.resize(1100, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // findChild() searches all levels below the view, so the test does not depend on where the
        // editor places the panel.
        auto* panel = view.findChild<CustomizeKeyAndMacroKeyView*>();
        QVERIFY(panel);
        QCOMPARE(panel->paletteName(), QStringLiteral("ModifierKeys_from"));
        QVERIFY(view.grab().save(screenshotPath(QStringLiteral("editor_device_edit"))));
        f.configuration->selections()->setFromTab(FromTab::all);
        f.settle();
        QVERIFY(view.grab().save(screenshotPath(QStringLiteral("editor_device_edit_all"))));
        f.configuration->selections()->setTab(SelectedTab::macro);
        f.settle();
        // Searched again instead of using the pointer from above, because the check is that the
        // macro tab has a panel, not that it is the same one.
        QVERIFY(view.findChild<CustomizeKeyAndMacroKeyView*>());
    }

    // Another configuration brings its own tabs.
    void followsTheConfiguration() {
        PaletteFixture f;
        CustomizeKeyAndMacroKeyView panel(f.context);
        auto other =
            makeTemplateConfiguration(KeyboardProduct::scratch, KeycodeRegion::ANSI, KeyboardSize::fullSize, false);
        // Set before the view model gets the configuration, so the panel has to read the tabs on
        // the change of configuration and cannot rely on being told of them one by one.
        other->selections()->setTab(SelectedTab::deviceEdit);
        other->selections()->setFromTab(FromTab::symbols);
        f.viewModel.setConfiguration(other);
        f.settle();
        // The first configuration was never given any tabs here, so these texts can only come from
        // the new one.
        QCOMPARE(pickerTexts(panel), QStringList{QStringLiteral("From Customize Key=Symbols")});
        QCOMPARE(panel.paletteName(), QStringLiteral("SymbolKeys_from"));
        // The old configuration's changes no longer reach it.
        f.configuration->selections()->setTab(SelectedTab::macro);
        // Gives a stray notification the time to arrive; without it the check below would hold
        // even if the panel still listened to the old configuration.
        f.settle();
        QCOMPARE(panel.paletteName(), QStringLiteral("SymbolKeys_from"));
    }
};

QTEST_MAIN(PalettePanelTest)
#include "palette_panel_test.moc"
