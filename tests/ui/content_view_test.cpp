#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>
#include <QToolBar>
#include <QUndoStack>

#include "../core/CapturedDiagnostics.h"
#include "AppFixture.h"
#include "UserPointer.h"
#include "app/ConfigurationView.h"
#include "app/IntroductionView.h"
#include "app/SidebarColumn.h"
#include "app/support/UndoBridge.h"
#include "model/actions/ToDetail.h"
#include "platform/DragPayload.h"
#include "views/combos/ComboListView.h"
#include "views/macros/UserMacrosListView.h"
#include "runtime/Animations.h"
#include "runtime/SlideTransition.h"
#include "runtime/WorkAhead.h"
#include "views/widgets/SwitchButton.h"
#include "model/actions/StoredMacros.h"
#include "views/widgets/SegmentedControl.h"
#include "views/widgets/PlaceholderPane.h"

using namespace kq;
using kq::test::AppFixture;
using Slot = ConfigurationView::Slot;

namespace {

QString titleOf(QWidget* pane) {
    auto* placeholder = qobject_cast<PlaceholderPane*>(pane);
    return placeholder ? placeholder->title() : QString();
}

void clickTab(ConfigurationView& editor, SelectedTab tab) {
    SegmentedControl* picker = editor.tabPicker();
    for (int i = 0; i < picker->count(); ++i) {
        if (picker->tag(i) == static_cast<int>(tab))
            QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(i).center());
    }
    AppFixture::settle();
}

// What a macro cell puts on a drag.
QMimeData* macroPayload(const std::shared_ptr<Macro>& macro) { return makeMimeData(DragClass{.macro = macro}); }

// Drags `data` over the row and drops it there, as a drag from another view would.
bool dropOnRow(ConfigurationListView& list, const QModelIndex& row, const QMimeData* data) {
    const QPoint at = list.visualRect(row).center();
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &move);
    if (!move.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &drop);
    return drop.isAccepted();
}

std::size_t macroCount(const std::shared_ptr<Configuration>& configuration) {
    return configuration->macroCollection()->collection().size();
}

} // namespace

class ContentViewTest : public QObject {
    Q_OBJECT
private slots:
    void emptyStoreShowsTheIntroduction() {
        AppFixture f;
        KeyquiltApp& app = f.start();
        QVERIFY(app.viewModel().isPlaceholder());
        QCOMPARE(app.viewModel().keyMetrics(), (KeyMetrics{1.0, Configuration::placeholder()->displayKeySize()}));
        QCOMPARE(f.model().configurationCount(), 0);
        QCOMPARE(f.model().rowCount(), 1); // only the "Sample" row
        QVERIFY(!f.list().isExpanded(f.model().sampleHeaderIndex()));
        QVERIFY(f.content().editor()->showsIntroduction());
        QVERIFY(f.content().editor()->introduction()->isVisible());
        QVERIFY(introductionMessages().contains(f.content().editor()->introduction()->currentMessage()));
        QCOMPARE(app.window().windowTitle(), QStringLiteral("Keyquilt"));
        QVERIFY(!f.content().isInspectorPresented());
        f.content().toggleInspectorAction()->trigger();
        QVERIFY(f.content().inspector()->isVisible());
        QVERIFY(f.content().inspector()->showsHint());
        // Undo has nothing to act on.
        QVERIFY(f.windowAction(QKeySequence::Undo));
        QVERIFY(!f.windowAction(QKeySequence::Undo)->isEnabled());
    }

    void rowsSortByNameAndFollowARename() {
        AppFixture f;
        const auto ids = f.seed({"Layout 10", "layout 9", "zeta", "beta", "\u00C4pfel", "alpha", "Alpha"});
        KeyquiltApp& app = f.start();
        // Case does not count, digits by value, accented letters beside their base letter.
        const QStringList sorted{"Alpha", "alpha", "\u00C4pfel", "beta", "layout 9", "Layout 10", "zeta"};
        QCOMPARE(f.rowNames(), sorted);
        QCOMPARE(app.library().decodeCount(), std::size_t(0)); // listed, not read

        f.clickRow(ids[2]); // zeta
        QCOMPARE(app.library().decodeCount(), std::size_t(1));
        QCOMPARE(app.viewModel().configuration()->id(), ids[2]);
        QCOMPARE(app.window().windowTitle(), QStringLiteral("zeta"));
        QLineEdit* field = f.renameChosen();
        QVERIFY(field);
        QCOMPARE(f.list().nameFieldRow(), f.model().indexOf(ids[2]));
        QCOMPARE(field->text(), QStringLiteral("zeta"));
        QCOMPARE(field->placeholderText(), QStringLiteral("Configuration name"));
        // The name is selected, the focus in the field: typing replaces it.
        QCOMPARE(field->selectedText(), QStringLiteral("zeta"));
        QVERIFY(field->hasFocus());

        QTest::keyClicks(field, QStringLiteral("Layout 2"));
        AppFixture::settle();
        // While the name is typed its row stays where it is: no row moves under the pointer.
        QCOMPARE(f.rowNames(),
                 (QStringList{"Alpha", "alpha", "\u00C4pfel", "beta", "layout 9", "Layout 10", "Layout 2"}));
        QCOMPARE(f.list().nameField(), field);
        QCOMPARE(f.list().nameFieldRow(), f.model().indexOf(ids[2]));
        QCOMPARE(field->text(), QStringLiteral("Layout 2"));
        QVERIFY(field->hasFocus());
        QCOMPARE(app.window().windowTitle(), QStringLiteral("Layout 2"));
        QVERIFY(f.list().selectionModel()->isSelected(f.model().indexOf(ids[2])));

        // The keystrokes are one step of undo.
        QAction* undo = f.windowAction(QKeySequence::Undo);
        QVERIFY(undo && undo->isEnabled());
        undo->trigger();
        AppFixture::settle();
        QCOMPARE(f.rowNames(), sorted);
        QCOMPARE(field->text(), QStringLiteral("zeta"));
        QCOMPARE(app.window().windowTitle(), QStringLiteral("zeta"));
        f.windowAction(QKeySequence::Redo)->trigger();
        AppFixture::settle();
        QCOMPARE(f.rowNames().at(6), QStringLiteral("Layout 2"));
        // Once the rename ends the row goes to its place by its name, still chosen.
        QTest::keyClick(field, Qt::Key_Return);
        AppFixture::settle();
        QCOMPARE(f.rowNames(),
                 (QStringList{"Alpha", "alpha", "\u00C4pfel", "beta", "Layout 2", "layout 9", "Layout 10"}));
        QVERIFY(f.list().selectionModel()->isSelected(f.model().indexOf(ids[2])));

        // The new name is stored.
        QVERIFY(app.autosave().flushAll());
        QCOMPARE(app.store().list().front().name, std::string("Alpha"));
        QCOMPARE(QString::fromStdString(app.store().list().at(4).name), QStringLiteral("Layout 2"));
    }

    // A double-click on another row while a rename goes on ends the rename with its first click,
    // which moves the renamed row to its place and the rows between: the rename that the
    // double-click opens is still that of the row it was aimed at.
    void doubleClickAfterARenameRenamesTheRowAimedAt() {
        AppFixture f;
        f.views = HostedViews::standard();
        const auto ids = f.seed({"beta", "delta", "gamma", "zeta"});
        KeyquiltApp& app = f.start();
        app.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app.window()));
        f.clickRow(ids[3]); // zeta
        QLineEdit* field = f.renameChosen();
        QVERIFY(field);
        QTest::keyClicks(field, QStringLiteral("alpha"));
        AppFixture::settle();
        QCOMPARE(f.rowNames(), (QStringList{"beta", "delta", "gamma", "alpha"}));
        const QPoint aimed = f.list().viewport()->mapToGlobal(f.list().visualRect(f.model().indexOf(ids[1])).center());
        // As a person double-clicks: the window runs its event loop between the two clicks.
        QWindow* window = kq::test::windowAt(aimed);
        QVERIFY(window);
        QTest::mouseClick(window, Qt::LeftButton, {}, window->mapFromGlobal(aimed));
        AppFixture::settle();
        QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval - 50; // the second click comes soon after
        QTest::mouseClick(window, Qt::LeftButton, {}, window->mapFromGlobal(aimed));
        AppFixture::settle();
        QCOMPARE(f.rowNames(), (QStringList{"alpha", "beta", "delta", "gamma"}));
        QCOMPARE(app.viewModel().configuration()->id(), ids[1]);
        QTRY_VERIFY(f.list().nameField());
        QCOMPARE(f.list().nameFieldRow(), f.model().indexOf(ids[1]));
        QCOMPARE(qobject_cast<QLineEdit*>(f.list().nameField())->text(), QStringLiteral("delta"));
    }

    void deletingClearsTheSelectionAndShowsTheIntroduction() {
        AppFixture f;
        const auto ids = f.seed({"A", "B", "C"});
        KeyquiltApp& app = f.start();
        f.content().toggleInspectorAction()->trigger();

        // Deleting a row that is not selected also clears the selection.
        f.clickRow(ids[1]);
        QVERIFY(!f.content().editor()->showsIntroduction());
        QVERIFY(!f.content().inspector()->showsHint());
        std::unique_ptr<QMenu> menu(f.list().contextMenuFor(f.model().indexOf(ids[2]), nullptr));
        QCOMPARE(menu->actions().size(), 2);
        QCOMPARE(menu->actions().back()->text(), QStringLiteral("delete"));
        menu->actions().back()->trigger();
        AppFixture::settle();
        QVERIFY(app.viewModel().isPlaceholder());
        QCOMPARE(f.rowNames(), (QStringList{"A", "B"}));
        QVERIFY(!app.store().contains(ids[2]));
        QVERIFY(f.list().selectionModel()->selectedRows().isEmpty());
        QCOMPARE(f.list().nameField(), nullptr);
        QVERIFY(f.content().editor()->showsIntroduction());
        QVERIFY(f.content().inspector()->showsHint());

        // Deleting the selected configuration.
        f.clickRow(ids[0]);
        QCOMPARE(app.window().windowTitle(), QStringLiteral("A"));
        f.content().deleteConfiguration(ids[0]);
        AppFixture::settle();
        QVERIFY(f.content().editor()->showsIntroduction());
        QVERIFY(f.content().editor()->introduction()->isVisible());
        QVERIFY(f.content().inspector()->showsHint());
        QCOMPARE(app.window().windowTitle(), QStringLiteral("Keyquilt"));
        QCOMPARE(f.rowNames(), QStringList{"B"});
        QVERIFY(!app.store().contains(ids[0]));
        // Undo has the deletion to bring back.
        QCOMPARE(f.windowAction(QKeySequence::Undo)->text(), QStringLiteral("Undo Delete \"A\""));
    }

    void tabsSwapTheHostedViewsAndTheInspector() {
        AppFixture f;
        const auto ids = f.seed({"combo first", "other"}, SelectedTab::combo);
        f.holdAutosave(); // what waits to be saved is looked at
        KeyquiltApp& app = f.start();
        f.content().toggleInspectorAction()->trigger();
        ConfigurationView& editor = *f.content().editor();
        SidebarColumn& inspector = *f.content().inspector();

        // A configuration stored in the combo tab opens there.
        f.clickRow(ids[0]);
        const auto configuration = app.viewModel().configuration();
        QCOMPARE(editor.tabPicker()->currentTag(), int(SelectedTab::combo));
        QCOMPARE(editor.tabPicker()->label(0), QStringLiteral("Macro"));
        QCOMPARE(editor.tabPicker()->label(1), QStringLiteral("DeviceEdit"));
        QCOMPARE(titleOf(inspector.inspector()), QStringLiteral("Combo Inspector"));

        struct Expected {
            SelectedTab tab;
            bool selector, comboList, macro, allDevice;
            QString inspector;
        };
        const Expected steps[] = {
            {SelectedTab::combo, true, true, false, true, "Combo Inspector"},
            {SelectedTab::remap, true, false, false, true, "Remap Inspector"},
            {SelectedTab::combo, true, true, false, true, "Combo Inspector"},
            {SelectedTab::macro, false, false, true, false, "Macro Inspector"},
            {SelectedTab::deviceEdit, false, false, false, true, "Device Inspector"},
        };
        QWidget* palettes = editor.hostedView(Slot::palettes);
        QVERIFY(palettes);
        QHash<int, QPointer<QWidget>> shownBefore;
        QPointer<QWidget> keyboardEver;
        for (const auto& step : steps) {
            QPointer<QWidget> selectorBefore = editor.hostedView(Slot::selectConditionAndLayer);
            QPointer<QWidget> keyboardBefore = editor.hostedView(Slot::allDevice);
            QPointer<QWidget> inspectorBefore = inspector.inspector();
            const bool tabChanges = configuration->selections()->tab() != step.tab;
            clickTab(editor, step.tab);
            const QString at = QStringLiteral("tab %1").arg(int(step.tab));
            QVERIFY2(configuration->selections()->tab() == step.tab, qPrintable(at));
            QVERIFY2(bool(editor.hostedView(Slot::selectConditionAndLayer)) == step.selector, qPrintable(at));
            QVERIFY2(bool(editor.hostedView(Slot::comboList)) == step.comboList, qPrintable(at));
            QVERIFY2(bool(editor.hostedView(Slot::macro)) == step.macro, qPrintable(at));
            QVERIFY2(bool(editor.hostedView(Slot::allDevice)) == step.allDevice, qPrintable(at));
            QVERIFY2(editor.hostedView(Slot::palettes) == palettes, qPrintable(at)); // in every tab, kept
            // Views that stay in the new tab are kept, not made anew.
            if (step.selector && selectorBefore)
                QVERIFY(editor.hostedView(Slot::selectConditionAndLayer) == selectorBefore);
            if (step.allDevice && keyboardBefore) QVERIFY(editor.hostedView(Slot::allDevice) == keyboardBefore);
            QCOMPARE(titleOf(inspector.inspector()), step.inspector);
            // The inspector that leaves is kept for its tab's return, not made anew.
            if (tabChanges) QVERIFY2(inspectorBefore && inspectorBefore->isHidden(), qPrintable(at));
            if (QWidget* before = shownBefore.value(int(step.tab)))
                QVERIFY2(inspector.inspector() == before, qPrintable(at));
            shownBefore[int(step.tab)] = inspector.inspector();
            // The keyboard hidden in the macro tab is the one that comes back after it.
            if (step.allDevice && keyboardEver)
                QVERIFY2(editor.hostedView(Slot::allDevice) == keyboardEver, qPrintable(at));
            if (step.allDevice) keyboardEver = editor.hostedView(Slot::allDevice);
        }
        // The combo list sits left of the keyboard.
        clickTab(editor, SelectedTab::combo);
        QVERIFY(editor.hostedView(Slot::comboList)->x() < editor.hostedView(Slot::allDevice)->x());

        // A switch is no step of undo, and it is saved as what the user looks at, not as an edit.
        QVERIFY(!f.windowAction(QKeySequence::Undo)->isEnabled());
        QVERIFY(app.autosave().isViewDirty(ids[0]));
        QVERIFY(!app.autosave().isDirty(ids[0]));
        clickTab(editor, SelectedTab::deviceEdit);
        QCOMPARE(titleOf(inspector.inspector()), QStringLiteral("Device Inspector"));

        // Another configuration in a different tab: the inspector follows; with the same tab it
        // keeps the inspector that is open. Reading it adds nothing to the history on show.
        QVERIFY(app.autosave().flushAll());
        const int stepsBefore = app.undo().stack(ids[0])->count();
        f.clickRow(ids[1]);
        QCOMPARE(app.undo().stack(ids[0])->count(), stepsBefore);
        QVERIFY(!app.autosave().isDirty(ids[0])); // nor is it taken for an edit to save
        QCOMPARE(titleOf(inspector.inspector()), QStringLiteral("Combo Inspector"));
        QPointer<QWidget> comboInspector = inspector.inspector();
        clickTab(editor, SelectedTab::deviceEdit);
        QVERIFY(comboInspector && comboInspector->isHidden());
        QVERIFY(inspector.inspector() != comboInspector.data());
        f.clickRow(ids[0]);
        QCOMPARE(titleOf(inspector.inspector()), QStringLiteral("Device Inspector"));
        QPointer<QWidget> deviceInspector = inspector.inspector();
        f.clickRow(ids[1]);
        QVERIFY(deviceInspector);
        QCOMPARE(inspector.inspector(), deviceInspector.data());

        // The tab is stored with the configuration: the next start opens it there.
        QVERIFY(app.autosave().flushAll());
        ConfigurationLibrary nextStart(app.store());
        nextStart.reload();
        const auto stored = nextStart.load(ids[1]).configuration;
        QVERIFY(stored);
        QCOMPARE(stored->selections()->tab(), SelectedTab::deviceEdit);
    }

    // With the animation switch off a tab change lands at once: the views that come in are not
    // left fading in, where a grab or a user sees them blank.
    void tabChangeWithoutAnimationsShowsTheViewsAtOnce() {
        Animations::Disabled still;
        AppFixture f;
        f.views = HostedViews::standard();
        const auto ids = f.seed({"still"}, SelectedTab::remap);
        f.start();
        f.clickRow(ids[0]);
        ConfigurationView& editor = *f.content().editor();
        for (SelectedTab tab : {SelectedTab::macro, SelectedTab::combo, SelectedTab::deviceEdit, SelectedTab::macro}) {
            clickTab(editor, tab);
            for (std::size_t i = 0; i < ConfigurationView::slotCount; ++i) {
                QWidget* view = editor.hostedView(static_cast<Slot>(i));
                if (!view) continue;
                QVERIFY2(view->isVisible() && !view->graphicsEffect(),
                         qPrintable(QStringLiteral("tab %1, slot %2").arg(int(tab)).arg(i)));
            }
        }
    }

    // A click on a tab whose inspector was not made yet (right after an open, before the idle work)
    // leaves the inspector for behind the slide's first frame, which then comes without it, and
    // shows it before any other work left for after that frame: one frame late, not the slide's
    // length late.
    void anInspectorNotMadeYetComesOneFrameAfterItsTab() {
        QVERIFY(Animations::enabled());
        const ManualWorkAheadClock noPause; // the user never pauses: nothing is made ahead
        AppFixture f;
        f.views = HostedViews::standard();
        const auto ids = f.seed({"just opened"}, SelectedTab::remap);
        KeyquiltApp& app = f.start();
        f.content().setInspectorPresented(true);
        f.clickRow(ids[0]);
        ConfigurationView& editor = *f.content().editor();
        SidebarColumn& sidebar = *f.content().inspector();
        QTRY_VERIFY_WITH_TIMEOUT(!anySlideRuns(), 10000);
        QCOMPARE(sidebar.inspectorTab(), std::optional(SelectedTab::remap));
        const QPointer<QWidget> leaving = sidebar.inspector();
        QVERIFY(leaving && leaving->isVisible());

        // Counts the window's frames that begin without the device inspector, and those of them
        // with no inspector on show at all.
        struct Frames : QObject {
            SidebarColumn* sidebar = nullptr;
            QPointer<QWidget> leaving;
            int without = 0, blank = 0;
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() != QEvent::UpdateRequest || sidebar->inspectorTab() == SelectedTab::deviceEdit)
                    return false;
                ++without;
                if (!leaving || !leaving->isVisible()) ++blank;
                return false;
            }
        } frames;
        frames.sidebar = &sidebar;
        frames.leaving = leaving;
        app.window().installEventFilter(&frames);

        SegmentedControl* picker = editor.tabPicker();
        int segment = 0;
        while (picker->tag(segment) != int(SelectedTab::deviceEdit)) ++segment;
        test::pointerClick(test::screenPoint(picker, picker->segmentRect(segment)));
        QCOMPARE(app.viewModel().configuration()->selections()->tab(), SelectedTab::deviceEdit);
        QTRY_VERIFY_WITH_TIMEOUT(sidebar.inspectorTab() == SelectedTab::deviceEdit, 10000);
        app.window().removeEventFilter(&frames);
        // The tab's first frame came without it, the next with it.
        QCOMPARE(frames.without, 1);
        // Meanwhile the last tab's inspector stayed: the column never showed blank.
        QCOMPARE(frames.blank, 0);
        QVERIFY(sidebar.inspector() && sidebar.inspector()->isVisible());
        QVERIFY(leaving->isHidden());
    }

    // The views kept for a tab's return come back with their own state afresh, as new views: the
    // combo list sorted, the macro list without search text. The selection, in the model, stays.
    void keptViewsComeBackWithTheirStateAfresh() {
        Animations::Disabled still;
        AppFixture f;
        f.views = HostedViews::standard();
        const auto ids = f.seed({"afresh"}, SelectedTab::combo);
        f.start();
        f.clickRow(ids[0]);
        ConfigurationView& editor = *f.content().editor();
        auto* combos = editor.findChild<ComboListView*>();
        QVERIFY(combos);
        combos->sortSwitch()->click();
        QVERIFY(!combos->isSorted());
        clickTab(editor, SelectedTab::macro);
        auto* macros = editor.findChild<UserMacrosListView*>();
        QVERIFY(macros);
        QTest::keyClicks(macros->searchField(), QStringLiteral("user"));
        QCOMPARE(macros->searchText(), QStringLiteral("user"));

        clickTab(editor, SelectedTab::combo);
        QCOMPARE(editor.findChild<ComboListView*>(), combos); // kept, not made anew
        QVERIFY(combos->isSorted());
        QVERIFY(combos->sortSwitch()->isChecked());
        clickTab(editor, SelectedTab::macro);
        QCOMPARE(editor.findChild<UserMacrosListView*>(), macros);
        QVERIFY(macros->searchText().isEmpty());
        QVERIFY(macros->clearButton()->isHidden());
    }

    void sampleGroupsOpenTheirPaneInTheDetailColumn() {
        AppFixture f;
        const auto ids = f.seed({"mine"});
        KeyquiltApp& app = f.start();
        f.clickRow(ids[0]);

        // The "Sample" row opens and closes with a click; its groups are listed in order.
        const QModelIndex header = f.model().sampleHeaderIndex();
        QCOMPARE(header.data().toString(), QStringLiteral("Sample"));
        QTest::mouseClick(f.list().viewport(), Qt::LeftButton, {}, f.list().visualRect(header).center());
        QVERIFY(f.list().isExpanded(header));
        QStringList groups;
        for (int i = 0; i < f.model().rowCount(header); ++i) groups << f.model().index(i, 0, header).data().toString();
        QCOMPARE(groups, (QStringList{"Layouts for Japanese and English", "Layouts for English", "Layer Sample"}));

        const QModelIndex english = f.model().sampleGroupIndex(1);
        QTest::mouseClick(f.list().viewport(), Qt::LeftButton, {}, f.list().visualRect(english).center());
        AppFixture::settle();
        QVERIFY(f.content().samplePane());
        QVERIFY(f.content().samplePane()->isVisible());
        QCOMPARE(titleOf(f.content().samplePane()), QStringLiteral("Layouts for English"));
        QVERIFY(app.viewModel().isPlaceholder());
        QVERIFY(f.list().selectionModel()->isSelected(english));
        QCOMPARE(app.window().windowTitle(), QStringLiteral("Keyquilt"));

        // Back to the configuration: the pane goes, the editor returns.
        f.clickRow(ids[0]);
        QVERIFY(!f.content().samplePane());
        QVERIFY(f.content().editor()->isVisible());
        QVERIFY(!f.content().editor()->showsIntroduction());

        QTest::mouseClick(f.list().viewport(), Qt::LeftButton, {}, f.list().visualRect(header).center());
        QVERIFY(!f.list().isExpanded(header));
    }

    void exportActionOnlyWhileAConfigurationIsSelected() {
        AppFixture f;
        const auto ids = f.seed({"only"});
        KeyquiltApp& app = f.start();
        QAction* exportAction = f.content().exportAction();
        QWidget* button = app.window().toolBar()->widgetForAction(exportAction);
        QVERIFY(button);
        QCOMPARE(exportAction->text(), QStringLiteral("export configuration"));
        QVERIFY(!exportAction->isVisible());
        QVERIFY(!button->isVisible());
        QVERIFY(app.window().toolBar()->widgetForAction(f.content().addConfigAction())->isVisible());
        QVERIFY(app.window().toolBar()->widgetForAction(f.content().toggleInspectorAction())->isVisible());

        f.clickRow(ids[0]);
        QVERIFY(exportAction->isVisible() && exportAction->isEnabled());
        QVERIFY(button->isVisible());
        exportAction->trigger();
        QVERIFY(f.content().editor()->exportSheet());
        QTRY_VERIFY(f.content().editor()->exportSheet()->isVisible());
        f.content().editor()->exportSheet()->reject();
        AppFixture::settle();
        QTRY_VERIFY(!f.content().editor()->exportSheet());
        exportAction->trigger(); // shows again after it was closed
        QTRY_VERIFY(f.content().editor()->exportSheet() && f.content().editor()->exportSheet()->isVisible());
        f.content().editor()->exportSheet()->reject();

        f.content().deleteConfiguration(ids[0]);
        AppFixture::settle();
        QVERIFY(!exportAction->isVisible());
        QVERIFY(!button->isVisible());
    }

    void droppedMacroLandsInThatRowsConfiguration() {
        AppFixture f;
        const auto ids = f.seed({"edited", "target"});
        KeyquiltApp& app = f.start();
        f.clickRow(ids[0]);
        const auto edited = app.viewModel().configuration();

        auto macro = kq::test::macroNamed("greeting", {std::make_shared<ToDetail_macro>(ToKeycode::LetterKeys::h)});
        std::unique_ptr<QMimeData> data(macroPayload(macro));

        // On a row that is not selected: added there, saved at once, the selection unchanged.
        QVERIFY(dropOnRow(f.list(), f.model().indexOf(ids[1]), data.get()));
        QVERIFY(!app.autosave().isDirty(ids[0])); // no edit of the selected configuration
        const auto target = f.model().load(ids[1]).configuration;
        QVERIFY(target);
        QCOMPARE(macroCount(target), std::size_t(1));
        QCOMPARE(target->macroCollection()->collection().front()->name(), std::string("greeting"));
        QCOMPARE(macroCount(edited), std::size_t(0));
        QCOMPARE(app.viewModel().configuration(), edited);
        const auto stored = ConfigurationLibrary::decode(*app.store().loadCoding(ids[1]), ids[1]);
        QCOMPARE(macroCount(stored), std::size_t(1));
        QVERIFY(!f.windowAction(QKeySequence::Undo)->isEnabled()); // not in the history on show
        QCOMPARE(app.undo().stack(ids[1])->count(), 1);            // but in its own

        // The same macro again: a second macro with its own id.
        QVERIFY(dropOnRow(f.list(), f.model().indexOf(ids[1]), data.get()));
        const auto macros = target->macroCollection()->collection();
        QCOMPARE(macros.size(), std::size_t(2));
        QVERIFY(macros[0]->id() != macros[1]->id());

        // On the selected row: an undoable step; a built-in macro becomes a user macro.
        // The macro alone under its own type is taken as well.
        QMimeData builtIn;
        builtIn.setData(QString::fromLatin1(mime::kMacro),
                        QByteArray::fromStdString(storedMacros().find("()")->toJson().dump()));
        QVERIFY(dropOnRow(f.list(), f.model().indexOf(ids[0]), &builtIn));
        QCOMPARE(macroCount(edited), std::size_t(1));
        QVERIFY(!edited->macroCollection()->collection().front()->dictionary_key());
        f.windowAction(QKeySequence::Undo)->trigger();
        QCOMPARE(macroCount(edited), std::size_t(0));

        // What is not a macro is refused, and lands nowhere.
        QMimeData broken;
        broken.setData(QString::fromLatin1(mime::kMacro), "{\"name\": 1}");
        QVERIFY(!dropOnRow(f.list(), f.model().indexOf(ids[1]), &broken));
        std::unique_ptr<QMimeData> key(makeMimeData(DragClass{.toDetail = std::make_shared<ToDetail>()}));
        QVERIFY(!dropOnRow(f.list(), f.model().indexOf(ids[1]), key.get()));
        QMimeData text;
        text.setText(QStringLiteral("hello"));
        QVERIFY(!dropOnRow(f.list(), f.model().indexOf(ids[1]), &text));
        QVERIFY(!dropOnRow(f.list(), f.model().sampleHeaderIndex(), data.get()));
        QCOMPARE(macroCount(target), std::size_t(2));
        QCOMPARE(macroCount(edited), std::size_t(0));

        // The target's own history holds its drops.
        QCOMPARE(app.undo().stack(ids[1])->count(), 2);
        app.undo().stack(ids[1])->undo();
        QCOMPARE(macroCount(target), std::size_t(1));
    }

    void importReportsOnlyRealFailures() {
        AppFixture f;
        KeyquiltApp& app = f.start();
        const QString folder = f.dir.path();
        auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile file(folder + "/" + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        write("notes.json", "these are notes");
        write("shared.json", QByteArray::fromStdString(kq::test::smallConfiguration("Shared")->toJson().dump()));

        kq::test::CapturedDiagnostics printed;
        // Cancelling the panel: nothing happens, no alert.
        f.dialogs.answers = {QString()};
        f.content().importConfiguration();
        QTRY_COMPARE(f.dialogs.opened, 1);
        AppFixture::settle();
        QVERIFY(!f.content().alert());
        QCOMPARE(f.model().configurationCount(), 0);
        QCOMPARE(printed.text(), std::string("Import configuration file\n")); // and nothing about the file

        // A file that is no configuration: "Import Failed" with the file on a second line and the reason
        // on a third.
        f.dialogs.answers = {folder + "/notes.json"};
        f.content().importConfiguration();
        QTRY_VERIFY(f.content().alert());
        QMessageBox* alert = f.content().alert();
        QCOMPARE(alert->windowTitle(), QStringLiteral("Import Failed"));
        const QStringList lines = alert->informativeText().split('\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("Failed to Load Configuration."));
        QCOMPARE(lines[1], QDir::toNativeSeparators(folder + "/notes.json"));
        QVERIFY(!lines[2].isEmpty());
        QCOMPARE(f.content().alertMessage(), alert->informativeText());
        QCOMPARE(alert->buttons().size(), 1);
        QCOMPARE(alert->buttons().front()->text().remove('&'), QStringLiteral("OK"));
        alert->buttons().front()->click();
        QTRY_VERIFY(!f.content().alert());
        QCOMPARE(f.model().configurationCount(), 0);
        QVERIFY(QString::fromStdString(printed.text())
                    .startsWith(QStringLiteral("Import configuration file\nImport configuration file\n"
                                               "Failed to load preset: ")));
        QVERIFY(QString::fromStdString(printed.text()).endsWith(QStringLiteral("\nFail to load configuration\n")));

        // Through the new-configuration sheet: its import closes it and reads the file; the
        // configuration is listed, not selected.
        f.dialogs.answers = {folder + "/shared.json"};
        f.content().presentAddConfigSheet();
        QDialog* sheet = f.content().addConfigSheet();
        QVERIFY(sheet);
        auto* import = sheet->findChild<QPushButton*>(QStringLiteral("importConfiguration"));
        QVERIFY(import);
        import->click();
        QTRY_COMPARE(f.model().configurationCount(), 1);
        QTRY_VERIFY(!f.content().addConfigSheet());
        QCOMPARE(f.rowNames(), QStringList{"Shared"});
        QVERIFY(app.viewModel().isPlaceholder());
        QVERIFY(!f.content().alert());
        QCOMPARE(app.store().list().size(), std::size_t(1));
        QVERIFY(QString::fromStdString(printed.text())
                    .endsWith(QStringLiteral("Import configuration file\nPreset loaded: Configuration \"Shared\"\n"
                                             "Success loading configuration\n")));
    }

    void unreadableStoredConfigurationIsReportedNotOpened() {
        AppFixture f;
        const auto ids = f.seed({"fine"});
        const Uuid broken = Uuid::random();
        {
            ConfigurationStore store(f.storePath());
            QVERIFY(store.insert(broken, "broken", "{\"name\": \"broken\"}"));
        }
        KeyquiltApp& app = f.start();
        QCOMPARE(f.rowNames(), (QStringList{"broken", "fine"}));
        f.clickRow(broken);
        QTRY_VERIFY(f.content().alert());
        QVERIFY(f.content().alertMessage().startsWith(QStringLiteral("Failed to Load Configuration.\n")));
        QVERIFY(app.viewModel().isPlaceholder());
        QVERIFY(f.content().editor()->showsIntroduction());
        QVERIFY(f.list().selectionModel()->selectedRows().isEmpty());
        f.content().alert()->close();
        f.clickRow(ids[0]);
        QCOMPARE(app.viewModel().configuration()->name(), std::string("fine"));
    }

    void screenshotWithAConfigurationSelected() {
        AppFixture f;
        const auto ids = f.seed({"Colemak for work", "Dvorak (JIS)", "Layer demo", "Onishi", "Travel keyboard"});
        KeyquiltApp& app = f.start();
        app.window().resize(1400, 860);
        QVERIFY(QTest::qWaitForWindowExposed(&app.window()));
        const QImage intro = app.window().grab().toImage();
        QVERIFY(intro.save(QStringLiteral(KEYQUILT_BUILD_DIR "/keyquilt_introduction.png")));

        f.list().setExpanded(f.model().sampleHeaderIndex(), true);
        f.content().toggleInspectorAction()->trigger();
        f.clickRow(ids[3]);
        QCOMPARE(app.window().windowTitle(), QStringLiteral("Onishi"));
        AppFixture::settle();
        QTest::qWait(300); // past the fade-in of the hosted views
        const QImage shot = app.window().grab().toImage();
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(QStringLiteral(KEYQUILT_BUILD_DIR "/keyquilt_window.png")));
    }
};

QTEST_MAIN(ContentViewTest)
#include "content_view_test.moc"
