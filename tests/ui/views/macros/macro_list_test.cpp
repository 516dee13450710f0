// The macro tab and its user macro list: add at the top without selecting, delete under a search,
// reorder only without a search, the search and its clear button, live rename, the guidance while
// no macro is selected, and a picture of the tab.

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QAbstractItemModelTester>
#include <QtTest>

#include <memory>

#include "../../../core/model/document/LayoutFixtures.h"
#include "../../FakeServices.h"
#include "model/actions/DefaultMacro.h"
#include "model/actions/Macro.h"
#include "model/document/Configuration.h"
#include "runtime/Animations.h"
#include "views/macros/MacroView.h"
#include "views/macros/UserMacroListModel.h"
#include "views/macros/UserMacrosListView.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewModel.h"

using namespace kq;

namespace {

struct Fixture {
    ViewModel viewModel;
    ModelWatcher watcher;
    test::FakeFileDialogs dialogs;
    ViewContext context{viewModel, watcher, dialogs};
    std::shared_ptr<Configuration> configuration;
    std::vector<std::shared_ptr<Macro>> macros;

    Fixture() {
        auto keymap = test::keymap(test::device(Devices::other, test::emptyRows()),
                                   test::device(Devices::main, test::emptyRows()),
                                   test::device(Devices::mouse, test::emptyRows()), {Devices::main});
        configuration = std::make_shared<Configuration>("macros", keymap);
        for (const char* name : {"User greeting", "copy line", "MY USERNAME", "かな"}) {
            ToDetail_macroCollection::Steps steps;
            for (int i = 0; i < 12; ++i)
                steps.push_back(std::make_shared<ToDetail_macro>(ToKeycode(ToKeycode::LetterKeys::a)));
            macros.push_back(std::make_shared<Macro>(name, std::nullopt, ToDetail_macroCollection::make(steps)));
        }
        configuration->macroCollection()->setCollection(macros);
        configuration->selections()->setTab(SelectedTab::macro);
        viewModel.setConfiguration(configuration);
    }
    Selections& selections() { return *configuration->selections(); }
    std::vector<std::shared_ptr<Macro>> stored() { return configuration->macroCollection()->collection(); }
};

QStringList rowNames(UserMacrosListView& list) {
    QStringList names;
    for (const auto& macro : list.shownMacros()) names << QString::fromStdString(macro->name());
    return names;
}

} // namespace

class MacroListTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Animations::setEnabled(false); }

    // The rows' model stays consistent through every kind of change, reports them row by row
    // (never a reset), and a rename repaints only the renamed row.
    void modelChangesRowByRow() {
        Fixture f;
        UserMacrosListView list(f.context);
        list.show();
        QAbstractItemModelTester tester(list.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(list.model(), &QAbstractItemModel::dataChanged);
        QSignalSpy resets(list.model(), &QAbstractItemModel::modelReset);
        QCOMPARE(list.model()->rowCount(), 4);
        QCOMPARE(list.model()->index(1, 0).data().toString(), QStringLiteral("copy line"));

        f.macros[2]->setName("renamed");
        f.watcher.flush();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].value<QModelIndex>().row(), 2);
        QCOMPARE(changed[0][1].value<QModelIndex>().row(), 2);
        QCOMPARE(list.model()->index(2, 0).data().toString(), QStringLiteral("renamed"));

        list.addMacro();
        f.watcher.flush();
        QCOMPARE(list.model()->rowCount(), 5);
        list.moveMacros({0}, 5);
        f.watcher.flush();
        QCOMPARE(list.model()->rowCount(), 5);
        QCOMPARE(list.model()->index(4, 0).data().toString(), QStringLiteral("user Macro"));
        list.setSearchText(QStringLiteral("USER"));
        f.watcher.flush();
        QCOMPARE(rowNames(list), (QStringList{QStringLiteral("User greeting"), QStringLiteral("user Macro")}));
        list.deleteMacro(f.macros[0]);
        f.watcher.flush();
        list.setSearchText(QString());
        f.watcher.flush();
        QCOMPARE(list.model()->rowCount(), 4);
        QCOMPARE(resets.size(), 0);
    }

    // A row dragged within the list lands where it is dropped: the model's move writes the stored order.
    void dragMovesThroughTheModel() {
        Fixture f;
        UserMacrosListView list(f.context);
        QVERIFY(list.model()->moveRow({}, 0, {}, 3));
        f.watcher.flush();
        QCOMPARE(f.stored(), (std::vector<std::shared_ptr<Macro>>{f.macros[1], f.macros[2], f.macros[0], f.macros[3]}));
        QVERIFY(list.model()->flags(list.model()->index(0, 0)) & Qt::ItemIsDragEnabled);
        // No move while searching: the shown offsets are not the stored ones.
        list.setSearchText(QStringLiteral("l"));
        QVERIFY(!list.model()->moveRow({}, 0, {}, 2));
        QVERIFY(!(list.model()->flags(list.model()->index(0, 0)) & Qt::ItemIsDragEnabled));
    }

    void searchFiltersAndTurnsReorderOff() {
        Fixture f;
        UserMacrosListView list(f.context);
        QCOMPARE(list.shownMacros().size(), std::size_t(4));
        QVERIFY(list.reorderEnabled());
        QCOMPARE(list.list()->dragDropMode(), QAbstractItemView::InternalMove);
        QVERIFY(list.clearButton()->isHidden());
        // A magnifier leads the field; the clear button is an icon, not a text.
        QCOMPARE(list.findChild<QLineEdit*>(QStringLiteral("searchMacro"))->actions().size(), 1);
        QVERIFY(!list.clearButton()->icon().isNull());

        list.setSearchText(QStringLiteral("USER"));
        QCOMPARE(rowNames(list), (QStringList{"User greeting", "MY USERNAME"}));
        QVERIFY(!list.reorderEnabled());
        QCOMPARE(list.list()->dragDropMode(), QAbstractItemView::NoDragDrop);
        QVERIFY(!list.clearButton()->isHidden());
        QCOMPARE(list.clearButton()->accessibleName(), QStringLiteral("clear search text"));
        // A move while searching would use filtered offsets: refused.
        list.moveMacros({0}, 2);
        QCOMPARE(f.stored(), f.macros);

        QTest::mouseClick(list.clearButton(), Qt::LeftButton);
        QVERIFY(list.searchText().isEmpty());
        QVERIFY(list.clearButton()->isHidden());
        list.moveMacros({0}, 2);
        QCOMPARE(f.stored(), (std::vector<std::shared_ptr<Macro>>{f.macros[1], f.macros[0], f.macros[2], f.macros[3]}));
    }

    // "Add" puts the new macro on top and selects it, for its steps and its name to come; a search
    // that would hide it gives way.
    void addPutsANewMacroOnTopAndSelectsIt() {
        Fixture f;
        UserMacrosListView list(f.context);
        f.selections().setMacro(f.macros[2]);
        list.setSearchText(QStringLiteral("copy"));
        QTest::mouseClick(list.addButton(), Qt::LeftButton);
        f.watcher.flush();
        QCOMPARE(f.stored().size(), std::size_t(5));
        QCOMPARE(f.stored().front()->name(), std::string("user Macro"));
        QCOMPARE(f.selections().macro(), f.stored().front());
        QCOMPARE(list.searchText(), QString());
        QCOMPARE(list.shownMacros().front(), f.stored().front());
        QCOMPARE(list.list()->currentIndex().row(), 0);
    }

    void deleteUnderASearchRemovesTheRowsMacro() {
        Fixture f;
        UserMacrosListView list(f.context);
        f.selections().setMacro(f.macros[0]);
        list.setSearchText(QStringLiteral("user"));
        // The second shown row is the third stored macro.
        std::unique_ptr<QMenu> menu(list.buildRowMenu(list.shownMacros()[1], nullptr));
        QCOMPARE(menu->actions().size(), qsizetype(2));
        QCOMPARE(menu->actions()[0]->text(), QStringLiteral("Rename"));
        QCOMPARE(menu->actions()[1]->text(), QStringLiteral("Delete"));
        menu->actions()[1]->trigger();
        f.watcher.flush();
        QCOMPARE(f.stored(), (std::vector<std::shared_ptr<Macro>>{f.macros[0], f.macros[1], f.macros[3]}));
        QCOMPARE(f.selections().macro(), userMacro());
        QCOMPARE(rowNames(list), QStringList{"User greeting"});
    }

    void selectingARowRenamesLiveAndShowsTheSteps() {
        Fixture f;
        MacroView view(f.context);
        view.resize(700, 360);
        view.show();
        QVERIFY(view.showsGuidance());
        QList<QLabel*> labels = view.guidance()->findChildren<QLabel*>();
        QCOMPARE(labels.size(), qsizetype(3));
        QCOMPARE(labels[0]->text(), QStringLiteral("Macro is Key Seaquence that can be apply to Remap and Combo."));
        QCOMPARE(labels[2]->text(), QStringLiteral("Select or Add Macro from left List."));

        UserMacrosListView& list = *view.list();
        list.list()->setCurrentIndex(list.list()->model()->index(1, 0));
        QCOMPARE(f.selections().macro(), f.macros[1]);
        f.watcher.flush();
        QVERIFY(!view.showsGuidance());
        // The rows show names; a rename opens a field in the row, its name selected.
        QVERIFY(!list.renameField());
        list.startRename(f.macros[1]);
        QVERIFY(list.renameField());
        QCOMPARE(list.renameField()->text(), QStringLiteral("copy line"));
        QCOMPARE(list.renameField()->selectedText(), QStringLiteral("copy line"));

        QTest::keyClicks(list.renameField(), QStringLiteral("paste"));
        QCOMPARE(f.macros[1]->name(), std::string("paste"));
        QLineEdit* field = list.renameField();
        f.watcher.flush();
        QCOMPARE(list.renameField(), field); // the field lives on while typing
        // A rename elsewhere shows in the field.
        f.macros[1]->setName("");
        f.watcher.flush();
        QCOMPARE(list.renameField()->text(), QString());
        QCOMPARE(list.renameField()->placeholderText(), QStringLiteral("macro name"));
        f.macros[1]->setName("copy line");
        f.watcher.flush();

        const QString folder = QStringLiteral(KEYQUILT_BUILD_DIR "/screenshots/macros");
        QDir().mkpath(folder);
        view.grab().save(folder + QStringLiteral("/macro_tab.png"));

        // Deleting any macro brings the guidance back.
        list.deleteMacro(f.macros[3]);
        f.watcher.flush();
        QVERIFY(view.showsGuidance());
        view.grab().save(folder + QStringLiteral("/macro_tab_guidance.png"));
    }

    // Under a search, a macro renamed to a name the search no longer finds keeps its row and its
    // field while the rename lasts, so the typing goes on in it; its row leaves once the rename
    // has ended, the focus staying in the list.
    void aRenameUnderASearchKeepsItsRowUntilItEnds() {
        Fixture f;
        MacroView view(f.context);
        view.resize(700, 360);
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        UserMacrosListView& list = *view.list();
        list.setSearchText(QStringLiteral("line"));
        list.list()->setCurrentIndex(list.list()->model()->index(0, 0));
        QCOMPARE(f.selections().macro(), f.macros[1]);
        list.list()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list.list(), Qt::Key_F2);
        QLineEdit* field = list.renameField();
        QVERIFY(field && field->hasFocus());
        for (const char* typed : {"paste", " it"}) {
            QTest::keyClicks(field, QString::fromLatin1(typed));
            f.watcher.flush();
            QCoreApplication::processEvents();
            QCOMPARE(list.renameField(), field);
            QVERIFY(field->hasFocus());
            QCOMPARE(rowNames(list), QStringList{QString::fromStdString(f.macros[1]->name())});
        }
        QCOMPARE(f.macros[1]->name(), std::string("paste it"));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(rowNames(list).isEmpty());
        QVERIFY(!list.renameField());
        QCOMPARE(QApplication::focusWidget(), list.list());
        QCOMPARE(f.selections().macro(), f.macros[1]); // still chosen, though not in sight
    }
};

QTEST_MAIN(MacroListTest)
#include "macro_list_test.moc"
