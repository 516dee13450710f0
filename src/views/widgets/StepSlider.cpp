#include "views/widgets/StepSlider.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

#include "model/ChangeHub.h"

namespace kq {

StepSlider::StepSlider(double minimum, double maximum, double step, QWidget* parent)
    : QWidget(parent), minimum_(minimum), maximum_(std::max(minimum, maximum)), step_(step > 0 ? step : 1.0),
      value_(minimum), slider_(new QSlider(Qt::Horizontal, this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(slider_);
    slider_->setRange(0, stopCount() - 1);
    slider_->setSingleStep(1);
    slider_->setPageStep(1);
    slider_->setTickPosition(QSlider::NoTicks);
    // No focus proxy: the slider is the Tab stop itself. A proxied parent stays where it was made
    // in the window's Tab chain when the slider is ordered, and forward Tab, which honours the
    // proxy there, ran back to the slider from that place for ever.
    // The slider's own signals fire only for the user's moves: every programmatic move is blocked.
    connect(slider_, &QSlider::valueChanged, this, [this](int stop) {
        const double chosen = stopValue(stop);
        if (chosen == value_) return;
        value_ = chosen;
        if (binding_.set) {
            // The moves of one drag merge into one step.
            ActionScope step(undoStep_,
                             slider_->isSliderDown() ? ActionScope::Merge::inSession : ActionScope::Merge::never);
            binding_.set(chosen);
        }
        emit valueEdited(chosen);
    });
    // A drag is a session of its own, whether or not the focus moved in between.
    connect(slider_, &QSlider::sliderPressed, this, [] { ChangeHub::instance().endEditSession(); });
    connect(slider_, &QSlider::sliderReleased, this, [] { ChangeHub::instance().endEditSession(); });
}

int StepSlider::stopCount() const { return static_cast<int>(std::floor((maximum_ - minimum_) / step_ + 1e-9)) + 1; }

double StepSlider::stopValue(int stop) const { return minimum_ + step_ * std::clamp(stop, 0, stopCount() - 1); }

int StepSlider::nearestStop(double value) const {
    if (std::isnan(value)) return 0;
    const double clamped = std::clamp(value, minimum_, maximum_);
    return std::clamp(static_cast<int>(std::lround((clamped - minimum_) / step_)), 0, stopCount() - 1);
}

void StepSlider::setValue(double value) {
    value_ = value;
    const QSignalBlocker blocker(slider_);
    slider_->setValue(nearestStop(value));
}

void StepSlider::setAccessibleLabel(const QString& label) { slider_->setAccessibleName(label); }

void StepSlider::setBinding(Binding<double> binding, std::string step) {
    binding_ = std::move(binding);
    undoStep_ = std::move(step);
    refresh();
}

void StepSlider::refresh() {
    if (binding_.get) setValue(binding_.get());
}

} // namespace kq
