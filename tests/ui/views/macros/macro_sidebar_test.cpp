// The macro inspector: the placeholder while no macro is selected, the name shared with the user
// macro list, step rows (symbol or text), selecting and reordering steps, and a picture.

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

#include <memory>

#include "../../../core/model/document/LayoutFixtures.h"
#include "../../FakeServices.h"
#include "model/actions/DefaultMacro.h"
#include "model/actions/Macro.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/document/Configuration.h"
#include "views/sidebar/SidebarView_Macro.h"
#include "views/macros/UserMacrosListView.h"
#include "runtime/Animations.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewModel.h"

using namespace kq;

namespace {

// Checks the macro inspector against a document with two macros, "say hi" with four steps and
// "other" with one. The tests choose a macro or step through the selections, or act on the
// inspector's own widgets, and compare both sides. Edits made in a widget reach the document at
// once, while changes to the document are given to the widgets by watcher.flush(), so a flush
// stands between such a change and the check of a widget.
struct SidebarFixture {
    ViewModel viewModel;
    ModelWatcher watcher;
    test::FakeFileDialogs dialogs;
    // Built from the three members above, so it has to stay declared after them.
    ViewContext context{viewModel, watcher, dialogs};
    std::shared_ptr<Configuration> configuration;
    std::shared_ptr<Macro> macro;
    std::shared_ptr<Macro> other;

    SidebarFixture() {
        auto keymap = test::keymap(test::device(Devices::other, test::emptyRows()),
                                   test::device(Devices::main, test::emptyRows()),
                                   test::device(Devices::mouse, test::emptyRows()), {Devices::main});
        configuration = std::make_shared<Configuration>("inspector", keymap);
        // The last two steps share key and text and differ only in the final flag, so a difference
        // between their rows can come only from that flag.
        ToDetail_macroCollection::Steps steps{
            std::make_shared<ToDetail_macro>(ToKeycode(ToKeycode::LetterKeys::h)),
            std::make_shared<ToDetail_macro>(ToKeycode(ToKeycode::LetterKeys::i)),
            std::make_shared<ToDetail_macro>(ToKeycode(ToKeycode::LetterKeys::a), std::string("arrow.up"), true),
            std::make_shared<ToDetail_macro>(ToKeycode(ToKeycode::LetterKeys::a), std::string("arrow.up"), false),
        };
        macro = std::make_shared<Macro>("say hi", std::nullopt, ToDetail_macroCollection::make(steps));
        other = std::make_shared<Macro>(
            "other", std::nullopt,
            ToDetail_macroCollection::make({std::make_shared<ToDetail_macro>(ToKeycode(ToKeycode::LetterKeys::b))}));
        configuration->macroCollection()->setCollection({macro, other});
        configuration->selections()->setTab(SelectedTab::macro);
        viewModel.setConfiguration(configuration);
    }
    Selections& selections() { return *configuration->selections(); }
};

} // namespace

class MacroInspectorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Animations::setEnabled(false); }

    // Goes both ways: selecting a macro replaces the placeholder, and setting the selection back
    // to userMacro(), the value for no chosen macro, brings it back.
    void placeholderUntilAMacroIsSelected() {
        SidebarFixture f;
        SidebarView_Macro inspector(f.context);
        QVERIFY(inspector.showsPlaceholder());
        f.selections().setMacro(f.other);
        f.watcher.flush();
        QVERIFY(!inspector.showsPlaceholder());
        QCOMPARE(inspector.nameField()->text(), QStringLiteral("other"));
        QCOMPARE(inspector.nameField()->placeholderText(), QStringLiteral("Macro Name"));
        QCOMPARE(inspector.steps()->count(), 1);
        f.selections().setMacro(userMacro());
        f.watcher.flush();
        QVERIFY(inspector.showsPlaceholder());
    }

    void rowsSelectionAndOrder() {
        SidebarFixture f;
        // Selected before the inspector is built, so its first fill has to show the macro without
        // any flush.
        f.selections().setMacro(f.macro);
        // A step of another macro highlights nothing.
        f.selections().setToDetail_macro(f.other->toDetailCollection()->collection()[0]);
        // Built with a selected step that belongs to "other". The four rows of "say hi" must
        // appear with none of them selected.
        SidebarView_Macro inspector(f.context);
        inspector.resize(220, 400);
        inspector.show();
        QCOMPARE(inspector.steps()->count(), 4);
        QVERIFY(inspector.steps()->selectedItems().isEmpty());
        // A symbol step shows its image, the same name without the flag as plain text.
        QVERIFY(!inspector.steps()->item(2)->icon().isNull());
        QVERIFY(inspector.steps()->item(2)->text().isEmpty());
        QVERIFY(inspector.steps()->item(3)->icon().isNull());
        QCOMPARE(inspector.steps()->item(3)->text(), QStringLiteral("arrow.up"));

        // A copy of the order before the move, used below to tell where each step went.
        const auto steps = f.macro->toDetailCollection()->collection();
        // Choosing a row in the widget must write the step to the selections and leave the chosen
        // macro alone.
        inspector.steps()->setCurrentRow(1);
        QCOMPARE(f.selections().toDetail_macro(), steps[1]);
        QCOMPARE(f.selections().macro(), f.macro);

        // The target counts positions before the step is taken out, so 4 means behind the last
        // row. Moving row 1 there turns 0, 1, 2, 3 into 0, 2, 3, 1.
        inspector.moveSteps({1}, 4);
        f.watcher.flush();
        const auto moved = f.macro->toDetailCollection()->collection();
        QCOMPARE(moved, (ToDetail_macroCollection::Steps{steps[0], steps[2], steps[3], steps[1]}));
        // The selection holds the step and not its row, so it stays on steps[1], which is now
        // shown in row 3.
        QCOMPARE(f.selections().toDetail_macro(), steps[1]);
        QVERIFY(inspector.steps()->item(3)->isSelected());

        const QString folder = QStringLiteral(KEYQUILT_BUILD_DIR "/screenshots/macros");
        QDir().mkpath(folder);
        inspector.grab().save(folder + QStringLiteral("/macro_inspector.png"));
    }

    // Pressing a row that is not selected selects its step and leaves the rows as they are, so
    // the same press goes on to drag the row (a list refilled under the pointer loses the press).
    void pressingAnUnselectedRowKeepsTheRowsForTheDrag() {
        SidebarFixture f;
        f.selections().setMacro(f.macro);
        // Starts with the last step selected, so that pressing row 0 is a real change of
        // selection.
        f.selections().setToDetail_macro(f.macro->toDetailCollection()->collection()[3]);
        SidebarView_Macro inspector(f.context);
        inspector.resize(220, 400);
        inspector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&inspector));
        QListWidget* list = inspector.steps();
        QList<QListWidgetItem*> items;
        // Remembers the item objects themselves. A refilled list would show the same texts but
        // hold new items.
        for (int row = 0; row < list->count(); ++row) items << list->item(row);
        const QPoint at = list->visualItemRect(items[0]).center();
        // Sent to the viewport, since that is the widget of an item view that receives the mouse;
        // visualItemRect() is in its coordinates as well. The button stays down until the end of
        // the test.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
        // The flush and the event loop give a refill every chance to happen while the button is
        // still down.
        f.watcher.flush();
        QCoreApplication::processEvents();
        QCOMPARE(f.selections().toDetail_macro(), f.macro->toDetailCollection()->collection()[0]);
        // Compares addresses, so a replaced row fails here, before the remembered items are read
        // below.
        for (int row = 0; row < list->count(); ++row) QCOMPARE(list->item(row), items[row]);
        QVERIFY(items[0]->isSelected());
        QVERIFY(!items[3]->isSelected());
        // The pressed item must also still lie under the pointer, not scrolled or moved away.
        QCOMPARE(list->itemAt(at), items[0]);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    }

    // Inspector and list are two views on the same macro. The name is typed first in one and then
    // in the other, and each time the opposite side has to show it.
    void renameIsSharedWithTheList() {
        SidebarFixture f;
        f.selections().setMacro(f.macro);
        SidebarView_Macro inspector(f.context);
        UserMacrosListView list(f.context);
        inspector.nameField()->setFocus();
        // With the old name selected, typing replaces it. Otherwise the letters would be added to
        // "say hi".
        inspector.nameField()->selectAll();
        QTest::keyClicks(inspector.nameField(), QStringLiteral("wave"));
        // Checked before the flush: typing writes the name to the macro directly.
        QCOMPARE(f.macro->name(), std::string("wave"));
        f.watcher.flush();
        // The field is opened only after the inspector's edit, so its text shows that the list
        // picks up the name typed there.
        list.startRename(f.macro);
        QVERIFY(list.renameField());
        QCOMPARE(list.renameField()->text(), QStringLiteral("wave"));

        list.renameField()->selectAll();
        QTest::keyClicks(list.renameField(), QStringLiteral("bye"));
        // Carries the name from the macro to the inspector's field, which took no part in this
        // edit.
        f.watcher.flush();
        QCOMPARE(inspector.nameField()->text(), QStringLiteral("bye"));
    }
};

// Provides the application object and runs the slots in order, initTestCase first, so animations
// are off before any widget is built.
QTEST_MAIN(MacroInspectorTest)
#include "macro_sidebar_test.moc"
