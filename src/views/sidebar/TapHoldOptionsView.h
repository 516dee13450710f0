#pragma once

// The tap/hold settings of one target: the style ("Chord" or "Duration"), "lazy", and the
// "Threshold" switch of the chosen style with its slider (500 to 1500 ms in steps of 100) and
// label ("1000 ms"). While tap/hold is off it only says so. The switch that turns tap/hold on sits
// in the host's group header. Each style keeps its own threshold switch and value.

#include <QWidget>

#include <memory>

#include "viewstate/ViewContext.h"

class QLabel;

namespace kq {

class SegmentedControl;
class StepSlider;
class SwitchButton;
class ToDetail;

class TapHoldOptionsView : public QWidget {
    Q_OBJECT
public:
    TapHoldOptionsView(const ViewContext& context, std::shared_ptr<ToDetail> target, QWidget* parent = nullptr);

    // Edits another target (the inspector shows another key, condition or layer).
    void setTarget(std::shared_ptr<ToDetail> target);
    const std::shared_ptr<ToDetail>& target() const { return target_; }

    QLabel* notice() const { return notice_; }
    SegmentedControl* typePicker() const { return typePicker_; }
    SwitchButton* lazySwitch() const { return lazy_; }
    SwitchButton* thresholdSwitch() const { return threshold_; }
    StepSlider* slider() const { return slider_; }
    QLabel* thresholdLabel() const { return thresholdLabel_; }

    static inline const QString kNotEnabled = QStringLiteral("Tap Hold is not Enabled");

private:
    void refresh();

    ViewContext context_;
    std::shared_ptr<ToDetail> target_;
    QLabel* notice_;
    SegmentedControl* typePicker_;
    SwitchButton* lazy_;
    SwitchButton* threshold_;
    QLabel* thresholdLabel_;
    StepSlider* slider_;
};

} // namespace kq
