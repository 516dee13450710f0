#pragma once

// The multi-tap settings of one target: while tap/hold is on in the chord style, the notices, the
// "Repeat" switch and the threshold; otherwise the threshold ("Threshold" switch, slider from 10
// to 500 ms in steps of 10, label "500ms"), one row per step and an "add" button. Steps can be
// dragged to a new place and deleted from their row's menu. While multi-tap is off it only says
// so. The switch that turns multi-tap on sits in the host's group header.
//
// Rows are keyed by their step object: a row stays with its step when the order changes, and a
// recording armed on a step follows the step, not its position.

#include <QMenu>
#include <QWidget>

#include <map>
#include <memory>
#include <set>

#include "model/Uuid.h"
#include "model/document/KeyShape.h"
#include "viewstate/ViewContext.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kq {

class MultiTapHoldCollection;
class StepSlider;
class SwitchButton;
class ToDetail;
class ToDetail_multi;
class ToDetail_multiView;

class MultiActionsView : public QWidget {
    Q_OBJECT
public:
    MultiActionsView(const ViewContext& context, std::shared_ptr<ToDetail> target, KeyShape keyShape,
                     QWidget* parent = nullptr);

    void setTarget(std::shared_ptr<ToDetail> target);
    const std::shared_ptr<ToDetail>& target() const { return target_; }

    QLabel* notice() const { return notice_; }
    QLabel* chordNotice() const { return chordNotice_; }
    QLabel* holdTapNotice() const { return holdTapNotice_; }
    SwitchButton* repeatSwitch() const { return repeat_; }
    SwitchButton* thresholdSwitch() const { return threshold_; }
    QLabel* thresholdLabel() const { return thresholdLabel_; }
    StepSlider* slider() const { return slider_; }
    QPushButton* addButton() const { return add_; }
    QWidget* stepsBox() const { return steps_; }
    // The rows in their shown order.
    std::vector<ToDetail_multiView*> rows() const;

    // A row's context menu: "delete", which removes that step by its id.
    static QMenu* buildRowMenu(std::shared_ptr<MultiTapHoldCollection> steps, std::shared_ptr<ToDetail_multi> step,
                               QWidget* parent);
    // Where a step dragged over the rows at `y` (in stepsBox coordinates) lands: before the step
    // returned, or at the end for none.
    std::shared_ptr<ToDetail_multi> stepBefore(int y) const;

    static inline const QString kNotEnabled = QStringLiteral("Multi Action is not Enabled");
    static inline const QString kChordNotice =
        QStringLiteral("Chord type is not support Multi Action, but Repeat is available");
    static inline const QString kHoldTapNotice = QString::fromUtf8("You Can type \xef\xbd\xa5- as Hold Tap-Keycode.");

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void syncRows();
    void orderTabStops();
    // Scrolls the inspector so that `widget` shows.
    static void keepInSight(QWidget* widget);
    std::shared_ptr<MultiTapHoldCollection> collection() const;

    ViewContext context_;
    std::shared_ptr<ToDetail> target_;
    KeyShape keyShape_;
    QLabel* notice_;
    QLabel* chordNotice_;
    QLabel* holdTapNotice_;
    SwitchButton* repeat_;
    SwitchButton* threshold_;
    QLabel* thresholdLabel_;
    StepSlider* slider_;
    QWidget* steps_;
    QVBoxLayout* stepsLayout_;
    QWidget* addRow_;
    QPushButton* add_;
    std::map<const ToDetail_multi*, ToDetail_multiView*> rows_;
    QPoint pressAt_;
    ToDetail_multiView* pressedRow_ = nullptr;
};

} // namespace kq
