// The condition and layer strip: the layer buttons and their fills, the slot menu, and the slot
// editor (its texts per type, its enabled state, and where typed edits go).

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

#include "CanvasFixture.h"
#include "model/document/ConditionDetail.h"
#include "views/widgets/SegmentedControl.h"
#include "views/canvas/LayerSelectorView.h"
#include "views/canvas/SelectConditionAndLayerView.h"
#include "views/widgets/ElidingComboBox.h"
#include "views/widgets/SwitchButton.h"
#include "views/widgets/SystemColors.h"

using namespace kq;
using namespace kq::test;

class ConditionLayerViewTest : public QObject {
    Q_OBJECT
private slots:
    // A click selects its layer and leaves the condition; the fills follow every change of the
    // selection, also one made elsewhere and the switch to another configuration.
    void layerButtonsFollowTheSelection() {
        CanvasFixture f;
        f.use(CanvasFixture::startTemplate(), SelectedTab::remap);
        f.selections().setCondition(SpecificCondition::condition3);
        SelectConditionAndLayerView view(f.context);
        view.show();
        SelectLayerButtonViews* layers = view.layerButtons();
        QCOMPARE(layers->button(Layer::layer0)->text(), QStringLiteral("Base"));
        QCOMPARE(layers->button(Layer::layer8)->text(), QStringLiteral("Layer 8"));
        QCOMPARE(layers->button(Layer::layer0)->fill(), systemColor(KeycapColor::white));
        QCOMPARE(layers->button(Layer::layer3)->fill(), systemColor(KeycapColor::gray));

        QTest::mouseClick(layers->button(Layer::layer5), Qt::LeftButton);
        f.settle();
        QCOMPARE(f.selections().layer(), Layer::layer5);
        QCOMPARE(f.selections().condition(), SpecificCondition::condition3);
        QCOMPARE(layers->button(Layer::layer5)->fill(), systemColor(KeycapColor::yellow));
        QCOMPARE(layers->button(Layer::layer0)->fill(), systemColor(KeycapColor::gray));

        f.selections().setLayer(Layer::layer1); // as the rule generator does on an error
        f.settle();
        QCOMPARE(layers->button(Layer::layer1)->fill(), systemColor(KeycapColor::orange));

        auto other = CanvasFixture::startTemplate();
        other->selections()->setLayer(Layer::layer7);
        f.viewModel.setConfiguration(other);
        f.settle();
        QCOMPARE(layers->button(Layer::layer7)->fill(), systemColor(KeycapColor::cyan));
        other->selections()->setLayer(Layer::layer2);
        f.settle();
        QCOMPARE(layers->button(Layer::layer2)->fill(), systemColor(KeycapColor::green));
        for (Layer layer : allLayers()) QCOMPARE(layers->button(layer)->size(), layers->button(Layer::layer0)->size());
        CanvasFixture::savePicture(view, QStringLiteral("condition_layer_strip"));
    }

    // The menu shows every slot by its current name; condition0 shows no editor.
    void slotMenuShowsRenamedSlots() {
        CanvasFixture f;
        f.use(CanvasFixture::startTemplate(), SelectedTab::remap);
        SelectConditionAndLayerView view(f.context);
        view.show();
        QCOMPARE(view.slotMenu()->count(), 10);
        QCOMPARE(view.slotMenu()->itemText(0), QStringLiteral("Default"));
        QCOMPARE(view.slotMenu()->itemText(9), QStringLiteral("Condition9"));
        QVERIFY(view.slotEditor()->isHidden());

        view.slotMenu()->setCurrentIndex(4);
        emit view.slotMenu()->activated(4);
        f.settle();
        QCOMPARE(f.selections().condition(), SpecificCondition::condition4);
        QVERIFY(!view.slotEditor()->isHidden());
        view.enabledSwitch()->click();
        QTest::keyClicks(view.nameField(), "Safari");
        f.settle();
        const auto& slot4 =
            f.configuration().conditionDetailCollection()->conditionDetail(SpecificCondition::condition4);
        QCOMPARE(slot4->name(), std::string("Condition4Safari"));
        QCOMPARE(view.slotMenu()->itemText(4), QStringLiteral("Condition4Safari"));
        CanvasFixture::savePicture(view, QStringLiteral("condition_slot_editor"));
    }

    // A long slot name is cut short in the menu's list, which then stays beside the menu rather than
    // spanning the screen; its whole name is the row's tooltip. A short name shows whole.
    void longSlotNamesAreCutShortInTheMenu() {
        CanvasFixture f;
        f.use(CanvasFixture::startTemplate(), SelectedTab::remap);
        const std::string name = "Terminal, iTerm and every other console application " + std::string(180, 'x');
        f.configuration().conditionDetailCollection()->conditionDetail(SpecificCondition::condition3)->setName(name);
        QWidget window;
        auto* view = new SelectConditionAndLayerView(f.context, &window);
        window.resize(900, 120);
        view->resize(900, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        f.settle();
        QComboBox* menu = view->slotMenu();
        QVERIFY(menu->itemText(3).endsWith(QChar(0x2026)));
        QCOMPARE(menu->itemData(3, Qt::ToolTipRole).toString(), QString::fromStdString(name));
        QCOMPARE(menu->itemText(4), QStringLiteral("Condition4"));
        QVERIFY(menu->itemData(4, Qt::ToolTipRole).toString().isEmpty());

        menu->showPopup();
        QWidget* popup = menu->view()->window();
        QTRY_VERIFY(popup->isVisible());
        QVERIFY2(popup->width() <= 420, qPrintable(QString::number(popup->width())));
        CanvasFixture::savePicture(*popup, QStringLiteral("condition_menu_long_name"));
        menu->hidePopup();

        // Closed on that slot, the menu cuts the name short with "…" too, not at its edge.
        f.selections().setCondition(SpecificCondition::condition3);
        f.settle();
        auto* closed = qobject_cast<ElidingComboBox*>(menu);
        QVERIFY(closed);
        QVERIFY2(closed->shownText().endsWith(QChar(0x2026)), qPrintable(closed->shownText()));
        QVERIFY(closed->fontMetrics().horizontalAdvance(closed->shownText()) < menu->width());
        f.selections().setCondition(SpecificCondition::condition4);
        f.settle();
        QCOMPARE(closed->shownText(), QStringLiteral("Condition4"));
    }

    // Where the strip is too narrow for the slot's whole editor on one line (the editor column at
    // the smallest window beside the inspector), the type picker and the value go on a second
    // line, whole: no type label cut short, the value field as wide as a bundle identifier needs.
    // Wide, it is one line. Its height is a matter of its width alone: a strip made ahead and
    // never shown answers the height the shown one takes, for the default slot too, whose
    // editor is hidden, so choosing a slot moves nothing below the strip.
    void narrowStripWrapsTheSlotEditor_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wrapped");
        QTest::newRow("editor column beside the inspector at 1,024") << 600 << true;
        QTest::newRow("wide") << 1100 << false;
    }
    void narrowStripWrapsTheSlotEditor() {
        QFETCH(int, width);
        QFETCH(bool, wrapped);
        CanvasFixture f;
        f.use(CanvasFixture::startTemplate(), SelectedTab::remap);
        SelectConditionAndLayerView ahead(f.context); // made, never shown nor resized
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new SelectConditionAndLayerView(f.context, &window);
        layout->addWidget(view);
        layout->addStretch(1);
        window.resize(width, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        f.settle();
        const int defaultHeight = view->height();
        QCOMPARE(ahead.heightForWidth(width), defaultHeight);
        f.selections().setCondition(SpecificCondition::condition1);
        f.settle();
        QCOMPARE(view->isConditionRowWrapped(), wrapped);
        QCOMPARE(view->height(), defaultHeight);
        SegmentedControl* types = view->typePicker();
        for (int i = 0; i < types->count(); ++i) QVERIFY2(!types->isElided(i), qPrintable(types->label(i)));
        QLineEdit* value = view->valueField();
        QVERIFY2(value->width() >= value->fontMetrics().horizontalAdvance(QStringLiteral("com.apple.Terminal")),
                 qPrintable(QString::number(value->width())));
        // A value longer than its field shows its start.
        QVERIFY2(value->cursorPosition() == 0 ||
                     value->fontMetrics().horizontalAdvance(value->text()) < value->width() - 8,
                 qPrintable(QString::number(value->cursorPosition())));
        // Every part of the editor lies inside the strip, none over another nor over the layers.
        const QList<QWidget*> parts{
            view->slotMenu(),    view->enabledSwitch(), view->nameField(), types, view->valueLabel(), value,
            view->layerButtons()};
        for (QWidget* part : parts) {
            QVERIFY(part->isVisible());
            const QRect r(part->mapTo(view, QPoint(0, 0)), part->size());
            QVERIFY2(view->rect().contains(r), qPrintable(part->accessibleName()));
            for (QWidget* other : parts)
                if (other != part) QVERIFY(!r.intersects(QRect(other->mapTo(view, QPoint(0, 0)), other->size())));
        }
        CanvasFixture::savePicture(window, QStringLiteral("condition_strip_%1").arg(width));
    }

    // Changing the type switches the label and the placeholder at once, and empties the value,
    // which was written for the other type, in the same undo step; choosing the same type again
    // keeps it.
    void typeChangeTable() {
        CanvasFixture f;
        f.use(CanvasFixture::startTemplate(), SelectedTab::remap);
        f.selections().setCondition(SpecificCondition::condition2);
        const auto& slot =
            f.configuration().conditionDetailCollection()->conditionDetail(SpecificCondition::condition2);
        slot->setIsEnabled(true);
        slot->setValue("kept");
        SelectConditionAndLayerView view(f.context);
        view.show();
        struct Case {
            ConditionType type;
            QString label;
            QString placeholder;
        };
        for (const Case& c : {Case{ConditionType::input_source, "language:", "ja"},
                              Case{ConditionType::finger_count, "value:", "number of fingers"},
                              Case{ConditionType::appllication, "identifier:", ""}}) {
            const int index = static_cast<int>(c.type);
            slot->setValue("com.example.conditions");
            f.settle();
            QCOMPARE(view.valueField()->text(), QStringLiteral("com.example.conditions"));
            QTest::mouseClick(view.typePicker(), Qt::LeftButton, {}, view.typePicker()->segmentRect(index).center());
            f.settle();
            QCOMPARE(slot->type(), c.type);
            QCOMPARE(view.valueLabel()->text(), c.label);
            if (!c.placeholder.isEmpty()) QCOMPARE(view.valueField()->placeholderText(), c.placeholder);
            else QCOMPARE(view.valueField()->placeholderText().count('.'), 2);
            QCOMPARE(slot->value(), std::string());
            QCOMPARE(view.valueField()->text(), QString());
            slot->setValue("kept");
            f.settle();
            QTest::mouseClick(view.typePicker(), Qt::LeftButton, {}, view.typePicker()->segmentRect(index).center());
            f.settle();
            QCOMPARE(slot->value(), std::string("kept"));
        }
    }

    // A disabled slot disables its fields and picker and greys its label; the switch stays usable.
    void disabledSlot() {
        CanvasFixture f;
        f.use(CanvasFixture::startTemplate(), SelectedTab::remap);
        f.selections().setCondition(SpecificCondition::condition1);
        SelectConditionAndLayerView view(f.context);
        view.show();
        QVERIFY(!view.nameField()->isEnabled());
        QVERIFY(!view.typePicker()->isEnabled());
        QVERIFY(!view.valueField()->isEnabled());
        QCOMPARE(view.valueLabel()->palette().color(QPalette::WindowText), QColor(Qt::gray));
        QVERIFY(view.enabledSwitch()->isEnabled());
        view.enabledSwitch()->click();
        f.settle();
        QVERIFY(view.nameField()->isEnabled() && view.typePicker()->isEnabled() && view.valueField()->isEnabled());
    }

    // Edits typed into a field stay in the slot that was selected when they were typed; after
    // another slot is chosen (the field keeping focus) the field shows and edits the new slot.
    void editsStayInTheirSlot() {
        CanvasFixture f;
        f.use(CanvasFixture::startTemplate(), SelectedTab::remap);
        auto& conditions = *f.configuration().conditionDetailCollection();
        for (auto c : {SpecificCondition::condition1, SpecificCondition::condition2})
            conditions.conditionDetail(c)->setIsEnabled(true);
        f.selections().setCondition(SpecificCondition::condition1);
        const std::string first = conditions.conditionDetail(SpecificCondition::condition1)->value();
        const std::string second = conditions.conditionDetail(SpecificCondition::condition2)->value();
        SelectConditionAndLayerView view(f.context);
        view.show();
        view.valueField()->setFocus();
        view.valueField()->end(false);
        QTest::keyClicks(view.valueField(), "com.a");
        f.selections().setCondition(SpecificCondition::condition2); // chosen while the field has focus
        f.settle();
        QCOMPARE(view.valueField()->text(), QString::fromStdString(second));
        view.valueField()->end(false);
        QTest::keyClicks(view.valueField(), "ja");
        f.settle();
        QCOMPARE(conditions.conditionDetail(SpecificCondition::condition1)->value(), first + "com.a");
        QCOMPARE(conditions.conditionDetail(SpecificCondition::condition2)->value(), second + "ja");
    }

    // A finger-count slot's value takes a whole number: every other keystroke is refused, with
    // the notice; other types take any text.
    void fingerCountTakesAWholeNumber() {
        CanvasFixture f;
        f.use(CanvasFixture::startTemplate(), SelectedTab::remap);
        f.selections().setCondition(SpecificCondition::condition4);
        const auto& slot =
            f.configuration().conditionDetailCollection()->conditionDetail(SpecificCondition::condition4);
        slot->setIsEnabled(true);
        slot->setValue("");
        SelectConditionAndLayerView view(f.context);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QLineEdit* field = view.valueField();
        struct Case {
            ConditionType type;
            const char* typed;
            const char* value;
            bool refusedSome;
        };
        const Case cases[] = {
            {ConditionType::finger_count, "2", "2", false},   {ConditionType::finger_count, "10", "10", false},
            {ConditionType::finger_count, "two", "", true},   {ConditionType::finger_count, "-3", "3", true},
            {ConditionType::finger_count, "2.5", "25", true}, {ConditionType::input_source, "two", "two", false},
        };
        for (const Case& c : cases) {
            slot->setType(c.type);
            slot->setValue("");
            f.settle();
            QCOMPARE(field->text(), QString());
            field->setFocus();
            QTest::keyClicks(field, QString::fromUtf8(c.typed));
            f.settle();
            QCOMPARE(slot->value(), std::string(c.value));
            QCOMPARE(field->text(), QString::fromUtf8(c.value));
            if (c.refusedSome) QTRY_COMPARE(QToolTip::text(), kFingerCountNotice);
            QToolTip::hideText();
            QTRY_VERIFY(!QToolTip::isVisible());
        }
    }
};

QTEST_MAIN(ConditionLayerViewTest)
#include "condition_layer_view_test.moc"
