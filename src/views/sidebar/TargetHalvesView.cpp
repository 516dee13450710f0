/*
 * Lays out the two halves of a target as side-by-side columns and later repoints them at another
 * target without rebuilding a widget. The keycaps are handed the target pointer, while the
 * modifier toggles fetch their record from target_ through a callback, so show() has to replace
 * target_ before it refreshes anything. The binding makers at the end work apart from the widget,
 * on a pointer to the caller's own target variable.
 */
#include "views/sidebar/TargetHalvesView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "model/actions/ToDetail.h"
#include "views/canvas/KeytopDetails.h"
#include "views/canvas/ModifierToggleView.h"
#include "views/sidebar/HoldColumnTransition.h"
#include "views/sidebar/SidebarStyle.h"

namespace kq {

TargetHalvesView::TargetHalvesView(const ViewContext& context, std::shared_ptr<ToDetail> target,
                                   const KeyMetrics& metrics, QWidget* parent)
    : QWidget(parent), context_(context), target_(std::move(target)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(column(TapOrHold::tap, tapKeycap_, tapModifiers_, metrics));
    holdColumn_ = column(TapOrHold::hold, holdKeycap_, holdModifiers_, metrics);
    layout->addStretch();
    layout->addWidget(holdColumn_);
    layout->addStretch();
}

// Writes the new keycap and toggles through the reference parameters, so one routine fills the
// members of either half; the caller places the returned box in the layout.
QWidget* TargetHalvesView::column(TapOrHold half, KeyTopView_ToDetail*& keycap, ModifierToggleView*& toggles,
                                  const KeyMetrics& metrics) {
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grayCaption(half == TapOrHold::tap ? QStringLiteral("Tap") : QStringLiteral("Hold"), box), 0,
                      Qt::AlignHCenter);
    keycap = new KeyTopView_ToDetail(context_, target_, KeyShape::square, metrics, half, box);
    layout->addWidget(keycap, 0, Qt::AlignHCenter);
    // The callback looks at target_ on each call, so a refresh() is enough after the target was
    // swapped.
    toggles = new ModifierToggleView(
        context_,
        [this, half] { return half == TapOrHold::tap ? target_->withModifier_tap() : target_->withModifier_hold(); },
        box);
    toggles->setSpokenPlace(half == TapOrHold::tap ? QStringLiteral("Tap") : QStringLiteral("Hold"));
    layout->addWidget(toggles, 0, Qt::AlignHCenter);
    return box;
}

void TargetHalvesView::show(std::shared_ptr<ToDetail> target, KeyShape shape, const KeyMetrics& metrics,
                            std::shared_ptr<const FromDetail> ownKey) {
    target_ = std::move(target);
    for (KeyTopView_ToDetail* keycap : {tapKeycap_, holdKeycap_}) {
        if (keycap->toDetail() != target_) keycap->setToDetail(target_);
        // Copied, not moved, since the loop hands the same source to both keycaps.
        keycap->setOwnKey(ownKey);
        keycap->setKeyShape(shape, metrics);
    }
    tapModifiers_->refresh();
    holdModifiers_->refresh();
    setHoldColumnShown(holdColumn_, target_->isTapHoldEnabled());
}

namespace {

// Captures the address of the shared pointer, not the target: reassigning the pointer redirects
// existing bindings. The pointer variable must outlive them and be non-null whenever they read or
// write.
auto outputRecord(const std::shared_ptr<ToDetail>* target, TapOrHold half) {
    return [target, half] {
        return half == TapOrHold::tap ? (*target)->outputAndDisplay_tap() : (*target)->outputAndDisplay_hold();
    };
}

} // namespace

Binding<std::string> displayOf(const std::shared_ptr<ToDetail>* target, TapOrHold half) {
    const auto record = outputRecord(target, half);
    return {[record] { return record()->display(); },
            [record](std::string text) { record()->setDisplay(std::move(text)); }};
}

Binding<bool> symbolFlagOf(const std::shared_ptr<ToDetail>* target, TapOrHold half) {
    const auto record = outputRecord(target, half);
    return {[record] { return record()->isSFSymbol(); }, [record](bool on) { record()->setIsSFSymbol(on); }};
}

} // namespace kq
