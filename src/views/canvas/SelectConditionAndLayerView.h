#pragma once

// The strip above the drawn keyboard: the condition slot menu, the selected slot's editor (not for
// the default slot) and, under them, the layer buttons. Every control reads and writes the slot
// selected at the moment of the read or write, so an edit typed into a field stays in the slot
// that was selected when it was typed.

#include <QWidget>

#include "viewstate/ViewContext.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace kq {

class ConditionDetail;
class SegmentedControl;
class SelectLayerButtonViews;
class SwitchButton;

// What the value field says when it refuses a finger count that is not a whole number.
extern const QString kFingerCountNotice;

class SelectConditionAndLayerView : public QWidget {
    Q_OBJECT
public:
    explicit SelectConditionAndLayerView(const ViewContext& context, QWidget* parent = nullptr);
    ~SelectConditionAndLayerView() override;

    QComboBox* slotMenu() const { return slotMenu_; }
    QWidget* slotEditor() const { return editor_; }
    SwitchButton* enabledSwitch() const { return enabledSwitch_; }
    QLineEdit* nameField() const { return nameField_; }
    SegmentedControl* typePicker() const { return typePicker_; }
    QLabel* valueLabel() const { return valueLabel_; }
    QLineEdit* valueField() const { return valueField_; }
    SelectLayerButtonViews* layerButtons() const { return layers_; }

    // Shows the model's values again without writing them.
    void refresh();

private:
    void follow();
    // A slot's name in the menu, cut short where it is long.
    void showSlotName(int index, const QString& name);
    // The slot selected now.
    std::shared_ptr<ConditionDetail> selectedSlot() const;

    ViewContext context_;
    QComboBox* slotMenu_;
    QWidget* editor_;
    SwitchButton* enabledSwitch_;
    QLineEdit* nameField_;
    SegmentedControl* typePicker_;
    QLabel* valueLabel_;
    QLineEdit* valueField_;
    SelectLayerButtonViews* layers_;
};

} // namespace kq
