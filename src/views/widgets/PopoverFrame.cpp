#include "views/widgets/PopoverFrame.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace kq {
namespace {

constexpr int kShadow = 6;   // room for the soft shadow around the panel
constexpr int kPadding = 10; // between the panel's edge and its content

Qt::Edge opposite(Qt::Edge edge) {
    switch (edge) {
    case Qt::TopEdge: return Qt::BottomEdge;
    case Qt::BottomEdge: return Qt::TopEdge;
    case Qt::LeftEdge: return Qt::RightEdge;
    case Qt::RightEdge: return Qt::LeftEdge;
    }
    return Qt::BottomEdge;
}

bool vertical(Qt::Edge edge) { return edge == Qt::TopEdge || edge == Qt::BottomEdge; }

} // namespace

PopoverFrame::PopoverFrame(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), layout_(new QVBoxLayout(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    layout_->setSpacing(0);
    applyMargins();
}

void PopoverFrame::setContent(QWidget* content) {
    if (content_ == content)
        return;
    delete content_;
    content_ = content;
    if (content != nullptr)
        layout_->addWidget(content);
}

void PopoverFrame::applyMargins() {
    int left = kShadow + kPadding, top = left, right = left, bottom = left;
    switch (edge_) {
    // The arrow sits on the side that faces the anchor.
    case Qt::BottomEdge: top += kArrowLength; break;
    case Qt::TopEdge: bottom += kArrowLength; break;
    case Qt::RightEdge: left += kArrowLength; break;
    case Qt::LeftEdge: right += kArrowLength; break;
    }
    layout_->setContentsMargins(left, top, right, bottom);
}

QRect PopoverFrame::panelRect() const {
    QRect panel = rect().adjusted(kShadow, kShadow, -kShadow, -kShadow);
    switch (edge_) {
    case Qt::BottomEdge: panel.setTop(panel.top() + kArrowLength); break;
    case Qt::TopEdge: panel.setBottom(panel.bottom() - kArrowLength); break;
    case Qt::RightEdge: panel.setLeft(panel.left() + kArrowLength); break;
    case Qt::LeftEdge: panel.setRight(panel.right() - kArrowLength); break;
    }
    return panel;
}

void PopoverFrame::popup(QWidget* anchorWidget, QRect anchor, Qt::Edge edge) {
    if (anchorWidget == nullptr)
        return;
    if (anchor.isEmpty())
        anchor = anchorWidget->rect();
    const QRect global(anchorWidget->mapToGlobal(anchor.topLeft()), anchor.size());
    QScreen* screen = anchorWidget->screen() != nullptr ? anchorWidget->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1 << 14, 1 << 14);

    auto sizeFor = [this](Qt::Edge e) {
        edge_ = e;
        applyMargins();
        layout_->activate();
        return sizeHint().expandedTo(minimumSizeHint());
    };
    auto fits = [&](Qt::Edge e, QSize size) {
        switch (e) {
        case Qt::TopEdge: return global.top() - size.height() + kShadow >= available.top();
        case Qt::BottomEdge: return global.bottom() + size.height() - kShadow <= available.bottom();
        case Qt::LeftEdge: return global.left() - size.width() + kShadow >= available.left();
        case Qt::RightEdge: return global.right() + size.width() - kShadow <= available.right();
        }
        return true;
    };
    QSize size = sizeFor(edge);
    if (!fits(edge, size) && fits(opposite(edge), sizeFor(opposite(edge))))
        size = sizeFor(opposite(edge));
    else
        size = sizeFor(edge);

    // The arrow's tip touches the middle of the anchor's edge; the panel slides along that edge to
    // stay on the screen, the arrow staying on the anchor.
    QPoint tipGlobal;
    QPoint topLeft;
    switch (edge_) {
    case Qt::BottomEdge:
        tipGlobal = QPoint(global.center().x(), global.bottom() + 1);
        topLeft = QPoint(tipGlobal.x() - size.width() / 2, tipGlobal.y() - kShadow);
        break;
    case Qt::TopEdge:
        tipGlobal = QPoint(global.center().x(), global.top());
        topLeft = QPoint(tipGlobal.x() - size.width() / 2, tipGlobal.y() - size.height() + kShadow);
        break;
    case Qt::RightEdge:
        tipGlobal = QPoint(global.right() + 1, global.center().y());
        topLeft = QPoint(tipGlobal.x() - kShadow, tipGlobal.y() - size.height() / 2);
        break;
    case Qt::LeftEdge:
        tipGlobal = QPoint(global.left(), global.center().y());
        topLeft = QPoint(tipGlobal.x() - size.width() + kShadow, tipGlobal.y() - size.height() / 2);
        break;
    }
    if (vertical(edge_))
        topLeft.setX(std::clamp(topLeft.x(), available.left(), std::max(available.left(), available.right() - size.width() + 1)));
    else
        topLeft.setY(std::clamp(topLeft.y(), available.top(), std::max(available.top(), available.bottom() - size.height() + 1)));
    tip_ = tipGlobal - topLeft;
    setGeometry(QRect(topLeft, size));
    show();
    raise();
    activateWindow();
    if (content_ != nullptr)
        content_->setFocus(Qt::PopupFocusReason);
    update();
}

void PopoverFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(panelRect()).adjusted(0.5, 0.5, -0.5, -0.5);

    // The panel with its arrow as one outline.
    QPainterPath shape;
    shape.addRoundedRect(panel, kCornerRadius, kCornerRadius);
    QPainterPath arrow;
    const QPointF tip(tip_);
    const qreal half = kArrowHalfWidth;
    auto along = [&](qreal value, qreal low, qreal high) {
        return std::clamp(value, low + kCornerRadius + half, high - kCornerRadius - half);
    };
    switch (edge_) {
    case Qt::BottomEdge: {
        const qreal x = along(tip.x(), panel.left(), panel.right());
        arrow.moveTo(x - half, panel.top() + 1);
        arrow.lineTo(x, panel.top() - kArrowLength);
        arrow.lineTo(x + half, panel.top() + 1);
        break;
    }
    case Qt::TopEdge: {
        const qreal x = along(tip.x(), panel.left(), panel.right());
        arrow.moveTo(x - half, panel.bottom() - 1);
        arrow.lineTo(x, panel.bottom() + kArrowLength);
        arrow.lineTo(x + half, panel.bottom() - 1);
        break;
    }
    case Qt::RightEdge: {
        const qreal y = along(tip.y(), panel.top(), panel.bottom());
        arrow.moveTo(panel.left() + 1, y - half);
        arrow.lineTo(panel.left() - kArrowLength, y);
        arrow.lineTo(panel.left() + 1, y + half);
        break;
    }
    case Qt::LeftEdge: {
        const qreal y = along(tip.y(), panel.top(), panel.bottom());
        arrow.moveTo(panel.right() - 1, y - half);
        arrow.lineTo(panel.right() + kArrowLength, y);
        arrow.lineTo(panel.right() - 1, y + half);
        break;
    }
    }
    arrow.closeSubpath();
    shape = shape.united(arrow).simplified();

    // A soft shadow: the outline grown and faded a few times.
    for (int i = kShadow; i >= 1; --i) {
        QPen pen(QColor(0, 0, 0, 10), 2.0 * i);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(shape.translated(0, 1), pen);
    }
    const QPalette& pal = palette();
    painter.fillPath(shape, pal.color(QPalette::Window));
    QColor border = pal.color(QPalette::WindowText);
    border.setAlphaF(0.18F);
    painter.strokePath(shape, QPen(border, 1.0));
}

void PopoverFrame::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PopoverFrame::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit closed();
}

} // namespace kq
