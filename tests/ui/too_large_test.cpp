// A configuration too large to open again is never saved, and the window says so: a paste of
// megabytes into a custom JSON box is left out at once; an edit that takes the configuration past
// its size budget is told once, in an alert naming it and its size, the row is marked as unsaved
// and quitting asks about it, as when the disk is full; an undo below the budget saves again. A
// row stored larger than the budget before it was kept opens, and says so.
//
// The budget is made small here (the library's own setting), so the configurations stay small.

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include "AppFixture.h"
#include "model/Limits.h"
#include "model/actions/Combo.h"
#include "model/actions/ToDetail.h"
#include "model/document/Configuration.h"
#include "runtime/Animations.h"
#include "views/sidebar/SidebarView_Combo.h"
#include "views/sidebar/SidebarView_Remap.h"
#include "views/widgets/DisclosureGroup.h"

using namespace kq;
using namespace kq::test;

namespace {

constexpr std::uintmax_t kBudget = 1024 * 1024; // "1 MiB"

std::shared_ptr<KeyboardKey> bigKey(const Configuration& c) {
    return c.keymap()->main()->mainRows()->orderedKeys(RowIndex::row2).back();
}
ToDetail& bigTarget(const Configuration& c) {
    return *bigKey(c)->toDetail(SpecificCondition::condition0, Layer::layer1);
}

// Some JSON, `characters` long.
QString someJSON(qsizetype characters) {
    QString json = QStringLiteral("[");
    json += QString(characters - 2, QLatin1Char(' '));
    return json + QLatin1Char(']');
}

// The configuration of these tests: the rich one, its remap tab on the key whose target (default
// slot, layer 1) has its custom JSON switched on, and `stored` characters of JSON on another key.
std::shared_ptr<Configuration> planned(std::size_t stored) {
    auto c = richConfiguration("Big Plans");
    bigTarget(*c).setIsUserCustomJSONEnabled(true);
    bigTarget(*c).setUserJSONEContent("[]");
    c->keymap()
        ->main()
        ->mainRows()
        ->orderedKeys(RowIndex::row1)
        .front()
        ->toDetail(SpecificCondition::condition1, Layer::layer0)
        ->setUserJSONEContent(someJSON(qsizetype(stored)).toStdString());
    Selections& s = *c->selections();
    s.setTab(SelectedTab::remap);
    s.setCondition(SpecificCondition::condition0);
    s.setLayer(Layer::layer1);
    s.setKeyboardKey(bigKey(*c));
    return c;
}

KeyquiltApp& startOn(AppFixture& f, const Uuid& id, bool open = true) {
    f.views = HostedViews::standard();
    KeyquiltApp& app = f.start();
    app.window().resize(1440, 900);
    f.content().setInspectorPresented(true);
    f.model().library().setSizeBudget(kBudget);
    if (open) f.clickRow(id);
    QTest::qWait(20);
    return app;
}

QMessageBox* tooLargeAlert(KeyquiltApp& app) {
    for (MainWindow* window : app.windows())
        if (auto* box = window->findChild<QMessageBox*>(QStringLiteral("tooLargeAlert")); box && box->isVisible())
            return box;
    return nullptr;
}

QPlainTextEdit* remapBox(KeyquiltApp& app) {
    for (auto* inspector : app.window().findChildren<SidebarView_Remap*>())
        if (inspector->isVisible()) return inspector->jsonEditor();
    return nullptr;
}

// Pastes the clipboard into `box`, replacing what it holds, as the keyboard does.
void pasteInto(QPlainTextEdit* box) {
    box->activateWindow();
    box->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(box->window()));
    QTRY_VERIFY(box->hasFocus());
    box->selectAll();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    AppFixture::settle();
}

// Closes the window, answering the question about unsaved edits by staying; what it said.
QString questionOnClose(KeyquiltApp& app) {
    QString said;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->objectName() != QLatin1String("unsavedQuestion") || !box->isVisible()) return;
        said = box->informativeText();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    poll.start(20);
    const bool closed = app.window().close();
    if (closed) said = QStringLiteral("(closed without asking)");
    return said;
}

} // namespace

class TooLargeTest : public QObject {
    Q_OBJECT
private slots:
    // 69 MB of text, as the first user pasted, into the key's and the combo's custom JSON box: left
    // out whole at once, the box and the model unchanged, and the box says why.
    void aHugePasteIntoEitherJSONBoxIsLeftOut() {
        Animations::Disabled still;
        AppFixture f;
        auto seeded = planned(10);
        seeded->comboCollection()
            ->comboArray(SpecificCondition::condition2, Layer::layer3)
            ->_array()
            .front()
            ->toDetail()
            ->setIsUserCustomJSONEnabled(true);
        const Uuid id = f.seedConfigurations({seeded}).front();
        KeyquiltApp& app = startOn(f, id);
        auto configuration = app.viewModel().configuration();
        const auto combo = configuration->comboCollection()
                               ->comboArray(SpecificCondition::condition2, Layer::layer3)
                               ->_array()
                               .front();
        QGuiApplication::clipboard()->setText(someJSON(69'000'000));
        const QString notice = QString::fromStdString(userJSONTooLongNotice(69'000'000));

        QPlainTextEdit* box = remapBox(app);
        QVERIFY(box && box->isVisible() && box->isEnabled());
        pasteInto(box);
        QCOMPARE(box->toPlainText(), QStringLiteral("[]"));
        QCOMPARE(bigTarget(*configuration).userJSONEContent(), std::string("[]"));
        QTRY_COMPARE(QToolTip::text(), notice);
        QToolTip::hideText();

        Selections& selections = *configuration->selections();
        selections.setTab(SelectedTab::combo);
        selections.setCondition(SpecificCondition::condition2);
        selections.setLayer(Layer::layer3);
        selections.setCombo(combo);
        f.settle();
        SidebarView_Combo* shownInspector = nullptr;
        QTRY_VERIFY([&] {
            for (auto* inspector : app.window().findChildren<SidebarView_Combo*>())
                if (inspector->isVisible()) shownInspector = inspector;
            return shownInspector != nullptr;
        }());
        shownInspector->customJSONGroup()->setExpanded(true); // as its chevron opens it
        QPlainTextEdit* comboBox = shownInspector->jsonEditor();
        f.settle();
        QVERIFY(comboBox);
        QVERIFY(comboBox->isEnabled());
        QVERIFY(comboBox->isVisible());
        const QString before = comboBox->toPlainText();
        pasteInto(comboBox);
        QCOMPARE(comboBox->toPlainText(), before);
        QCOMPARE(QString::fromStdString(combo->toDetail()->userJSONEContent()), before);
        QTRY_COMPARE(QToolTip::text(), notice);
        QToolTip::hideText();
        QGuiApplication::clipboard()->clear();
    }

    // A paste that takes the configuration past its budget: one alert names it, its size and the
    // budget, and what to do; the row is marked unsaved and keeps its last save; more edits say
    // nothing more; quitting asks; an undo below the budget saves again and clears the mark.
    void theBudgetIsToldOnceAndAnUndoSavesAgain() {
        Animations::Disabled still;
        AppFixture f;
        const Uuid id = f.seedConfigurations({planned(600'000)}).front();
        KeyquiltApp& app = startOn(f, id);
        const std::string lastSaved = *app.store().loadCoding(id);
        QSignalSpy refusals(&app.autosave(), &Autosave::saveRefused);
        const QModelIndex row = f.model().indexOf(id);

        QGuiApplication::clipboard()->setText(someJSON(600'000));
        QPlainTextEdit* box = remapBox(app);
        QVERIFY(box);
        pasteInto(box);
        QCOMPARE(bigTarget(*app.viewModel().configuration()).userJSONEContent().size(), std::size_t(600'000));
        QTRY_VERIFY_WITH_TIMEOUT(tooLargeAlert(app), 10000);
        QMessageBox* alert = tooLargeAlert(app);
        QCOMPARE(alert->windowTitle(), QStringLiteral("Configuration Too Large"));
        QCOMPARE(alert->icon(), QMessageBox::Warning);
        const QString text = alert->informativeText();
        QVERIFY2(
            text.startsWith(QStringLiteral("\u201CBig Plans\u201D was not saved. The configuration would take 1.2 MiB, "
                                           "more than the 1 MiB a configuration may take.\n\nUndo the last change, "
                                           "or shorten or delete something")),
            qPrintable(text));
        QVERIFY(row.data(ConfigurationListModel::SaveProblemRole).toString().contains(QStringLiteral("1 MiB")));
        QVERIFY(row.data(Qt::ToolTipRole).toString().contains(QStringLiteral("Not saved")));
        QVERIFY(*app.store().loadCoding(id) == lastSaved); // texts too long to print
        app.window().grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/too_large_alert.png"));
        alert->buttons().front()->click();
        QTRY_VERIFY(!tooLargeAlert(app));

        // Another edit, still too large: the mark follows, nothing more is said.
        box->moveCursor(QTextCursor::End);
        QTest::keyClicks(box, QStringLiteral(" "));
        QTest::qWait(1500);
        QCOMPARE(refusals.size(), 1);
        QVERIFY(!tooLargeAlert(app));
        QVERIFY(app.autosave().isTooLarge(id));
        QVERIFY(*app.store().loadCoding(id) == lastSaved);
        app.window().grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/too_large_marked_row.png"));

        // Quitting asks, as it does when the disk is full, naming the configuration and why.
        const QString question = questionOnClose(app);
        QVERIFY2(question.contains(QStringLiteral("\u201CBig Plans\u201D: The configuration would take 1.2 MiB")),
                 qPrintable(question));
        QVERIFY(app.window().isVisible());

        // Undo (the typing after the alert is a step of its own, the paste another) back below the
        // budget: saved again; the mark goes.
        QAction* undo = f.windowAction(QKeySequence::Undo);
        for (int step = 0; step < 2 && bigTarget(*app.viewModel().configuration()).userJSONEContent() != "[]"; ++step) {
            QVERIFY(undo && undo->isEnabled());
            undo->trigger();
            f.settle();
        }
        QCOMPARE(bigTarget(*app.viewModel().configuration()).userJSONEContent(), std::string("[]"));
        QTRY_VERIFY_WITH_TIMEOUT(!app.autosave().hasPendingSaves(), 10000);
        QVERIFY(row.data(ConfigurationListModel::SaveProblemRole).toString().isEmpty());
        QVERIFY(!app.autosave().isTooLarge(id));
        QVERIFY(*app.store().loadCoding(id) == app.viewModel().configuration()->toJson(JsonForm::lossless).dump());
        QCOMPARE(questionOnClose(app), QStringLiteral("(closed without asking)"));
        QGuiApplication::clipboard()->clear();
    }

    // A configuration too large to be saved, deleted and brought back by undo, comes back with its
    // edits, unsaved and marked (its row holds its last save); undoing the edit saves it.
    void aDeletionUndoneBringsBackTheUnsavedEdits() {
        Animations::Disabled still;
        AppFixture f;
        const Uuid id = f.seedConfigurations({planned(600'000)}).front();
        KeyquiltApp& app = startOn(f, id);
        const std::string lastSaved = *app.store().loadCoding(id);
        QGuiApplication::clipboard()->setText(someJSON(600'000));
        pasteInto(remapBox(app));
        QTRY_VERIFY_WITH_TIMEOUT(app.autosave().isTooLarge(id), 10000);
        QTRY_VERIFY(tooLargeAlert(app));
        tooLargeAlert(app)->buttons().front()->click();
        QTRY_VERIFY(!tooLargeAlert(app));

        f.content().deleteConfiguration(id);
        f.settle();
        QVERIFY(!app.store().contains(id));
        QVERIFY(!app.autosave().hasPendingSaves()); // the edits went with the deletion's step
        QAction* undo = f.windowAction(QKeySequence::Undo);
        QCOMPARE(undo->text(), QStringLiteral("Undo Delete \"Big Plans\""));
        undo->trigger();
        f.settle();
        QVERIFY(*app.store().loadCoding(id) == lastSaved);
        QTRY_VERIFY_WITH_TIMEOUT(app.autosave().isTooLarge(id), 10000);
        QVERIFY(!f.model().indexOf(id).data(ConfigurationListModel::SaveProblemRole).toString().isEmpty());
        QVERIFY(*app.store().loadCoding(id) == lastSaved);
        if (QMessageBox* alert = tooLargeAlert(app)) alert->buttons().front()->click();

        QCOMPARE(bigTarget(*app.viewModel().configuration()).userJSONEContent().size(), std::size_t(600'000));
        undo->trigger();
        f.settle();
        QTRY_VERIFY_WITH_TIMEOUT(!app.autosave().hasPendingSaves(), 10000);
        QVERIFY(*app.store().loadCoding(id) == app.viewModel().configuration()->toJson(JsonForm::lossless).dump());
        QGuiApplication::clipboard()->clear();
    }

    // A row larger than the budget (an earlier version stored it) opens, and says so once; an edit
    // is not saved, the row is marked and kept as it was.
    void aRowOverTheBudgetOpensAndSaysSo() {
        Animations::Disabled still;
        AppFixture f;
        const Uuid id = f.seedConfigurations({planned(1'200'000)}).front();
        KeyquiltApp& app = startOn(f, id, false);
        const std::string stored = *app.store().loadCoding(id);
        QSignalSpy refusals(&app.autosave(), &Autosave::saveRefused);
        f.clickRow(id);
        QVERIFY(!app.viewModel().isPlaceholder());
        QTRY_VERIFY(tooLargeAlert(app));
        const QString text = tooLargeAlert(app)->informativeText();
        QVERIFY2(
            text.startsWith(QStringLiteral("\u201CBig Plans\u201D was stored by an earlier version of Keyquilt and "
                                           "is too large to be saved now. The configuration would take 1.2 MiB, "
                                           "more than the 1 MiB a configuration may take. It opens as it is")),
            qPrintable(text));
        tooLargeAlert(app)->buttons().front()->click();
        QVERIFY(!app.autosave().hasPendingSaves());

        app.viewModel().configuration()->setDisplayKeySize(50);
        QTRY_COMPARE_WITH_TIMEOUT(refusals.size(), 1, 10000);
        f.settle();
        QVERIFY(!tooLargeAlert(app));
        QVERIFY(!f.model().indexOf(id).data(ConfigurationListModel::SaveProblemRole).toString().isEmpty());
        QVERIFY(*app.store().loadCoding(id) == stored);
        QVERIFY(app.autosave().hasPendingSaves());
        // Given up at the end, so the fixture's quit does not ask.
        app.autosave().forget(id);
    }
};

QTEST_MAIN(TooLargeTest)
#include "too_large_test.moc"
