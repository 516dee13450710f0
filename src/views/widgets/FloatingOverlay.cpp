/*
 * Paints outside the owner's bounds through one transparent child of the owner's window.
 * showOver() creates or reuses that layer and places it, and its paint event then calls the stored
 * function. The place is worked out only in showOver(), so an owner that moves needs another call.
 */
#include "views/widgets/FloatingOverlay.h"

#include <QPainter>
#include <QPaintEvent>

#include <cmath>

namespace kq {

// The raw pointer back to the overlay stays valid because the overlay's destructor deletes the
// layer.
class FloatingOverlay::Layer : public QWidget {
public:
    Layer(FloatingOverlay* overlay, QWidget* parent) : QWidget(parent), overlay_(overlay) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    QPointF ownerOrigin;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!overlay_->paint_) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(ownerOrigin);
        overlay_->paint_(painter);
    }

private:
    FloatingOverlay* overlay_;
};

FloatingOverlay::FloatingOverlay(QWidget* owner, PaintFunction paint)
    : QObject(owner), owner_(owner), paint_(std::move(paint)) {}

// The window owns the layer too; if it went first, the QPointer is null and this does nothing.
FloatingOverlay::~FloatingOverlay() { delete layer_; }

void FloatingOverlay::showOver(const QRectF& area) {
    if (owner_ == nullptr) return;
    QWidget* window = owner_->window();
    if (window == owner_) {
        // A top-level owner has no window above it to paint on; it paints itself.
        hideOverlay();
        return;
    }
    // An owner moved to another window needs a new layer there.
    if (layer_ == nullptr || layer_->parentWidget() != window) {
        delete layer_;
        layer_ = new Layer(this, window);
    }
    const QPointF topLeft = QPointF(owner_->mapTo(window, QPoint(0, 0))) + area.topLeft();
    // Rounded outward so fractional edges are not clipped: left 10.4 and width 20.2 give corners
    // 10 and 31.
    const QRect placed(QPoint(static_cast<int>(std::floor(topLeft.x())), static_cast<int>(std::floor(topLeft.y()))),
                       QPoint(static_cast<int>(std::ceil(topLeft.x() + area.width())),
                              static_cast<int>(std::ceil(topLeft.y() + area.height()))));
    auto* layer = static_cast<Layer*>(layer_.data());
    // With the owner at 50 and the area starting at -5.5, the layer sits at 44 and the origin is
    // 6.
    layer->ownerOrigin = QPointF(owner_->mapTo(window, QPoint(0, 0))) - QPointF(placed.topLeft());
    layer->setGeometry(placed);
    layer->raise();
    layer->show();
    layer->update();
}

void FloatingOverlay::hideOverlay() {
    if (layer_ != nullptr) layer_->hide();
}

bool FloatingOverlay::isShown() const { return layer_ != nullptr && layer_->isVisible(); }

} // namespace kq
