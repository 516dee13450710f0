// The deviceEdit inspector and the device popover's content: which page shows for the selected
// key, the width stepper and shape picker, the block switches and the identifier groups.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QtTest>

#include "../canvas/CanvasFixture.h"
#include "model/document/DeviceDetail.h"
#include "model/document/DeviceRows.h"
#include "model/document/Keymap.h"
#include "views/canvas/DeviceDetailView.h"
#include "views/canvas/DeviceFormParts.h"
#include "views/canvas/KeytopDetails.h"
#include "views/sidebar/SidebarView_Build.h"
#include "views/widgets/DisplayTextFieldView.h"
#include "views/widgets/StepSlider.h"
#include "views/widgets/SwitchButton.h"
#include "platform/RgbColor.h"
#include "views/widgets/SegmentedControl.h"

using namespace kq;
using namespace kq::test;

namespace {

std::shared_ptr<KeyboardKey> keyOf(Configuration& configuration, Devices device, RowIndex row, int i = 0) {
    return configuration.keymap()->deviceRows(device)->mainRows()->orderedKeys(row)[static_cast<std::size_t>(i)];
}

} // namespace

class DeviceEditInspectorTest : public QObject {
    Q_OBJECT
private slots:
    // No key: the hint. A key of a device in use: the editor for that device. Showing a key
    // writes nothing. A key the keyboard no longer draws is edited no more: its block switched
    // off leaves the hint in place of the key editor with the device's form still there (the
    // block can be switched on again right there); its device removed leaves only the hint.
    void contentForTheSelectedKey() {
        CanvasFixture f;
        f.use(CanvasFixture::startTemplate(), SelectedTab::deviceEdit);
        SidebarView_Build inspector(f.context);
        inspector.resize(320, 700);
        inspector.show();
        QCOMPARE(inspector.content(), DeviceEditContent::hint);
        QCOMPARE(qobject_cast<QLabel*>(inspector.currentPage())->text(),
                 QStringLiteral("Select any key on the keyboard view."));

        auto& keymap = *f.configuration().keymap();
        keymap.validSections()->setSections({Devices::main, Devices::other});
        const auto otherKey = keyOf(f.configuration(), Devices::other, RowIndex::row1);
        f.selections().setKeyboardKey(otherKey);
        f.settle();
        f.steps.clear();
        QCOMPARE(inspector.content(), DeviceEditContent::editor);
        keymap.other()->sectionDetail()->deviceDetail()->setDevice_name("Pad");
        f.settle();
        QCOMPARE(inspector.deviceNameField()->text(), QStringLiteral("Pad"));

        // Selecting keys of every shape writes nothing (the shape rule runs only on a pick).
        const auto enter = std::make_shared<KeyboardKey>(FromKeycode(LetterKeys::a), 1.0, KeyShape::enter_JIS, false,
                                                         KeycodeRegion::ANSI);
        keymap.main()->mainRows()->append(enter, RowIndex::row1);
        f.settle();
        f.steps.clear();
        f.selections().setKeyboardKey(enter);
        f.settle();
        QCOMPARE(enter->unitSize(), 1.0);
        QCOMPARE(f.steps.size(), std::size_t(1)); // the selection only
        CanvasFixture::savePicture(inspector, QStringLiteral("device_edit_inspector"));

        // Its block off, by the inspector's own switch: the hint over the device's form.
        inspector.ownedDeviceGroup()->setExpanded(true);
        f.settle();
        keymap.main()->setIsEnableSub(true);
        f.settle();
        inspector.blockSwitch(Block::main)->click();
        f.settle();
        QVERIFY(!keymap.main()->isEnableMain());
        QCOMPARE(inspector.content(), DeviceEditContent::deviceOnly);
        QVERIFY(!inspector.keyPart()->isVisible());
        QVERIFY(inspector.keyHint()->isVisible());
        QCOMPARE(inspector.keyHint()->text(), QStringLiteral("Select any key on the keyboard view."));
        QVERIFY(inspector.blockSwitch(Block::main)->isVisible());
        for (QLabel* label : inspector.findChildren<QLabel*>())
            QVERIFY2(!label->text().contains(QStringLiteral("Exsist")), qPrintable(label->text()));
        CanvasFixture::savePicture(inspector, QStringLiteral("device_edit_inspector_block_off"));
        // The key's controls edit nothing while it is not drawn.
        const double width = enter->unitSize();
        inspector.incrementWidth();
        QCOMPARE(enter->unitSize(), width);
        // Back on: the editor of the same key.
        inspector.blockSwitch(Block::main)->click();
        f.settle();
        QCOMPARE(inspector.content(), DeviceEditContent::editor);
        QVERIFY(inspector.keyPart()->isVisible());
        QCOMPARE(inspector.keycap()->fromDetail(), enter->fromDetail());

        // Its device removed: only the hint.
        keymap.validSections()->remove(Devices::main);
        f.settle();
        QCOMPARE(inspector.content(), DeviceEditContent::hint);
        QCOMPARE(qobject_cast<QLabel*>(inspector.currentPage())->text(),
                 QStringLiteral("Select any key on the keyboard view."));
        QCOMPARE(f.selections().keyboardKey(), enter);
    }

    // The stepper walks in quarters down to 0.5, for square keys only; picked shapes set widths.
    void widthAndShape() {
        CanvasFixture f;
        f.use(CanvasFixture::startTemplate(), SelectedTab::deviceEdit);
        const auto key = keyOf(f.configuration(), Devices::main, RowIndex::row3, 2);
        key->setUnitSize(1.0);
        f.selections().setKeyboardKey(key);
        SidebarView_Build inspector(f.context);
        f.settle();
        QCOMPARE(inspector.widthLabel()->text(), QStringLiteral("1 u"));
        inspector.incrementButton()->click();
        f.settle();
        QCOMPARE(inspector.widthLabel()->text(), QStringLiteral("1.25 u"));
        for (int i = 0; i < 4; ++i) inspector.decrementButton()->click();
        f.settle();
        QCOMPARE(key->unitSize(), 0.5);

        f.steps.clear();
        inspector.shapePicker()->setCurrentIndex(1);
        emit inspector.shapePicker()->activated(1);
        f.settle();
        QCOMPARE(key->keyShape(), KeyShape::enter_JIS);
        QCOMPARE(key->unitSize(), 1.5);
        QCOMPARE(f.steps.size(), std::size_t(1));
        QVERIFY(!inspector.incrementButton()->isEnabled());
        inspector.shapePicker()->setCurrentIndex(0);
        emit inspector.shapePicker()->activated(0);
        f.settle();
        QCOMPARE(key->unitSize(), 1.5);
        QVERIFY(inspector.incrementButton()->isEnabled());

        // An arrow key: picker disabled, showing none of its rows; stepper disabled.
        const auto arrow = f.configuration().keymap()->main()->mainRows()->arrow_up();
        f.selections().setKeyboardKey(arrow);
        f.settle();
        QVERIFY(!inspector.shapePicker()->isEnabled());
        QCOMPARE(inspector.shapePicker()->currentIndex(), -1);
        QVERIFY(!inspector.decrementButton()->isEnabled());

        // The label group edits the source label of the selected key.
        f.selections().setKeyboardKey(key);
        f.settle();
        inspector.labelField()->lineEdit()->clear();
        QTest::keyClicks(inspector.labelField()->lineEdit(), "Hi");
        QCOMPARE(key->fromDetail()->display(), std::string("Hi"));
        // The keycap at the top is the selected key's source, one unit wide at the key size.
        QCOMPARE(inspector.keycap()->fromDetail(), key->fromDetail());
        QCOMPARE(inspector.keycap()->keyMetrics(), (KeyMetrics{1.0, 65.0}));
    }

    // The gear popover's Main / Sub / Tenkey toggles show which are on: an on one is filled with
    // the accent colour, an off one is plain, the two fills 3:1 or more apart (sampled away from
    // the labels), also for the locked last one; every label reaches 4.5:1 on its fill; a click
    // turns the fill with the model.
    void blockTogglesShowWhichAreOn() {
        CanvasFixture f;
        f.use(CanvasFixture::startTemplate(), SelectedTab::deviceEdit);
        auto device = f.configuration().keymap()->main();
        device->setIsEnableMain(true);
        device->setIsEnableSub(false);
        device->setIsEnableTenkey(true);
        DeviceDetailView popover(f.context, Devices::main);
        popover.resize(popover.sizeHint().expandedTo(QSize(320, 400)));
        popover.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popover));
        f.settle();
        const auto fillOf = [&](int block) {
            QPushButton* toggle = popover.blockToggle(block);
            const QImage picture = toggle->grab().toImage();
            return picture.pixelColor(QPoint(4, picture.height() / 2)); // left of the label
        };
        const QColor accent = segmentColors(popover.palette()).chosen;
        // The label's strongest pixel against the fill: its ink, where a stroke covers a pixel.
        const auto labelContrast = [&](int block) {
            const QImage picture = popover.blockToggle(block)->grab().toImage();
            const Rgb fill = toRgb(picture.pixelColor(QPoint(4, picture.height() / 2)));
            double best = 1.0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 4; x < picture.width() - 4; ++x)
                    best = std::max(best, contrastRatio(toRgb(picture.pixelColor(x, y)), fill));
            return best;
        };
        const auto shows = [&](bool main, bool sub, bool tenkey) {
            const bool on[] = {main, sub, tenkey};
            QColor fills[3];
            for (int block = 0; block < 3; ++block) {
                QCOMPARE(popover.blockToggle(block)->isChecked(), on[block]);
                fills[block] = fillOf(block);
                QVERIFY2(labelContrast(block) >= kTextContrast, qPrintable(QString::number(labelContrast(block))));
                if (on[block]) QCOMPARE(fills[block].rgb(), accent.rgb());
            }
            for (int a = 0; a < 3; ++a)
                for (int b = a + 1; b < 3; ++b)
                    if (on[a] != on[b])
                        QVERIFY2(contrastRatio(toRgb(fills[a]), toRgb(fills[b])) >= kControlContrast,
                                 qPrintable(fills[a].name() + QStringLiteral(" and ") + fills[b].name()));
        };
        shows(true, false, true);
        CanvasFixture::savePicture(popover, QStringLiteral("device_popover_blocks"));
        QTest::mouseClick(popover.blockToggle(1), Qt::LeftButton);
        f.settle();
        QVERIFY(device->isEnableSub());
        shows(true, true, true);
        device->setIsEnableMain(false);
        device->setIsEnableTenkey(false);
        f.settle();
        QVERIFY(!popover.blockToggle(1)->isEnabled()); // the last one on is locked, and shows it is on
        shows(false, true, false);
    }

    // Block switches: only the last block in use is locked; a device with all three off (from a
    // file) can get one back.
    void blockSwitchRules() {
        CanvasFixture f;
        f.use(CanvasFixture::startTemplate(), SelectedTab::deviceEdit);
        auto device = f.configuration().keymap()->main();
        const auto key = keyOf(f.configuration(), Devices::main, RowIndex::row2);
        device->setIsEnableMain(true);
        device->setIsEnableSub(false);
        device->setIsEnableTenkey(false);
        f.selections().setKeyboardKey(key);
        SidebarView_Build inspector(f.context);
        DeviceDetailView popover(f.context, Devices::main);
        f.settle();
        QVERIFY(!inspector.blockSwitch(Block::main)->isEnabled());
        QVERIFY(inspector.blockSwitch(Block::sub)->isEnabled());
        QVERIFY(!popover.blockToggle(0)->isEnabled());
        QVERIFY(popover.blockToggle(2)->isEnabled());

        inspector.blockSwitch(Block::sub)->click();
        f.settle();
        QVERIFY(device->isEnableSub());
        for (Block block : kAllBlocks) QVERIFY(inspector.blockSwitch(block)->isEnabled());
        for (int i = 0; i < 3; ++i) QVERIFY(popover.blockToggle(i)->isEnabled());

        // All three off: every switch can be used, and switching one on brings its block back.
        device->setIsEnableMain(false);
        device->setIsEnableSub(false);
        f.settle();
        for (int i = 0; i < 3; ++i) QVERIFY(popover.blockToggle(i)->isEnabled());
        popover.blockToggle(1)->click();
        f.settle();
        QVERIFY(device->isEnableSub());
        QVERIFY(!popover.blockToggle(1)->isEnabled());
    }

    // An identifier switch opens its group when switched on and closes it when switched off,
    // keeping the text; the chevron only opens and closes; groups start closed.
    void identifierGroups() {
        CanvasFixture f;
        f.use(CanvasFixture::startTemplate(), SelectedTab::deviceEdit);
        auto detail = f.configuration().keymap()->main()->sectionDetail()->deviceDetail();
        detail->setIs_vendor_id_Enabled(true);
        detail->setVendor_id("1452");
        detail->setProduct_id("834");
        f.selections().setKeyboardKey(keyOf(f.configuration(), Devices::main, RowIndex::row2));
        SidebarView_Build inspector(f.context);
        DeviceDetailView popover(f.context, Devices::main);
        f.settle();
        for (IdentifierGroup* vendor : {inspector.identifierGroup(0), popover.identifierGroup(0)}) {
            QVERIFY(vendor->headerSwitch()->isChecked());
            QVERIFY(!vendor->isExpanded());
        }
        IdentifierGroup* product = inspector.identifierGroup(1);
        product->headerSwitch()->click();
        f.settle();
        QVERIFY(detail->is_product_id_Enabled());
        QVERIFY(product->isExpanded());
        QCOMPARE(product->field()->text(), QStringLiteral("834"));
        product->disclosureButton()->click();
        QVERIFY(!product->isExpanded());
        QVERIFY(detail->is_product_id_Enabled());
        product->disclosureButton()->click();
        product->headerSwitch()->click();
        f.settle();
        QVERIFY(!product->isExpanded());
        QCOMPARE(detail->product_id(), std::string("834"));

        inspector.resize(320, 900);
        inspector.show();
        inspector.labelGroup()->setExpanded(true);
        inspector.ownedDeviceGroup()->setExpanded(true);
        inspector.deviceConditionGroup()->setExpanded(true);
        inspector.identifierGroup(0)->setExpanded(true);
        f.settle();
        QTest::qWait(50);
        CanvasFixture::savePicture(inspector, QStringLiteral("device_edit_inspector_open"));
        popover.show();
        popover.identifierGroup(2)->setExpanded(true);
        QCOMPARE(popover.identifierGroup(2)->field()->text(), QString::fromStdString(detail->location_id()));
        popover.identifierGroup(2)->field()->clear();
        QTest::keyClicks(popover.identifierGroup(2)->field(), "7");
        QCOMPARE(detail->location_id(), std::string("7"));
    }

    // The popover's slider stops at multiples of 5 between 30 and 65 and sets the key size; the
    // name field stores what is typed, an empty name too.
    void popoverSliderAndName() {
        CanvasFixture f;
        f.use(CanvasFixture::startTemplate(), SelectedTab::deviceEdit);
        DeviceDetailView popover(f.context, Devices::main);
        popover.show();
        StepSlider* slider = popover.keySizeSlider();
        QCOMPARE(slider->stopCount(), 8);
        slider->slider()->setValue(0);
        QCOMPARE(f.configuration().displayKeySize(), 30.0);
        slider->slider()->setValue(3);
        QCOMPARE(f.configuration().displayKeySize(), 45.0);
        popover.nameField()->selectAll();
        QTest::keyClick(popover.nameField(), Qt::Key_Backspace);
        QCOMPARE(f.configuration().keymap()->main()->sectionDetail()->deviceDetail()->device_name(), std::string());
        CanvasFixture::savePicture(popover, QStringLiteral("device_detail_popover"));
    }
};

QTEST_MAIN(DeviceEditInspectorTest)
#include "device_edit_sidebar_test.moc"
