// The combo list and its rows, driven through the view model: adding by button and by footer
// drop, deleting, the sorted and stored orders and moves, the list's height, the rows' clicks,
// double-clicks, drops and the hover popover's timing.

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QAbstractItemModelTester>
#include <QListView>
#include <QScrollBar>
#include <QElapsedTimer>
#include <QtTest>

#include <memory>

#include "../../../core/export/DocumentFixture.h"
#include "../../../core/store/LibraryFixtures.h"
#include "../../FakeServices.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/Macro.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/document/DeviceRows.h"
#include "model/Contrast.h"
#include "runtime/Animations.h"
#include "platform/RgbColor.h"
#include "platform/DragPayload.h"
#include "recorder/core/RecordingFlag.h"
#include "views/canvas/PopoverView.h"
#include "views/combos/ComboListModel.h"
#include "views/combos/ComboListView.h"
#include "views/combos/ComboRowView.h"
#include "views/combos/core/ComboFacePlan.h"
#include "views/combos/core/ComboListRules.h"
#include "views/widgets/SwitchButton.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewContext.h"
#include "viewstate/ViewModel.h"

using namespace kq;
using namespace kq::test;
using TK = ToKeycode;

namespace {

void save(QWidget& widget, const QString& name) {
    QDir().mkpath(QStringLiteral(KEYQUILT_BUILD_DIR "/combos"));
    QTest::qWait(30);
    QVERIFY(widget.grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/combos/%1.png").arg(name)));
}

bool drop(QWidget* target, QMimeData* mime, QPoint at) {
    std::unique_ptr<QMimeData> owned(mime);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropEvent(QPointF(at), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropEvent);
    return dropEvent.isAccepted();
}

// The pointer comes onto the widget's middle: an enter, then the move that brought it there.
void enter(QWidget* widget) {
    QEnterEvent event(QPointF(widget->rect().center()), QPointF(widget->mapToGlobal(widget->rect().center())),
                      QPointF(widget->mapToGlobal(widget->rect().center())));
    QApplication::sendEvent(widget, &event);
    QMouseEvent move(QEvent::MouseMove, QPointF(widget->rect().center()),
                     QPointF(widget->mapToGlobal(widget->rect().center())), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}
void leave(QWidget* widget) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

DragClass targetKey(const std::string& display) {
    return DragClass{.customizeKey = std::make_shared<CustomizeKey_to>(TK(TK::LetterKeys::x), display, false)};
}

} // namespace

class ComboListTest : public QObject {
    Q_OBJECT

    FakeFileDialogs dialogs;
    ModelWatcher watcher;
    std::unique_ptr<ViewModel> viewModel;
    std::unique_ptr<Desk> desk;

    ViewContext context() { return ViewContext{*viewModel, watcher, dialogs}; }
    Selections& selections() { return *desk->config->selections(); }
    ComboArray::Combos stored(SpecificCondition c = SpecificCondition::condition0, Layer l = Layer::layer0) {
        return desk->config->comboCollection()->comboArray(c, l)->array();
    }
    // A, B, C, D on layer0 with 3, 1, 3 and 2 keys.
    ComboArray::Combos fourCombos() {
        return {desk->combo({desk->a, desk->s, desk->d}, Layer::layer0, 1), desk->combo({desk->f}, Layer::layer0, 2),
                desk->combo({desk->g, desk->h, desk->j}, Layer::layer0, 3),
                desk->combo({desk->k, desk->a}, Layer::layer0, 4)};
    }

private slots:
    void init() {
        Animations::setEnabled(false);
        desk = std::make_unique<Desk>();
        viewModel = std::make_unique<ViewModel>();
        viewModel->setConfiguration(desk->config);
        selections().setTab(SelectedTab::combo);
        watcher.flush();
    }
    void cleanup() {
        viewModel->keyboardMonitor()->stopMonitoring();
        viewModel.reset();
        desk.reset();
        Animations::setEnabled(true);
    }

    void emptyListShowsOnlyHeaderAndFooter() {
        ComboListView list(context());
        QVERIFY(list.rows().empty());
        QVERIFY(list.isSorted());
        QVERIFY(list.sortSwitch()->isChecked());
        QCOMPARE(list.sortSwitch()->toolTip(), ComboListView::kSortHelp);
        QCOMPARE(list.addButton()->accessibleName(), QStringLiteral("Add Combo"));
        QCOMPARE(list.width(), qRound(kComboListWidth));
    }

    // The "add" cap's plus reads as a legend does, 4.5:1: the white disc on the grey cap, and the
    // plus, in the cap's grey, on the disc.
    void addButtonsPlusIsLegible() {
        ComboListView list(context());
        QAbstractButton* add = list.addButton();
        add->resize(add->sizeHint());
        const QImage face = add->grab().toImage();
        const QPoint centre = add->rect().center();
        const double d = kComboKeySize * 50.0 / 190.0;
        const QColor disc = face.pixelColor(centre + QPoint(int(d * 0.3), int(d * 0.3)));
        const QColor cap = face.pixelColor(add->width() / 5, add->height() / 5);
        const QColor plus = face.pixelColor(centre);
        QCOMPARE(disc, QColor(Qt::white));
        QCOMPARE(plus.rgb(), cap.rgb());
        QVERIFY2(contrastRatio(toRgb(disc), toRgb(cap)) >= kTextContrast, qPrintable(cap.name()));
    }

    void addUnderConditionAndLayer() {
        selections().setCondition(SpecificCondition::condition3);
        selections().setLayer(Layer::layer2);
        desk->combo({desk->a, desk->s}, Layer::layer2, 1, SpecificCondition::condition3);
        watcher.flush();
        ComboListView list(context());
        list.show();
        QTest::mouseClick(list.addButton(), Qt::LeftButton);
        watcher.flush();
        const auto combos = stored(SpecificCondition::condition3, Layer::layer2);
        QCOMPARE(combos.size(), std::size_t(2));
        const auto& added = combos.back();
        QVERIFY(added->simultaneouses().empty());
        QVERIFY(!added->toDetail()->isCustomized());
        QCOMPARE(selections().combo(), added);
        QVERIFY(stored().empty()); // nothing went to the slot or layer not on show
        // Sorted: the two-key combo first, the new one last with the count 0.
        QCOMPARE(list.rows().size(), std::size_t(2));
        QCOMPARE(list.rows().back()->combo(), added);
        QCOMPARE(list.countText(1), QStringLiteral("0"));
        QCOMPARE(list.rows().back()->accessibleName(), QStringLiteral("Combo of no keys, sends nothing yet"));
    }

    void footerDrop_data() {
        QTest::addColumn<int>("kind"); // 0 target key, 1 macro, 2 source key, 3 nothing
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("created");
        QTest::newRow("target-palette key") << 0 << true << true;
        QTest::newRow("macro") << 1 << true << false;
        QTest::newRow("source key") << 2 << true << false;
        QTest::newRow("foreign data") << 3 << false << false;
    }
    void footerDrop() {
        QFETCH(int, kind);
        QFETCH(bool, accepted);
        QFETCH(bool, created);
        ComboListView list(context());
        list.show();
        QMimeData* mime = nullptr;
        if (kind == 0) mime = makeMimeData(targetKey("X"));
        if (kind == 1) mime = makeMimeData(DragClass{.macro = macroNamed("Hello")});
        if (kind == 2)
            mime = makeMimeData(DragClass{.customizeKey_from = std::make_shared<CustomizeKey_from>(
                                              FromKeycode(FromKeycode::LetterKeys::z), "Z", false)});
        if (kind == 3) {
            mime = new QMimeData;
            mime->setText(QStringLiteral("hello"));
        }
        QCOMPARE(drop(list.footer(), mime, list.footer()->rect().center()), accepted);
        watcher.flush();
        QCOMPARE(stored().size(), std::size_t(created ? 1 : 0));
        if (!created) return;
        const auto combo = stored().front();
        QCOMPARE(selections().combo(), combo);
        QVERIFY(combo->toDetail()->isCustomized_tap());
        QCOMPARE(combo->toDetail()->outputAndDisplay_tap()->display(), std::string("X"));
    }

    void deleteSelectedCombo() {
        const auto combos = fourCombos();
        selections().setCombo(combos[1]);
        watcher.flush();
        ComboListView list(context());
        list.show();
        QMenu* menu = list.rowMenu(combos[1]);
        QCOMPARE(menu->actions().size(), 2);
        QCOMPARE(menu->actions()[0]->text(), QStringLiteral("Record Key"));
        QCOMPARE(menu->actions()[1]->text(), QStringLiteral("delete"));
        menu->actions()[1]->trigger();
        delete menu;
        watcher.flush();
        QCOMPARE(stored(), (ComboArray::Combos{combos[0], combos[2], combos[3]}));
        QCOMPARE(list.rows().size(), std::size_t(3));
        // The selection no longer holds a combo that no list shows.
        QVERIFY(!desk->config->isComboSelected());
        // A combo that is no longer listed: nothing happens.
        list.deleteCombo(combos[1]);
        QCOMPARE(stored().size(), std::size_t(3));
    }

    // Delete deletes the current row and leaves the keyboard on a row beside it, as the other lists
    // do: a second Delete deletes that one.
    void deleteKeepsACurrentRow() {
        const auto combos = fourCombos();
        selections().setCombo(combos[1]);
        watcher.flush();
        ComboListView list(context());
        list.show();
        list.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        QListView* rows = list.listView();
        rows->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(rows->hasFocus());
        QCOMPARE(list.model()->combo(rows->currentIndex()), combos[1]);
        QTest::keyClick(rows, Qt::Key_Delete);
        watcher.flush();
        QCOMPARE(stored().size(), std::size_t(3));
        QVERIFY(rows->currentIndex().isValid());
        const auto next = list.model()->combo(rows->currentIndex());
        QVERIFY(next && next != combos[1]);
        QTest::keyClick(rows, Qt::Key_Delete);
        watcher.flush();
        const auto left = stored();
        QCOMPARE(left.size(), std::size_t(2));
        QVERIFY(std::ranges::find(left, next) == left.end());
        QVERIFY(rows->currentIndex().isValid());
    }

    void sortedAndStoredOrders() {
        const auto c = fourCombos();
        ComboListView list(context());
        list.show();
        QCOMPARE(list.sortedCombos(), (ComboArray::Combos{c[0], c[2], c[3], c[1]}));
        QCOMPARE(list.rows()[1]->combo(), c[2]);
        QCOMPARE(list.countText(3), QStringLiteral("1"));
        // No move while sorted.
        list.moveCombos({0}, 3);
        QCOMPARE(stored(), c);

        list.sortSwitch()->click();
        QVERIFY(!list.isSorted());
        QCOMPARE(list.sortedCombos(), c);
        list.moveCombos({0}, 3);
        watcher.flush();
        QCOMPARE(stored(), (ComboArray::Combos{c[1], c[2], c[0], c[3]}));
        QCOMPARE(list.rows()[2]->combo(), c[0]);
        list.moveCombos({3}, 0);
        watcher.flush();
        QCOMPARE(stored(), (ComboArray::Combos{c[3], c[1], c[2], c[0]}));

        // A row dragged onto the top of the list lands first.
        auto* mime = new QMimeData;
        mime->setData(ComboListView::kRowMime, "2");
        QWidget* box = list.rows()[0]->parentWidget();
        QVERIFY(drop(box, mime, QPoint(10, 2)));
        watcher.flush();
        QCOMPARE(stored(), (ComboArray::Combos{c[2], c[3], c[1], c[0]}));
        save(list, QStringLiteral("combo_list_stored_order"));
    }

    // The rows' model stays consistent through adds, deletes, moves and the sort switch, reports
    // them row by row (never a reset), and an edit of one combo repaints only its row.
    void modelChangesRowByRow() {
        const auto c = fourCombos();
        ComboListView list(context());
        list.show();
        watcher.flush(); // the combos' own making
        QAbstractItemModelTester tester(list.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(list.model(), &QAbstractItemModel::dataChanged);
        QSignalSpy resets(list.model(), &QAbstractItemModel::modelReset);
        // Shown sorted: A, C, D, B. B's target changes: its row only.
        c[1]->toDetail()->applyTap(*targetKey("X").customizeKey);
        watcher.flush();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].value<QModelIndex>().row(), 3);
        QCOMPARE(list.model()->index(3).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Combo of 1 key, F, sends X"));

        list.sortSwitch()->click();
        watcher.flush();
        QCOMPARE(list.rows()[1]->combo(), c[1]);
        list.moveCombos({0}, 4);
        watcher.flush();
        list.addCombo();
        watcher.flush();
        QCOMPARE(list.model()->rowCount(), 5);
        list.deleteCombo(c[2]);
        watcher.flush();
        QCOMPARE(list.model()->rowCount(), 4);
        QCOMPARE(list.model()->objects(), stored());
        for (int row = 0; row < 4; ++row) QCOMPARE(list.rows()[std::size_t(row)]->combo(), stored()[std::size_t(row)]);
        QCOMPARE(resets.size(), 0);
    }

    // Once the rows scroll, the footer's "+" cell stays whole below them and each count label
    // keeps its place on its cap, with the scroll bar or without.
    void footerAndCountsStayPutWhenTheListScrolls() {
        desk->config->setDisplayKeySize(200.0); // a main device (and so a list) about 240 points tall
        watcher.flush();
        ComboListView list(context());
        list.show();
        const auto offsetOnCap = [&](int row) {
            return list.countLabelRect(row).center() -
                   ComboRowView::keytopRectIn(QRectF(list.listView()->visualRect(list.model()->index(row)))).center();
        };
        list.addCombo();
        watcher.flush();
        const QPointF alone = offsetOnCap(0);
        for (int i = 0; i < 12; ++i) list.addCombo();
        watcher.flush();
        QTest::qWait(20);
        QVERIFY(list.listView()->verticalScrollBar()->isVisible());
        list.listView()->verticalScrollBar()->setValue(list.listView()->verticalScrollBar()->maximum());
        QCOMPARE(offsetOnCap(0), alone);
        QCOMPARE(offsetOnCap(12), alone);
        const QRect button = QRect(list.addButton()->mapTo(&list, QPoint(0, 0)), list.addButton()->size());
        QVERIFY2(list.rect().contains(button), qPrintable(QStringLiteral("list height %1").arg(list.height())));
        QCOMPARE(list.addButton()->visibleRegion().boundingRect(), list.addButton()->rect());
        save(list, QStringLiteral("combo_list_scrolled"));
    }

    void heightFollowsTheMainDevice() {
        fourCombos();
        ComboListView list(context());
        const auto heightAt = [&] {
            return qRound(desk->config->keymap()->main()->layoutSize(viewModel->keyMetrics()).height);
        };
        // As tall as the device where the editor has the room, never taller.
        QCOMPARE(list.sizeHint().height(), heightAt());
        QCOMPARE(list.maximumHeight(), heightAt());
        const int before = list.sizeHint().height();
        const int addButtonWidth = list.addButton()->width();
        const QRectF labelBefore = list.countLabelRect(0);
        desk->config->setDisplayKeySize(90.0);
        watcher.flush();
        QCOMPARE(list.sizeHint().height(), heightAt());
        QCOMPARE(list.maximumHeight(), heightAt());
        QVERIFY(list.sizeHint().height() > before);
        QCOMPARE(list.width(), qRound(kComboListWidth));
        QCOMPARE(list.addButton()->width(), addButtonWidth);
        QVERIFY(list.countLabelRect(0) != labelBefore);
    }

    void clickSelectsAndDoubleClickRecordsIntoTheRowsCombo() {
        const auto c = fourCombos();
        selections().setCombo(c[0]);
        watcher.flush();
        ComboListView list(context());
        list.show();
        ComboRowView* row = list.rows()[3]; // B
        QCOMPARE(row->combo(), c[1]);
        QTest::mouseClick(row, Qt::LeftButton, {}, row->keytopRect().center().toPoint());
        QCOMPARE(selections().combo(), c[1]);

        selections().setCombo(c[0]);
        watcher.flush();
        QTest::mouseDClick(row, Qt::LeftButton, {}, row->keytopRect().center().toPoint());
        QCOMPARE(selections().combo(), c[1]);
        QVERIFY(viewModel->keyboardMonitor()->isMonitoring());
        QVERIFY(c[1]->indicator());
        QVERIFY(!c[0]->indicator());

        // The row's "Record Key" (the keyboard's way) does the same.
        viewModel->keyboardMonitor()->stopMonitoring();
        selections().setCombo(c[0]);
        watcher.flush();
        std::unique_ptr<QMenu> menu(list.rowMenu(c[1]));
        menu->actions()[0]->trigger();
        QCOMPARE(selections().combo(), c[1]);
        QVERIFY(viewModel->keyboardMonitor()->isMonitoring());
        QVERIFY(c[1]->indicator());
        viewModel->keyboardMonitor()->stopMonitoring();
    }

    void rowDrops() {
        const auto c = fourCombos();
        ComboListView list(context());
        list.show();
        ComboRowView* row = list.rows()[0];
        auto target = row->combo()->toDetail();
        target->setIsTapHoldEnabled(true);
        target->applyHold(CustomizeKey_to(TK(TK::LetterKeys::b), "B", false));
        const auto keys = row->combo()->simultaneouses();
        QVERIFY(drop(row, makeMimeData(targetKey("Q")), row->keytopRect().center().toPoint()));
        QCOMPARE(target->outputAndDisplay_tap()->display(), std::string("Q"));
        QCOMPARE(target->outputAndDisplay_hold()->display(), std::string("B"));
        QCOMPARE(row->combo()->simultaneouses(), keys);
        auto macro = macroNamed("Hello");
        QVERIFY(drop(row, makeMimeData(DragClass{.macro = macro}), row->keytopRect().center().toPoint()));
        QVERIFY(target->isMacro_tap());
        // A source key is taken and changes nothing.
        QVERIFY(drop(row,
                     makeMimeData(DragClass{.customizeKey_from = std::make_shared<CustomizeKey_from>(
                                                FromKeycode(FromKeycode::LetterKeys::z), "Z", false)}),
                     row->keytopRect().center().toPoint()));
        QVERIFY(target->isMacro_tap());
    }

    void hoverStateMachine() {
        const auto c = fourCombos();
        selections().setCombo(c[0]);
        watcher.flush();
        ComboListView list(context());
        list.show();
        ComboRowView* row = list.rows()[0];
        ComboRowView* other = list.rows()[1];

        // Enter, rest 0.5 s: open, not before (a loaded machine may let the half wait last longer).
        QElapsedTimer sinceEnter;
        sinceEnter.start();
        enter(row);
        QVERIFY(row->hoverTimerPending());
        QVERIFY(!row->showsPopover());
        QTest::qWait(ComboRowView::kHoverDelayMs / 2);
        QVERIFY(!row->showsPopover() || sinceEnter.elapsed() >= ComboRowView::kHoverDelayMs);
        QTRY_VERIFY(row->showsPopover());
        // It edits the combo's own target, at once.
        auto* editor = row->popover()->content()->findChild<PopoverToDetail*>();
        QVERIFY(editor);
        QCOMPARE(editor->toDetail(), c[0]->toDetail());
        // From the cap into the popover, out of it and back within the delay, back onto the cap:
        // it stays open.
        PopoverFrame* popover = row->popover();
        QWidget* content = popover->content();
        leave(row);
        enter(content);
        QTest::qWait(ComboRowView::kLeaveCheckMs * 2);
        QVERIFY(row->showsPopover());
        leave(popover);
        enter(content);
        QTest::qWait(ComboRowView::kLeaveCheckMs * 2);
        QVERIFY(row->showsPopover());
        leave(popover);
        enter(row);
        QTest::qWait(ComboRowView::kLeaveCheckMs * 2);
        QVERIFY(row->showsPopover());
        // Off both the cap and the popover: it closes after the delay, not at once.
        leave(row);
        QVERIFY(row->showsPopover());
        QTRY_VERIFY(!row->showsPopover());

        // Leaving early: nothing opens. Where a loaded machine let the delay pass before the
        // pointer left, it comes again.
        for (bool leftInTime = false; !leftInTime;) {
            enter(row);
            QTest::qWait(ComboRowView::kHoverDelayMs / 2);
            leftInTime = row->hoverTimerPending();
            leave(row);
            QTRY_VERIFY(!row->showsPopover());
        }
        QVERIFY(!row->hoverTimerPending());
        QTest::qWait(ComboRowView::kHoverDelayMs);
        QVERIFY(!row->showsPopover());

        // A row that is not selected never opens.
        enter(other);
        QVERIFY(!other->hoverTimerPending());
        QTest::qWait(ComboRowView::kHoverDelayMs + 100);
        QVERIFY(!other->showsPopover());
        // Clicking it while the pointer rests there selects it but opens nothing: the pointer
        // has to leave and come back.
        QTest::mouseClick(other, Qt::LeftButton, {}, other->keytopRect().center().toPoint());
        QCOMPARE(selections().combo(), other->combo());
        QTest::qWait(ComboRowView::kHoverDelayMs + 100);
        QVERIFY(!other->showsPopover());
    }

    // A row deleted while its timers are pending: nothing reaches it afterwards.
    void pendingTimersDieWithTheRow() {
        const auto c = fourCombos();
        selections().setCombo(c[0]);
        watcher.flush();
        auto* row = new ComboRowView(context(), c[0], RecordingFlag::make());
        row->show();
        enter(row);
        leave(row);
        enter(row);
        delete row;
        QTest::qWait(ComboRowView::kHoverDelayMs + 100); // a crash here would be the fault
    }

    void pictureOfThreeCombos() {
        auto a = desk->combo({desk->a, desk->s, desk->d}, Layer::layer0, 1);
        auto b = desk->combo({desk->f, desk->g}, Layer::layer0, 2);
        desk->combo({desk->h}, Layer::layer0, 3);
        a->toDetail()->applyTap(CustomizeKey_to(TK(TK::LetterKeys::x), "X", false));
        b->toDetail()->applyTap(CustomizeKey_to(TK(TK::LetterKeys::y), "漢", false, Layer::layer3));
        selections().setCombo(a);
        watcher.flush();
        ComboListView list(context());
        list.show();
        list.setFixedHeight(300); // the desk's main device is one row: room for all three rows
        save(list, QStringLiteral("combo_list_three"));
    }
};

QTEST_MAIN(ComboListTest)
#include "combo_list_test.moc"
