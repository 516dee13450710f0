#pragma once

// A popover: a frameless pop-up panel with an arrow that points at the thing it was opened from.
// It closes when the user clicks outside it or presses Escape; what it holds writes straight into
// the model, so closing it keeps every change.

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace kq {

class PopoverFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kArrowLength = 8;
    static constexpr int kArrowHalfWidth = 9;
    static constexpr int kCornerRadius = 10;

    explicit PopoverFrame(QWidget* parent = nullptr);

    // The content, laid out inside the frame; the popover takes ownership (replacing an earlier one).
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    // Opens at `anchor` (a rectangle of anchorWidget's coordinates; its whole rectangle when
    // empty), attached to the anchor's `edge`: Qt::TopEdge opens above it, BottomEdge below,
    // LeftEdge and RightEdge beside it. When the screen has no room there it opens on the other
    // side; it is kept on the screen.
    void popup(QWidget* anchorWidget, QRect anchor = {}, Qt::Edge edge = Qt::BottomEdge);

    // The edge of the anchor the popover opened at (after any flip).
    Qt::Edge attachedEdge() const { return edge_; }
    // Where the arrow's tip is, in the popover's coordinates.
    QPoint arrowTip() const { return tip_; }

    // The panel without its arrow, in the popover's coordinates.
    QRect panelRect() const;

signals:
    // The popover was closed (by an outside click, Escape, or close()).
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void applyMargins();

    QVBoxLayout* layout_;
    QPointer<QWidget> content_;
    Qt::Edge edge_ = Qt::BottomEdge;
    QPoint tip_;
};

} // namespace kq
