#pragma once

// The strip above the drawn keyboard: the condition slot menu, the selected slot's editor (not for
// the default slot) and, under them, the layer buttons. Every control reads and writes the slot
// selected at the moment of the read or write, so an edit typed into a field stays in the slot
// that was selected when it was typed.

#include <QWidget>

#include "viewstate/ViewContext.h"

class QBoxLayout;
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

    // Whether the type picker and the value field are on a line of their own, under the menu and
    // the name: so where the strip is too narrow for all of them on one line.
    bool isConditionRowWrapped() const;
    // Whether a strip of `width` takes the second line: its height is a matter of its width alone.
    bool wrapsAt(int width) const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Shows the model's values again without writing them.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void follow();
    void fitConditionRow(int width);
    int lineHeight() const;
    int heightOfLines(int lines) const;
    // A slot's name in the menu, cut short where it is long.
    void showSlotName(int index, const QString& name);
    // The slot selected now.
    std::shared_ptr<ConditionDetail> selectedSlot() const;

    ViewContext context_;
    QComboBox* slotMenu_;
    QWidget* conditionRowHolder_;
    QWidget* editor_;
    QBoxLayout* editorRow_;
    QBoxLayout* secondLine_;
    QBoxLayout* layerRow_;
    QWidget* valuePart_;
    bool wrapped_ = false;
    bool editorHidden_ = true;
    SwitchButton* enabledSwitch_;
    QLineEdit* nameField_;
    SegmentedControl* typePicker_;
    QLabel* valueLabel_;
    QLineEdit* valueField_;
    SelectLayerButtonViews* layers_;
};

} // namespace kq
