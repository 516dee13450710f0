#include "views/widgets/SwitchButton.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

#include "runtime/Animations.h"
#include "views/widgets/SystemColors.h"

namespace kq {
namespace {

constexpr int kTrackWidth = 30;
constexpr int kTrackHeight = 17;
constexpr int kSpacing = 8;
constexpr int kMinTextWidth = 48;

} // namespace

SwitchButton::SwitchButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent), knob_(new Transition(0.0, this)) {
    setText(text);
    setCheckable(true);
    // Reached by Tab; a click does not leave a focus frame behind.
    setFocusPolicy(Qt::TabFocus);
    // A label longer than the column wraps onto a second line rather than being cut short.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(knob_, &Transition::valueChanged, this, qOverload<>(&QWidget::update));
}

int SwitchButton::oneLineHeight() const { return std::max(QFontMetrics(font()).height(), kTrackHeight) + 4; }

int SwitchButton::oneLineWidth() const {
    const int textWidth = text().isEmpty() ? 0 : QFontMetrics(font()).horizontalAdvance(text()) + kSpacing;
    return textWidth + kTrackWidth + 4;
}

// As high as the label wrapped at the width the switch has now: layouts keep a fixed-height
// widget at its hint, so the hint follows the width (see resizeEvent).
QSize SwitchButton::sizeHint() const { return {oneLineWidth(), heightForWidth(width())}; }

void SwitchButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    if (event->size().width() != event->oldSize().width() && !text().isEmpty()) updateGeometry();
}

// In a narrow column the label wraps (and, where even a word is too long, elides) before the
// switch is pushed out of sight.
QSize SwitchButton::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    const int textWidth = text().isEmpty() ? 0 : std::min(metrics.horizontalAdvance(text()), kMinTextWidth) + kSpacing;
    return {textWidth + kTrackWidth + 4, oneLineHeight()};
}

int SwitchButton::textWidthFor(int width) const { return std::max(0, width - kTrackWidth - 2 - kSpacing + 2); }

QRect SwitchButton::wrappedText(int width) const {
    return QFontMetrics(font()).boundingRect(QRect(0, 0, textWidthFor(width), 100000), Qt::AlignLeft | Qt::TextWordWrap,
                                             text());
}

bool SwitchButton::hasHeightForWidth() const { return !text().isEmpty(); }

int SwitchButton::heightForWidth(int width) const {
    const int oneLine = oneLineHeight();
    if (text().isEmpty() || width <= 0 || width >= oneLineWidth()) return oneLine;
    return std::max(oneLine, wrappedText(width).height() + 4);
}

bool SwitchButton::isElided() const {
    if (text().isEmpty() || width() >= oneLineWidth()) return false;
    const QRect wrapped = wrappedText(width());
    return wrapped.width() > textWidthFor(width()) || wrapped.height() + 4 > height();
}

bool SwitchButton::event(QEvent* event) {
    // A text cut short shows whole when the pointer rests on it.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        if (isElided()) QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        else QToolTip::hideText();
        return true;
    }
    return QAbstractButton::event(event);
}

QRectF SwitchButton::trackRect() const {
    return {width() - kTrackWidth - 2.0, (height() - kTrackHeight) / 2.0, double(kTrackWidth), double(kTrackHeight)};
}

void SwitchButton::checkStateSet() {
    // Set from outside (the model): no slide, just the new state.
    if (!toggling_) knob_->jumpTo(isChecked() ? 1.0 : 0.0);
}

void SwitchButton::nextCheckState() {
    toggling_ = true;
    QAbstractButton::nextCheckState();
    toggling_ = false;
    knob_->setTarget(isChecked() ? 1.0 : 0.0, 180);
}

bool SwitchButton::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void SwitchButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    if (!isEnabled()) painter.setOpacity(0.45);
    if (!text().isEmpty()) {
        painter.setPen(pal.color(QPalette::WindowText));
        const QRectF textRect(0, 0, trackRect().left() - kSpacing + 2, height());
        if (width() >= oneLineWidth() || isElided())
            painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                             fontMetrics().elidedText(text(), Qt::ElideRight, int(textRect.width())));
        else painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text());
    }
    const QRectF track = trackRect();
    const qreal on = knob_->value();
    QColor off = pal.color(QPalette::WindowText);
    off.setAlphaF(0.18F);
    const QColor accent = accentColor();
    QColor fill = QColor::fromRgbF(off.redF() + (accent.redF() - off.redF()) * float(on),
                                   off.greenF() + (accent.greenF() - off.greenF()) * float(on),
                                   off.blueF() + (accent.blueF() - off.blueF()) * float(on),
                                   off.alphaF() + (1.0F - off.alphaF()) * float(on));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal d = track.height() - 4;
    const QRectF knob(track.left() + 2 + (track.width() - d - 4) * on, track.top() + 2, d, d);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(knob.translated(0, 0.7));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(accent, 2.0));
        painter.drawRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), track.height() / 2 + 1.5,
                                track.height() / 2 + 1.5);
    }
}

} // namespace kq
