#pragma once

// A popover: a frameless panel in a window of its own with an arrow that points at the thing it
// was opened from; what it holds writes straight into the model, so closing it keeps every change.
//
// It never grabs the pointer: a press anywhere outside it (a click, a right click, the wheel) closes
// it and still goes to whatever lies under the pointer. It also closes on Escape, when its anchor
// is hidden or its anchor's window moves, and when the application loses the focus. A popover
// opened by hovering (the default) is shown without being activated and never takes the keyboard
// focus; one opened by a click may (it may hold text fields).
//
// Where the window system composites, the rounded frame is drawn on a see-through window with a
// soft shadow; elsewhere the window is opaque and cut to the frame's outline by a mask.

#include <QPointer>
#include <QWidget>

class QPainterPath;
class QVBoxLayout;

namespace kq {

class PopoverFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kArrowLength = 8;
    static constexpr int kArrowHalfWidth = 9;
    static constexpr int kCornerRadius = 10;

    enum class Opening { hover, click };

    explicit PopoverFrame(QWidget* parent = nullptr, Opening opening = Opening::hover);

    Opening opening() const { return opening_; }
    // Whether the frame is drawn on a see-through window (decided when it is made).
    bool translucent() const { return translucent_; }

    // The content, laid out inside the frame; the popover takes ownership (replacing an earlier one).
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    // Opens at `anchor` (a rectangle of anchorWidget's coordinates; its whole rectangle when
    // empty), attached to the anchor's `edge`: Qt::TopEdge opens above it, BottomEdge below,
    // LeftEdge and RightEdge beside it. When the screen has no room there it opens on the other
    // side, else on one of the two other sides; it is kept on the screen, beside its anchor.
    void popup(QWidget* anchorWidget, QRect anchor = {}, Qt::Edge edge = Qt::BottomEdge);

    // The edge of the anchor the popover opened at (after any flip).
    Qt::Edge attachedEdge() const { return edge_; }
    // Where the arrow's tip is, in the popover's coordinates.
    QPoint arrowTip() const { return tip_; }

    // The panel without its arrow, in the popover's coordinates.
    QRect panelRect() const;
    // The panel and its arrow as one outline, in the popover's coordinates.
    QPainterPath outline() const;
    // The widget the popover was opened from.
    QWidget* anchorWidget() const { return anchor_; }

signals:
    // The popover was closed (by an outside click, Escape, or close()).
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyMargins();
    void updateMask();

    QVBoxLayout* layout_;
    QPointer<QWidget> content_;
    QPointer<QWidget> anchor_;
    Opening opening_;
    bool translucent_;
    Qt::Edge edge_ = Qt::BottomEdge;
    QPoint tip_;
};

} // namespace kq
