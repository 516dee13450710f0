/*
 * Edits the tap hold options of one target: its type, the lazy flag and the threshold. setTarget()
 * picks the target and watches it; each control writes to it inside a named ActionScope, and the
 * watch then calls refresh() to update the controls. One threshold switch and one slider serve two
 * pairs of stored values, picked by the target's current type.
 */
#include "views/sidebar/TapHoldOptionsView.h"

#include <QLabel>
#include <QVBoxLayout>

#include "model/ChangeHub.h"
#include "model/actions/ToDetail.h"
#include "views/widgets/SegmentedControl.h"
#include "views/sidebar/SidebarStyle.h"
#include "views/sidebar/core/TargetEditorContent.h"
#include "views/sidebar/core/ThresholdText.h"
#include "views/widgets/StepSlider.h"
#include "views/widgets/SwitchButton.h"

namespace kq {

TapHoldOptionsView::TapHoldOptionsView(const ViewContext& context, std::shared_ptr<ToDetail> target, QWidget* parent)
    : QWidget(parent), context_(context) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    notice_ = grayCaption(kNotEnabled, this);
    layout->addWidget(notice_);

    typePicker_ = new SegmentedControl(this);
    typePicker_->setAccessibleName(QStringLiteral("Tap Hold Type"));
    // Each segment carries its enum value as a tag, so the handler does not depend on segment
    // order. The capitalised first letter requires a raw value that is not empty.
    for (TapHoldType type : allMembers<TapHoldType>()) {
        QString name = QString::fromLatin1(rawValue(type).data());
        name[0] = name[0].toUpper();
        typePicker_->addSegment(name, static_cast<int>(type));
    }
    connect(typePicker_, &SegmentedControl::activated, this, [this](int index) {
        if (!target_) return;
        // Opened before the setter, so that the write falls within the named step.
        ActionScope step("Tap Hold Type");
        target_->setTapHoldType(static_cast<TapHoldType>(typePicker_->tag(index)));
    });
    layout->addWidget(typePicker_);

    lazy_ = new SwitchButton(QStringLiteral("lazy"), this);
    connect(lazy_, &SwitchButton::toggled, this, [this](bool on) {
        if (!target_) return;
        ActionScope step("Lazy");
        target_->setIs_lazy(on);
    });
    layout->addWidget(lazy_);

    threshold_ = new SwitchButton(QStringLiteral("Threshold"), this);
    connect(threshold_, &SwitchButton::toggled, this, [this](bool on) {
        if (!target_) return;
        ActionScope step("Threshold");
        // Chord uses the alone timeout, the other types the held down threshold. Only the flag of
        // the current type is written; the other keeps its value for when the type is changed
        // back.
        if (target_->tapHoldType() == TapHoldType::chord) target_->setIs_alone_timeout_enabled(on);
        else target_->setIs_held_down_threshold_enabled(on);
    });
    layout->addWidget(threshold_);

    thresholdLabel_ = new QLabel(this);
    layout->addWidget(thresholdLabel_);
    slider_ = new StepSlider(500, 1500, 100, this);
    slider_->setAccessibleLabel(QStringLiteral("Tap Hold Threshold"));
    // The stored value of the chosen style, written only when the user moves the knob.
    slider_->setBinding({[this] {
                             // The type is checked on each read and write, so the same binding
                             // keeps working after a change of type or target.
                             if (!target_) return 0.0;
                             return target_->tapHoldType() == TapHoldType::chord
                                        ? target_->to_if_alone_timeout_milliseconds()
                                        : target_->to_if_held_down_threshold_milliseconds();
                         },
                         [this](double value) {
                             if (!target_) return;
                             if (target_->tapHoldType() == TapHoldType::chord)
                                 target_->setTo_if_alone_timeout_milliseconds(value);
                             else target_->setTo_if_held_down_threshold_milliseconds(value);
                         }},
                        "Threshold");
    layout->addWidget(slider_);
    // Comes last because setTarget() calls refresh(), which uses all the widgets created above.
    setTarget(std::move(target));
}

// Accepts null, which leaves nothing watched. The old watch is removed first, so the former target
// no longer triggers refreshes.
void TapHoldOptionsView::setTarget(std::shared_ptr<ToDetail> target) {
    target_ = std::move(target);
    context_.watcher.unwatch(this);
    if (target_) context_.watcher.watch(this, {{target_.get()}}, [this] { refresh(); });
    refresh();
}

void TapHoldOptionsView::refresh() {
    // Without a target the default content has to be of the notEnabled kind, because the code
    // after the early return dereferences target_.
    const TapHoldOptionsContent content = target_ ? TapHoldOptionsContent::of(*target_) : TapHoldOptionsContent{};
    const bool on = content.kind != TapHoldOptionsContent::Kind::notEnabled;
    notice_->setVisible(!on);
    typePicker_->setVisible(target_ && target_->tapHoldTypeTakesEffect());
    lazy_->setVisible(target_ && target_->lazyTakesEffect());
    // Depends on the options alone and not on the threshold being enabled. Otherwise switching the
    // threshold off would hide the very switch that turns it on again.
    threshold_->setVisible(on);
    thresholdLabel_->setVisible(on && content.thresholdEnabled);
    slider_->setVisible(on && content.thresholdEnabled);
    if (!on) return;
    typePicker_->setCurrentTag(static_cast<int>(target_->tapHoldType()));
    {
        // setChecked() emits toggled when the value changes. Unblocked, going from a lazy target
        // to one that is not would run the user's handler and open a "Lazy" step for a mere
        // redraw.
        const QSignalBlocker blockLazy(lazy_);
        lazy_->setChecked(target_->is_lazy());
        const QSignalBlocker blockThreshold(threshold_);
        threshold_->setChecked(content.thresholdEnabled);
    }
    thresholdLabel_->setText(QString::fromStdString(thresholdText(content.threshold, ThresholdUnit::spaced)));
    // The slider is given no value here, as its binding reads the stored one from target_.
    slider_->refresh();
}

} // namespace kq
