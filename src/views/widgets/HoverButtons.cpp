#include "views/widgets/HoverButtons.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "keycodes/SpokenNames.h"
#include "model/Contrast.h"
#include "runtime/Animations.h"
#include "platform/RgbColor.h"
#include "platform/SymbolImage.h"
#include "views/widgets/FloatingOverlay.h"
#include "views/widgets/FocusReasons.h"
#include "views/widgets/SystemColors.h"

namespace kq {
namespace {

QColor mix(const QColor& from, const QColor& to, qreal t) {
    const QColor a = from.isValid() ? from : QColor(to.red(), to.green(), to.blue(), 0);
    auto lerp = [t](float x, float y) { return x + (y - x) * static_cast<float>(t); };
    return QColor::fromRgbF(lerp(a.redF(), to.redF()), lerp(a.greenF(), to.greenF()), lerp(a.blueF(), to.blueF()),
                            lerp(a.alphaF(), to.alphaF()));
}

QString spoken(const QString& symbol) { return QString::fromStdString(spokenSymbolName(symbol.toStdString())); }

} // namespace

HoverSymbolButton::HoverSymbolButton(const QString& restSymbol, const QString& hoverSymbol, const QColor& hoverColor,
                                     QSizeF size, Action action, Style style, QWidget* parent)
    : QAbstractButton(parent), restSymbol_(restSymbol), hoverSymbol_(hoverSymbol), hoverColor_(hoverColor),
      size_(size.expandedTo(QSizeF(1, 1))), action_(std::move(action)), style_(style),
      hover_(new Transition(0.0, this)),
      overlay_(new FloatingOverlay(this, [this](QPainter& painter) { paintButton(painter, hoverProgress()); })) {
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(spoken(restSymbol));
    connect(hover_, &Transition::valueChanged, this, &HoverSymbolButton::progressChanged);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
}

HoverSymbolButton::~HoverSymbolButton() = default;

qreal HoverSymbolButton::hoverProgress() const { return hover_->value(); }

QSize HoverSymbolButton::sizeHint() const {
    return {static_cast<int>(std::ceil(size_.width())), static_cast<int>(std::ceil(size_.height()))};
}

QRectF HoverSymbolButton::imageRect() const {
    const QSizeF image(size_.width() * style_.imageFraction, size_.height() * style_.imageFraction);
    QRectF rect(QPointF(0, 0), image);
    rect.moveCenter(QRectF(this->rect()).center());
    return rect;
}

QRectF HoverSymbolButton::discRect() const {
    // The symbol's frame with a margin of 0.2 of the width on every edge; the disc is the largest
    // circle in it.
    const qreal margin = 0.2 * size_.width();
    const QRectF label = imageRect().adjusted(-margin, -margin, margin, margin);
    const qreal diameter = std::min(label.width(), label.height());
    QRectF disc(0, 0, diameter, diameter);
    disc.moveCenter(label.center());
    return disc;
}

QColor HoverSymbolButton::restingInk() const {
    // The window behind the button, under its resting disc: the faded secondary colour on it, made
    // as dark (or light) as it takes to read as well as a label. A symbol's thin strokes cover
    // their pixels only in part, so its ink goes past a label's 4.5:1 for the drawn strokes to
    // reach it.
    const QColor window = palette().color(QPalette::Window);
    Rgb ground = toRgb(window);
    const QColor disc = style_.restingDisc;
    if (disc.isValid()) ground = blend(toRgb(disc), ground, disc.alphaF());
    const QColor secondary = secondaryForeground(palette());
    const Rgb faded = blend(toRgb(secondary), ground, secondary.alphaF() * style_.restingOpacity);
    constexpr double kThinStrokeContrast = 5.5;
    return toQColor(legibleOn(faded, ground, kThinStrokeContrast));
}

QColor HoverSymbolButton::foregroundAt(qreal progress) const {
    const QColor rest = style_.restingSecondary ? restingInk() : QColor(Qt::white);
    return mix(rest, QColor(Qt::white), progress);
}

qreal HoverSymbolButton::opacityAt(qreal progress) const {
    // A resting symbol in the secondary colour is dimmed by its colour alone, which stays legible.
    const qreal rest = style_.restingSecondary ? 1.0 : style_.restingOpacity;
    return rest + (1.0 - rest) * progress;
}

bool HoverSymbolButton::showsRing() const { return marked_ || (focusRing_ && hasFocus()); }

QColor HoverSymbolButton::discAt(qreal progress) const { return mix(style_.restingDisc, hoverColor_, progress); }

void HoverSymbolButton::paintButton(QPainter& painter, qreal progress) const {
    // A button the keyboard focused shows as a hovered one (an appearing button appears).
    const bool ringed = showsRing();
    if (ringed) progress = 1.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.35);
    const QPointF center = QRectF(rect()).center();
    const qreal scale = 1.0 + (style_.hoverScale - 1.0) * progress;
    painter.translate(center);
    painter.scale(scale, scale);
    painter.translate(-center);

    const QColor disc = discAt(progress);
    if (disc.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(disc);
        painter.drawEllipse(discRect());
    }
    if (ringed) {
        painter.setPen(QPen(accentColor(), 2.0));
        painter.setBrush(Qt::NoBrush);
        const QRectF disc = discRect();
        // A thin strip's disc is too small to ring: ring the strip.
        if (disc.width() >= 8.0) painter.drawEllipse(disc.adjusted(1, 1, -1, -1));
        else painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 2, 2);
    }
    const QColor ink = foregroundAt(progress);
    const qreal opacity = opacityAt(progress);
    const QRectF image = imageRect();
    auto drawSymbol = [&](const QString& name, qreal share, qreal size) {
        if (share <= 0.0 || opacity <= 0.0) return;
        painter.save();
        painter.setOpacity(painter.opacity() * opacity * share);
        QRectF at(QPointF(), image.size() * size);
        at.moveCenter(image.center());
        SymbolImage::paint(painter, at, name, ink);
        painter.restore();
    };
    if (restSymbol_ == hoverSymbol_) {
        drawSymbol(restSymbol_, 1.0, 1.0);
    } else {
        // The replace effect: the leaving symbol shrinks as it fades, the coming one grows into
        // its full size as it appears.
        constexpr qreal kReplaceShrink = 0.4;
        drawSymbol(restSymbol_, 1.0 - progress, 1.0 - kReplaceShrink * progress);
        drawSymbol(hoverSymbol_, progress, 1.0 - kReplaceShrink * (1.0 - progress));
    }
    painter.restore();
}

void HoverSymbolButton::paintEvent(QPaintEvent*) {
    if (overlay_->isShown()) return;
    const qreal progress = hoverProgress();
    // An appearing button at rest draws nothing (a deviceEdit keyboard has hundreds of them).
    if (!showsRing() && discAt(progress).alpha() == 0 && opacityAt(progress) <= 0.0) return;
    QPainter painter(this);
    paintButton(painter, progress);
}

void HoverSymbolButton::progressChanged() {
    const qreal progress = hoverProgress();
    if (progress > 0.0 && isVisible()) {
        // The grown button, painted above the neighbours.
        const qreal scale = 1.0 + (style_.hoverScale - 1.0) * progress;
        const QRectF disc = discRect();
        QRectF grown(QPointF(0, 0), disc.size() * scale);
        grown.moveCenter(disc.center());
        overlay_->showOver(grown.united(QRectF(rect())).adjusted(-2, -2, 2, 2));
    } else {
        overlay_->hideOverlay();
    }
    update();
}

void HoverSymbolButton::setHovered(bool hovered) {
    hovered = hovered && isEnabled();
    if (hovered == hovered_) return;
    // The name follows the symbol shown, unless the button was given a name of its own ("Add
    // Device"), which a hover must not take away.
    if (accessibleName() == spoken(hovered ? restSymbol_ : hoverSymbol_))
        setAccessibleName(spoken(hovered ? hoverSymbol_ : restSymbol_));
    hovered_ = hovered;
    hover_->setTarget(hovered || marked_ ? 1.0 : 0.0);
    update();
}

void HoverSymbolButton::setKeyboardMark(bool marked) {
    if (marked == marked_) return;
    marked_ = marked;
    // Grown as when hovered, over the neighbours.
    hover_->setTarget(hovered_ || marked_ ? 1.0 : 0.0);
    update();
}

void HoverSymbolButton::enterEvent(QEnterEvent* event) {
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void HoverSymbolButton::leaveEvent(QEvent* event) {
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void HoverSymbolButton::hideEvent(QHideEvent* event) {
    setHovered(false);
    hover_->jumpTo(0.0);
    overlay_->hideOverlay();
    QAbstractButton::hideEvent(event);
}

void HoverSymbolButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange && !isEnabled()) setHovered(false);
    QAbstractButton::changeEvent(event);
}

bool HoverSymbolButton::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void HoverSymbolButton::focusInEvent(QFocusEvent* event) {
    // The ring shows where the keyboard put the focus, not where a window's opening left it; focus
    // given back by a closing popover or menu brings back the ring it had.
    const Qt::FocusReason reason = event->reason();
    focusRing_ = isKeyboardFocus(reason) || (ringWhileAway_ && reason != Qt::MouseFocusReason);
    ringWhileAway_ = false;
    QAbstractButton::focusInEvent(event);
}

void HoverSymbolButton::focusOutEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    ringWhileAway_ = focusRing_ && (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason);
    focusRing_ = false;
    QAbstractButton::focusOutEvent(event);
}

namespace {

constexpr qreal kGreyDiscOpacity = 0.1;

QColor restingGrey() {
    QColor grey = systemColor(KeycapColor::gray);
    grey.setAlphaF(kGreyDiscOpacity);
    return grey;
}

} // namespace

OnHoverButtonView::OnHoverButtonView(const QString& symbolName, const QColor& hoverColor, QSizeF size, Action action,
                                     QWidget* parent)
    : HoverSymbolButton(symbolName, symbolName, hoverColor, size, std::move(action),
                        Style{0.6, 0.5, true, restingGrey(), 1.1}, parent) {}

OnHoverButtonView_replace::OnHoverButtonView_replace(const QString& nonHoverSymbolName, const QString& hoverSymbolName,
                                                     const QColor& hoverColor, QSizeF size, Action action,
                                                     QWidget* parent)
    : HoverSymbolButton(nonHoverSymbolName, hoverSymbolName, hoverColor, size, std::move(action),
                        Style{0.6, 0.5, true, QColor(), 1.1}, parent) {}

OnHoverButtonView_appear::OnHoverButtonView_appear(const QString& symbolName, const QColor& hoverColor, QSizeF size,
                                                   Action action, QWidget* parent)
    : HoverSymbolButton(symbolName, symbolName, hoverColor, size, std::move(action),
                        Style{0.7, 0.0, false, QColor(), 3.0}, parent) {}

} // namespace kq
