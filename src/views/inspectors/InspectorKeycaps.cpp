/*
 * Draws the tap or hold output of a target as centred text on a dark rectangle, the half being
 * fixed at construction while target and shape can be replaced.
 */
#include "views/inspectors/InspectorKeycaps.h"

#include <QPainter>

#include "model/actions/ToDetail.h"

namespace kq {

TargetKeycap::TargetKeycap(const ViewContext& context, std::shared_ptr<ToDetail> toDetail, KeyShape shape,
                           const KeyMetrics& metrics, TapOrHold tapOrHold, QWidget* parent)
    : QWidget(parent), context_(context), toDetail_(std::move(toDetail)), shape_(shape), metrics_(metrics),
      half_(tapOrHold) {}

void TargetKeycap::setToDetail(std::shared_ptr<ToDetail> toDetail) {
    toDetail_ = std::move(toDetail);
    update();
}

void TargetKeycap::setKeyShape(KeyShape shape, const KeyMetrics& metrics) {
    shape_ = shape;
    metrics_ = metrics;
    updateGeometry();
}

QSize TargetKeycap::sizeHint() const {
    // The added 24 is the 12 pixel margin paintEvent leaves on each side. A base size of 65 gives
    // 57 + 24 = 81 by 56 + 24 = 80, fractions cut off.
    return QSize(int(metrics_.baseSizeX * 169 / 190) + 24, int(metrics_.baseSizeX * 164 / 190) + 24);
}

void TargetKeycap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect().adjusted(12, 12, -12, -12), QColor(50, 50, 60));
    // A null target leaves the bare rectangle; a target without this output draws an empty text.
    if (!toDetail_) return;
    const auto& output = half_ == TapOrHold::tap ? toDetail_->outputAndDisplay_tap() : toDetail_->outputAndDisplay_hold();
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, output ? QString::fromStdString(output->display()) : QString());
}

} // namespace kq
