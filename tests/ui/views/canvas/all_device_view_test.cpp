// The drawn keyboard: device plates with their plus and minus buttons, the rows of key cells,
// deleting keys, the arrow cluster's menu, the add strips, and following the model in place.

#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPointer>

#include <limits>
#include <QtTest>

#include "../../../core/CapturedDiagnostics.h"
#include "CanvasFixture.h"
#include "model/document/DeviceRows.h"
#include "model/document/Keymap.h"
#include "views/canvas/AllDeviceView.h"
#include "views/canvas/DeviceView.h"
#include "views/canvas/KeyboardKeyView.h"
#include "views/canvas/RowsAddButtonView.h"
#include "views/canvas/RowsView.h"
#include "views/canvas/core/LayoutEditing.h"
#include "views/widgets/HoverButtons.h"

using namespace kq;
using namespace kq::test;

namespace {

QAction* actionNamed(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text) return action;
    return nullptr;
}

QStringList texts(QMenu& menu) {
    QStringList out;
    for (QAction* action : menu.actions()) out << action->text();
    return out;
}

std::shared_ptr<KeyboardKey> firstKey(const Rows& rows, RowIndex row) { return rows.orderedKeys(row).front(); }

} // namespace

class AllDeviceViewTest : public QObject {
    Q_OBJECT
private slots:
    // Plus and minus change the devices in use; removing and adding a device brings back the same
    // rows and cells; outside deviceEdit a device not in use takes no space.
    void plusAndMinusChangeTheDevicesInUse() {
        CanvasFixture f;
        f.use(CanvasFixture::startTemplate(), SelectedTab::deviceEdit);
        auto& keymap = *f.configuration().keymap();
        keymap.validSections()->setSections({Devices::main});
        f.settle();
        f.steps.clear();
        AllDeviceView view(f.context);
        view.resize(1400, 600);
        view.show();

        QVERIFY(view.deviceView(Devices::main));
        QVERIFY(view.plusButton(Devices::other));
        QVERIFY(view.plusButton(Devices::mouse));
        QVERIFY(!view.plusButton(Devices::main));
        QCOMPARE(view.plusButton(Devices::other)->buttonSize(), QSizeF(65, 65));
        // Left to right: other's plus, main's plate, mouse's plus.
        QVERIFY(view.plusButton(Devices::other)->x() < view.deviceView(Devices::main)->x());
        QVERIFY(view.deviceView(Devices::main)->x() < view.plusButton(Devices::mouse)->x());

        const auto mainRows = keymap.main()->mainRows();
        QWidget* cellBefore =
            view.deviceView(Devices::main)->rowsView(Block::main)->cellOf(firstKey(*mainRows, RowIndex::row2).get());
        QVERIFY(cellBefore);

        view.deviceView(Devices::main)->minusButton()->click();
        f.settle();
        QVERIFY(!keymap.validSections()->contains(Devices::main));
        QVERIFY(!view.deviceView(Devices::main));
        QVERIFY(view.plusButton(Devices::main));
        QCOMPARE(f.steps.size(), std::size_t(1));

        view.plusButton(Devices::main)->click();
        view.plusButton(Devices::other)->click();
        f.settle();
        QCOMPARE(keymap.validSections()->sections(), (DeviceSet{Devices::other, Devices::main}));
        QVERIFY(view.deviceView(Devices::other));
        QCOMPARE(keymap.main()->mainRows(), mainRows);
        QCOMPARE(view.deviceView(Devices::main)->rowsView(Block::main)->cellCount(),
                 int(mainRows->orderedRows().size()));

        // Another tab: no plus button, and the slot of a device not in use takes no space.
        f.selections().setTab(SelectedTab::remap);
        f.settle();
        QVERIFY(!view.plusButton(Devices::mouse));
        QVERIFY(!view.deviceView(Devices::main)->minusButton());
        QCOMPARE(int(view.stripLayout().places.size()), 2);

        // Removing the last device in use is allowed: nothing is left outside deviceEdit, and the
        // view says where a device comes back, in the middle of what it shows. The deviceEdit tab
        // shows its add buttons instead; a device back takes the hint away.
        QVERIFY(!view.emptyHint());
        keymap.validSections()->setSections({});
        f.settle();
        QCOMPARE(view.strip()->size(), QSize(0, 0));
        QLabel* hint = view.emptyHint();
        QVERIFY(hint && hint->isVisible());
        QVERIFY(hint->text().contains(QStringLiteral("DeviceEdit tab")));
        QVERIFY(view.viewport()->rect().contains(hint->geometry()));
        QVERIFY(qAbs(hint->geometry().center().x() - view.viewport()->rect().center().x()) <= 1);
        CanvasFixture::savePicture(view, QStringLiteral("no_device_remap"));
        f.selections().setTab(SelectedTab::combo);
        f.settle();
        QVERIFY(view.emptyHint());
        f.selections().setTab(SelectedTab::deviceEdit);
        f.settle();
        QVERIFY(!view.emptyHint());
        QVERIFY(view.plusButton(Devices::main));
        f.selections().setTab(SelectedTab::remap);
        f.settle();
        QVERIFY(view.emptyHint());
        keymap.validSections()->insert(Devices::main);
        f.settle();
        QVERIFY(!view.emptyHint());
    }

    // Deleting acts on the key's id: a menu built before the key went away does nothing, and a
    // delete keeps the selection of another key.
    void deleteByIdFromTheCellMenu() {
        CanvasFixture f;
        f.use(CanvasFixture::startTemplate(), SelectedTab::deviceEdit);
        auto rows = f.configuration().keymap()->main()->mainRows();
        AllDeviceView view(f.context);
        RowsView* rowsView = view.deviceView(Devices::main)->rowsView(Block::main);
        const auto keys = rows->orderedKeys(RowIndex::row3);
        const auto victim = keys[1];
        f.selections().setKeyboardKey(keys[4]);
        f.settle();

        auto* cell = qobject_cast<KeyboardKeyView*>(rowsView->cellOf(victim.get()));
        QVERIFY(cell);
        QMenu first;
        QCOMPARE(cell->buildContextMenu(first), 2);
        QMenu stale;
        cell->buildContextMenu(stale);
        QCOMPARE(first.actions().back()->text(), QStringLiteral("delete"));

        f.steps.clear();
        {
            test::CapturedDiagnostics lines;
            first.actions().back()->trigger();
            f.settle();
            QCOMPARE(lines.text(), std::string("delete!!!\n")); // one deletion, one line
        }
        QCOMPARE(rows->orderedKeys(RowIndex::row3).size(), keys.size() - 1);
        QCOMPARE(f.selections().keyboardKey(), keys[4]); // another key was selected: it stays
        QVERIFY(!rowsView->cellOf(victim.get()));
        QCOMPARE(f.steps.size(), std::size_t(1));

        // The stale menu names a key that is gone: nothing changes, not even the selection.
        f.selections().setKeyboardKey(keys[0]);
        f.steps.clear();
        stale.actions().back()->trigger();
        f.settle();
        QCOMPARE(rows->orderedKeys(RowIndex::row3).size(), keys.size() - 1);
        QCOMPARE(f.selections().keyboardKey(), keys[0]);
        QCOMPARE(f.steps.size(), std::size_t(0));

        // Outside deviceEdit the cell offers no delete.
        f.selections().setTab(SelectedTab::remap);
        f.settle();
        auto* other = qobject_cast<KeyboardKeyView*>(rowsView->cellOf(keys[2].get()));
        QMenu none;
        other->buildContextMenu(none);
        QVERIFY(!actionNamed(none, QStringLiteral("delete")));
    }

    // "disable arrow Keys" hides the cluster; its four keys and their targets stay in the model,
    // and moving the cluster back shows the same keys.
    void disableArrowKeysKeepsTheKeys() {
        CanvasFixture f;
        f.use(CanvasFixture::startTemplate(), SelectedTab::deviceEdit);
        auto rows = f.configuration().keymap()->main()->mainRows();
        QVERIFY(rows->enableArrowKeys());
        const auto up = rows->arrow_up();
        up->toDetail(SpecificCondition::condition0, Layer::layer0)->setIsCustomized_tap(true);
        AllDeviceView view(f.context);
        RowsView* rowsView = view.deviceView(Devices::main)->rowsView(Block::main);
        QVERIFY(rowsView->cellOf(up.get()));
        const RowsLayout& layout = rowsView->rowsLayout();
        QVERIFY(layout.arrowCluster);
        const QPoint inCluster(int(layout.arrowCluster->center().x), int(layout.arrowCluster->center().y));
        QVERIFY(!rowsView->buildContextMenu(QPoint(1, 1), rowsView));
        std::unique_ptr<QMenu> menu(rowsView->buildContextMenu(inCluster, rowsView));
        QVERIFY(menu);
        QCOMPARE(texts(*menu), QStringList{QStringLiteral("disable arrow Keys")});
        menu->actions().front()->trigger();
        f.settle();
        QVERIFY(!rows->enableArrowKeys());
        QVERIFY(!rowsView->cellOf(up.get()));
        QCOMPARE(rows->arrow_up(), up);
        QVERIFY(up->toDetail(SpecificCondition::condition0, Layer::layer0)->isCustomized_tap());

        // The arrow cells have no delete of their own.
        rows->setEnableArrowKeys(true);
        f.settle();
        auto* arrowCell = qobject_cast<KeyboardKeyView*>(rowsView->cellOf(up.get()));
        QVERIFY(arrowCell);
        QMenu arrowMenu;
        QCOMPARE(arrowCell->buildContextMenu(arrowMenu), 0);
    }

    // The add strips: a click adds a key at the strip's place; every menu action is one undo step;
    // the end strip of row 6 has three items, other rows four.
    void addStripsAddKeys() {
        CanvasFixture f;
        f.use(CanvasFixture::startTemplate(), SelectedTab::deviceEdit);
        auto rows = f.configuration().keymap()->main()->mainRows();
        AllDeviceView view(f.context);
        RowsAddButtonView* adds = view.deviceView(Devices::main)->addButtons(Block::main);
        QVERIFY(adds);
        // Another tab and back: the strips are the same, and so are their buttons.
        const QPointer<HoverSymbolButton> kept = adds->button(0);
        const std::size_t stripCount = adds->strips().size();
        f.selections().setTab(SelectedTab::remap);
        f.settle();
        f.selections().setTab(SelectedTab::deviceEdit);
        f.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(view.deviceView(Devices::main)->addButtons(Block::main), adds);
        QVERIFY(kept && kept == adds->button(0));
        f.steps.clear();
        const auto before = rows->orderedKeys(RowIndex::row2);
        std::size_t strip = 0;
        while (!(adds->strips()[strip].row == RowIndex::row2 && adds->strips()[strip].position == 2)) ++strip;
        adds->button(strip)->click();
        f.settle();
        const auto after = rows->orderedKeys(RowIndex::row2);
        QCOMPARE(after.size(), before.size() + 1);
        QCOMPARE(after[3], before[2]);
        QVERIFY(after[2]->fromDetail()->output() == FromKeycode(LetterKeys::a));
        QCOMPARE(after[2]->unitSize(), 1.0);
        QCOMPARE(f.steps.size(), std::size_t(1));
        // The new key has its cell, and the strips their new buttons.
        QVERIFY(view.deviceView(Devices::main)->rowsView(Block::main)->cellOf(after[2].get()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(view.deviceView(Devices::main)->addButtons(Block::main)->strips().size(), stripCount + 1);
        QVERIFY(!kept);

        adds = view.deviceView(Devices::main)->addButtons(Block::main);
        for (const AddStrip& s : adds->strips()) {
            if (s.kind != AddStrip::Kind::end) continue;
            std::unique_ptr<QMenu> menu(adds->buildMenu(s, adds));
            QCOMPARE(menu->actions().size(), s.row == RowIndex::row6 ? 3 : 4);
        }
        const AddStrip endOfRow1 = adds->strips()[0].row == RowIndex::row1
                                       ? *std::find_if(adds->strips().begin(), adds->strips().end(),
                                                       [](const AddStrip& s) { return s.kind == AddStrip::Kind::end; })
                                       : AddStrip{};
        std::unique_ptr<QMenu> menu(adds->buildMenu(endOfRow1, adds));
        f.steps.clear();
        const auto row1 = rows->orderedKeys(RowIndex::row1).size();
        actionNamed(*menu, QStringLiteral("Add 5 Keys"))->trigger();
        f.settle();
        QCOMPARE(rows->orderedKeys(RowIndex::row1).size(), row1 + 5);
        QCOMPARE(f.steps.size(), std::size_t(1));
        QCOMPARE(f.steps.back().name, std::string("Add 5 Keys"));
    }

    // A change of key size moves the plates and cells without making new cells; an edit of what a
    // key shows rebuilds nothing either.
    void followsTheModelInPlace() {
        CanvasFixture f;
        f.use(CanvasFixture::startTemplate(), SelectedTab::remap);
        AllDeviceView view(f.context);
        DeviceView* plate = view.deviceView(Devices::main);
        const auto key = firstKey(*f.configuration().keymap()->main()->mainRows(), RowIndex::row2);
        QWidget* cell = plate->rowsView(Block::main)->cellOf(key.get());
        const QSize big = plate->size();
        QCOMPARE(cell->width(), 65);

        f.configuration().setDisplayKeySize(30);
        f.settle();
        QCOMPARE(view.deviceView(Devices::main), plate);
        QCOMPARE(plate->rowsView(Block::main)->cellOf(key.get()), cell);
        QCOMPARE(cell->width(), 30);
        QVERIFY(plate->width() < big.width() * 0.55);

        key->fromDetail()->setDisplay("Z");
        f.settle();
        QCOMPARE(plate->rowsView(Block::main)->cellOf(key.get()), cell);
        QVERIFY(!changesCanvasLayout({Notice{key->fromDetail().get(), FromDetail::displayField, nullptr}}));
        QVERIFY(changesCanvasLayout({Notice{key.get(), KeyboardKey::unitSizeField, nullptr}}));
    }

    // A change of tab alone brings the deviceEdit controls and takes them away, and leaves the
    // keys where they are; a tab change in one batch with a change of size lays everything out.
    void tabChangeAloneKeepsTheKeys() {
        CanvasFixture f;
        f.use(CanvasFixture::startTemplate(), SelectedTab::remap);
        AllDeviceView view(f.context);
        view.resize(1600, 600);
        view.show();
        DeviceView* plate = view.deviceView(Devices::main);
        const auto key = firstKey(*f.configuration().keymap()->main()->mainRows(), RowIndex::row2);
        QWidget* cell = plate->rowsView(Block::main)->cellOf(key.get());
        const QRect place = cell->geometry();
        const int plateWidth = plate->width();
        QVERIFY(!plate->addButtons(Block::main) && !plate->gearButton());

        f.selections().setTab(SelectedTab::deviceEdit);
        f.settle();
        QVERIFY(plate->addButtons(Block::main) && plate->addButtons(Block::main)->isVisible());
        QVERIFY(plate->gearButton() && plate->gearButton()->isVisible());
        QCOMPARE(plate->rowsView(Block::main)->cellOf(key.get()), cell);
        QCOMPARE(cell->geometry(), place);

        f.selections().setTab(SelectedTab::remap);
        f.configuration().setDisplayKeySize(30);
        f.settle();
        QVERIFY(!plate->addButtons(Block::main)->isVisible());
        QVERIFY(!plate->gearButton());
        QCOMPARE(cell->width(), 30);
        QVERIFY(plate->width() < plateWidth * 0.55);

        const Notice tab{&f.selections(), Selections::tabField, nullptr};
        const Notice width{key.get(), KeyboardKey::unitSizeField, nullptr};
        const Notice display{key->fromDetail().get(), FromDetail::displayField, nullptr};
        QVERIFY(canvasChange({tab}) == CanvasChange::tab);
        QVERIFY(canvasChange({display, tab}) == CanvasChange::tab);
        QVERIFY(canvasChange({tab, width}) != CanvasChange::tab);
        QVERIFY(canvasChange({display}) != CanvasChange::tab);
        QVERIFY(canvasChange({}) != CanvasChange::tab);
    }

    // The corner buttons come into the deviceEdit tab as one widget shown on the plate (each widget
    // shown under the pointer makes Qt ask the window system where the pointer is), take the pointer
    // on themselves only, and one that comes under the pointer knows it is there.
    void cornerButtonsComeAsOneAndTakeOnlyTheirOwnPointer() {
        CanvasFixture f;
        f.use(CanvasFixture::startTemplate(), SelectedTab::remap);
        AllDeviceView view(f.context);
        view.resize(1600, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        DeviceView* plate = view.deviceView(Devices::main);
        f.selections().setTab(SelectedTab::deviceEdit);
        f.settle();
        QVERIFY(plate->gearButton() && plate->gearButton()->isVisible());
        const QPoint gearAt = plate->gearButton()->mapTo(&view, plate->gearButton()->rect().center());
        f.selections().setTab(SelectedTab::remap);
        f.settle();
        QVERIFY(!plate->gearButton());

        // The pointer rests where the gear comes (the offscreen screen's pointer is where it is set).
        QCursor::setPos(view.mapToGlobal(gearAt));
        QTest::mouseMove(view.windowHandle(), gearAt);
        QTRY_VERIFY2(view.underMouse(), "the pointer never entered the keyboard's window");
        struct ShownOnPlate : QObject {
            const QWidget* plate = nullptr;
            std::vector<QPointer<QWidget>> shown;
            bool eventFilter(QObject* object, QEvent* event) override {
                if (event->type() == QEvent::Show && object->isWidgetType() &&
                    static_cast<QWidget*>(object)->parentWidget() == plate)
                    shown.emplace_back(static_cast<QWidget*>(object));
                return false;
            }
        } watch;
        watch.plate = plate;
        qApp->installEventFilter(&watch);
        f.selections().setTab(SelectedTab::deviceEdit);
        f.settle();
        qApp->removeEventFilter(&watch);
        HoverSymbolButton* gear = plate->gearButton();
        HoverSymbolButton* minus = plate->minusButton();
        QVERIFY(gear && minus && gear->isVisible() && minus->isVisible());
        int holdingButtons = 0;
        for (const QPointer<QWidget>& shown : watch.shown)
            if (shown && (shown == gear || shown == minus || shown->isAncestorOf(gear) || shown->isAncestorOf(minus)))
                ++holdingButtons;
        QCOMPARE(holdingButtons, 1);
        QVERIFY2(gear->underMouse(), "the gear that came under the pointer did not hear it enter");
        QVERIFY(!minus->underMouse());

        // Where they are, as before: the minus at the plate's left, the gear at its right.
        QVERIFY(minus->mapTo(plate, QPoint()).x() < plate->width() / 2);
        QVERIFY(gear->mapTo(plate, QPoint()).x() > plate->width() / 2);
        // What lies between them takes the pointer as it did: a key cell in the top row gets it.
        const auto key = firstKey(*f.configuration().keymap()->main()->mainRows(), RowIndex::row1);
        QWidget* cell = plate->rowsView(Block::main)->cellOf(key.get());
        QVERIFY(cell && cell->isVisible());
        const QPoint cellAt = cell->mapTo(&view, cell->rect().center());
        QWidget* hit = view.childAt(cellAt);
        QVERIFY2(hit == cell || cell->isAncestorOf(hit),
                 qPrintable(hit ? hit->metaObject()->className() : QStringLiteral("nothing")));
        // A click on the gear, where a person clicks, opens the device popover.
        QTest::mouseClick(view.windowHandle(), Qt::LeftButton, {}, gearAt);
        QTRY_VERIFY(plate->showingPopover());
    }

    // Sizes read from a file are clamped where they are drawn and stay as stored.
    void storedSizesAreClampedForDrawing() {
        CanvasFixture f;
        f.use(CanvasFixture::startTemplate(), SelectedTab::deviceEdit);
        const auto key = firstKey(*f.configuration().keymap()->main()->mainRows(), RowIndex::row2);
        key->setUnitSize(1e12);
        f.configuration().setDisplayKeySize(std::numeric_limits<double>::quiet_NaN());
        f.settle();
        AllDeviceView view(f.context);
        QWidget* cell = view.deviceView(Devices::main)->rowsView(Block::main)->cellOf(key.get());
        QCOMPARE(cell->width(), int(KeyMetrics::kMaxUnitSize * KeyMetrics::kDefaultKeySize));
        f.configuration().setDisplayKeySize(1e9);
        f.settle();
        QVERIFY(view.strip()->width() < 200000);
        QCOMPARE(key->unitSize(), 1e12);
        QCOMPARE(f.configuration().displayKeySize(), 1e9);
    }

    // A device with no block switched on is a small plate that still has its corner buttons.
    void deviceWithoutBlocks() {
        CanvasFixture f;
        f.use(CanvasFixture::startTemplate(), SelectedTab::deviceEdit);
        auto main = f.configuration().keymap()->main();
        main->setIsEnableMain(false);
        main->setIsEnableSub(false);
        main->setIsEnableTenkey(false);
        f.settle();
        AllDeviceView view(f.context);
        DeviceView* plate = view.deviceView(Devices::main);
        QVERIFY(plate);
        QCOMPARE(plate->plateRect().size(), QSizeF(42 * 65 / 190.0, 42 * 65 / 190.0));
        QVERIFY(plate->minusButton() && plate->gearButton());
        QVERIFY(plate->minusButton()->geometry().center().x() < plate->gearButton()->geometry().center().x());
        QVERIFY(!plate->rowsView(Block::main) || plate->rowsView(Block::main)->isHidden());

        // The gear opens the device popover; leaving deviceEdit takes it and the buttons away.
        view.show();
        plate->gearButton()->click();
        QVERIFY(plate->showingPopover());
        f.selections().setTab(SelectedTab::combo);
        f.settle();
        QVERIFY(!plate->showingPopover());
        QVERIFY(!plate->gearButton() && !plate->minusButton());
    }

    // With animations on, a change of the devices in use slides the plates to their new places.
    void devicesInUseChangeIsAnimated() {
        CanvasFixture f;
        f.use(CanvasFixture::startTemplate(), SelectedTab::deviceEdit);
        Animations::setEnabled(true);
        AllDeviceView view(f.context);
        view.resize(1600, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        DeviceView* main = view.deviceView(Devices::main);
        const QPoint before = main->pos();
        f.configuration().keymap()->validSections()->insert(Devices::other);
        f.settle();
        QVERIFY(view.deviceView(Devices::other));
        QTRY_VERIFY(main->pos() != before);
        const SlotPlace& slot = view.stripLayout().places[1];
        QCOMPARE(slot.device, Devices::main);
        QTRY_VERIFY(qAbs(main->pos().x() + main->plateRect().x() - (slot.frame.x + 32.5 / 2 + 1)) <= 1);
        Animations::setEnabled(false);
    }

    // Pictures of the three tabs on the start template at both ends of the key size slider.
    void picturesOfTheThreeTabs() {
        CanvasFixture f;
        auto configuration = CanvasFixture::startTemplate();
        configuration->keymap()->validSections()->setSections({Devices::main, Devices::mouse});
        f.use(configuration, SelectedTab::deviceEdit);
        f.selections().setKeyboardKey(firstKey(*configuration->keymap()->main()->mainRows(), RowIndex::row3));
        AllDeviceView view(f.context);
        view.resize(1800, 560);
        view.show();
        for (double size : {65.0, 30.0}) {
            f.configuration().setDisplayKeySize(size);
            for (SelectedTab tab : {SelectedTab::deviceEdit, SelectedTab::remap, SelectedTab::combo}) {
                f.selections().setTab(tab);
                f.settle();
                const QString name =
                    QStringLiteral("all_devices_%1_%2").arg(QString::fromUtf8(rawValue(tab).data())).arg(int(size));
                QVERIFY(!CanvasFixture::savePicture(view, name).isEmpty());
            }
        }
        // The plate's paint: its top gradient colour away from the keys.
        f.selections().setTab(SelectedTab::remap);
        f.configuration().setDisplayKeySize(65);
        f.settle();
        DeviceView* plate = view.deviceView(Devices::main);
        const QImage image = plate->grab().toImage();
        const QPoint probe = (plate->plateRect().topLeft() + QPointF(plate->plateRect().width() / 2, 2)).toPoint();
        const QColor top = image.pixelColor(probe * image.devicePixelRatio());
        QVERIFY2(qAbs(top.red() - 200) < 8 && qAbs(top.blue() - 190) < 8, qPrintable(top.name()));
    }
};

QTEST_MAIN(AllDeviceViewTest)
#include "all_device_view_test.moc"
