#pragma once

// The key popover of a key cell. PopoverView picks the editor by tab: PopoverToDetail (the key's
// target in the selected condition and layer) in the remap tab, PopoverFromDetail (the key's
// source, width, spacer switch and shape) in the deviceEdit tab, nothing in the others. Every
// control writes straight into the model, one undo step per change.

#include <QWidget>

#include <memory>

#include "model/actions/KeyMetrics.h"
#include "model/document/KeyShape.h"
#include "viewstate/ViewContext.h"

class QComboBox;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kq {

class DisclosureGroup;
class KeyTopView_ToDetail;
class KeyboardKey;
class KeytopView_FromDetail;
class ModifierToggleView;
class SegmentedControl;
class SwitchButton;
class ToDetail;

class PopoverFromDetail : public QWidget {
    Q_OBJECT
public:
    PopoverFromDetail(const ViewContext& context, std::shared_ptr<KeyboardKey> keyboardKey, QWidget* parent = nullptr);

    KeytopView_FromDetail* keycap() const { return keycap_; }
    QLabel* widthLabel() const { return widthLabel_; }
    QToolButton* widthDown() const { return down_; }
    QToolButton* widthUp() const { return up_; }
    SwitchButton* spacerSwitch() const { return spacer_; }
    QComboBox* shapePicker() const { return shape_; }

    void stepWidth(bool up);
    // The picker's choice: the shape, and the width the shape brings.
    void pickShape(KeyShape shape);
    void refresh();

private:
    ViewContext context_;
    std::shared_ptr<KeyboardKey> key_;
    KeytopView_FromDetail* keycap_;
    QLabel* widthLabel_;
    QToolButton* down_;
    QToolButton* up_;
    SwitchButton* spacer_;
    QComboBox* shape_;
};

class PopoverToDetail : public QWidget {
    Q_OBJECT
public:
    PopoverToDetail(const ViewContext& context, std::shared_ptr<ToDetail> toDetail, KeyShape keyShape,
                    const KeyMetrics& keyMetrics, QWidget* parent = nullptr);

    const std::shared_ptr<ToDetail>& toDetail() const { return toDetail_; }
    KeyTopView_ToDetail* tapKeycap() const { return tap_; }
    KeyTopView_ToDetail* holdKeycap() const { return hold_; }
    ModifierToggleView* tapModifiers() const { return tapModifiers_; }
    ModifierToggleView* holdModifiers() const { return holdModifiers_; }
    // Whether the hold column shows (exactly while tap/hold is on).
    bool showsHold() const;
    DisclosureGroup* tapHoldGroup() const { return group_; }
    SegmentedControl* typePicker() const { return typePicker_; }
    QLabel* notEnabledLabel() const { return notEnabled_; }

    void refresh();

private:
    ViewContext context_;
    std::shared_ptr<ToDetail> toDetail_;
    KeyTopView_ToDetail* tap_;
    KeyTopView_ToDetail* hold_;
    ModifierToggleView* tapModifiers_;
    ModifierToggleView* holdModifiers_;
    QWidget* tapColumn_;
    QWidget* holdColumn_;
    DisclosureGroup* group_;
    SegmentedControl* typePicker_;
    QLabel* notEnabled_;
    bool lastEnabled_;
};

class PopoverView : public QWidget {
    Q_OBJECT
public:
    PopoverView(const ViewContext& context, std::shared_ptr<KeyboardKey> keyboardKey, const KeyMetrics& keyMetrics,
                QWidget* parent = nullptr);

    // The editor shown now (nullptr in the macro and combo tabs).
    QWidget* editor() const { return editor_; }
    PopoverFromDetail* fromDetailEditor() const;
    PopoverToDetail* toDetailEditor() const;

    // Builds the editor for the current tab, condition and layer.
    void rebuild();

private:
    ViewContext context_;
    std::shared_ptr<KeyboardKey> key_;
    KeyMetrics metrics_;
    QVBoxLayout* layout_;
    QWidget* editor_ = nullptr;
    int shown_ = -1; // the tab, condition and layer the editor was built for
};

} // namespace kq
