#pragma once

// A popover: a frameless panel in a window of its own with an arrow that points at the thing it
// was opened from; what it holds writes straight into the model, so closing it keeps every change.
//
// It never grabs the pointer: a press anywhere outside it (a click, a right click, the wheel) closes
// it and still goes to whatever lies under the pointer. It also closes on Escape, when its anchor
// is hidden or its anchor's window moves, and when the application loses the focus. A popover
// opened by hovering (the default) is shown without being activated and never takes the keyboard
// focus; one opened by a click may (it may hold text fields). The application losing the focus does
// not close a popover opened by a click until the window system has given it the keyboard it asked
// for, nor one whose application has the focus back by the time the close would run. A popover
// opened by hovering also closes kHoverLeaveMs after the pointer has left both it and its anchor,
// unless the pointer came back meanwhile (never while a drop-down list of its own is open or a
// button is held).
//
// It opens beside its anchor, on the asked side where the screen has room, and keeps clear of the
// widgets marked with keepClear() (the palettes) wherever some side, or a slide along a side, has
// room for that. When the anchor moves or changes size in its window, the popover goes with it.
//
// Where the window system composites, the rounded frame is drawn on a see-through window with a
// soft shadow; elsewhere the window is opaque and cut to the frame's outline by a mask.

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "runtime/SlideTransition.h"

class QPainterPath;
class QTimer;
class QVBoxLayout;

namespace kq {

class PopoverDismisser;

class PopoverFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kArrowLength = 8;
    static constexpr int kArrowHalfWidth = 9;
    static constexpr int kCornerRadius = 10;
    static constexpr int kHoverLeaveMs = 100;

    enum class Opening { hover, click };

    explicit PopoverFrame(QWidget* parent = nullptr, Opening opening = Opening::hover);
    ~PopoverFrame() override;

    Opening opening() const { return opening_; }
    // Whether the frame is drawn on a see-through window (decided when it is made).
    bool translucent() const { return translucent_; }

    // The content, laid out inside the frame; the popover takes ownership (replacing an earlier one).
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    // Opens at `anchor` (a rectangle of anchorWidget's coordinates; its whole rectangle when
    // empty), attached to the anchor's `edge`: Qt::TopEdge opens above it, BottomEdge below,
    // LeftEdge and RightEdge beside it. When the screen has no room there, or only over a widget
    // kept clear, it opens on the other side, else on one of the two other sides; it is kept on
    // the screen, beside its anchor.
    void popup(QWidget* anchorWidget, QRect anchor = {}, Qt::Edge edge = Qt::BottomEdge);
    // Points the open popover at another anchor (one that took the place of the first) and goes
    // there.
    void reanchor(QWidget* anchorWidget, QRect anchor = {});

    // Popovers keep clear of `widget` where they can (the palettes, which the user clicks next).
    static void keepClear(QWidget* widget);

    // Opened by hovering: whether the pointer is over the popover or its anchor, as its last events
    // tell; true for a popover opened by a click.
    bool holdsPointer() const { return opening_ == Opening::click || pointerHeld_; }

    // Takes the size its content asks for now, on the side it opened at, its arrow staying on the
    // anchor. The content stands at its new place at once; the drawn panel follows from its old
    // outline over `timing`, and the window shows (and takes clicks) only where the panel is
    // drawn. At once while animations are off or the popover is hidden.
    void refit(const SlideTiming& timing = {});

    // The edge of the anchor the popover opened at (after any flip).
    Qt::Edge attachedEdge() const { return edge_; }
    // Where the arrow's tip is, in the popover's coordinates.
    QPoint arrowTip() const { return tip_; }

    // The panel without its arrow, in the popover's coordinates.
    QRect panelRect() const;
    // The panel as it is drawn now: panelRect(), except while a refit moves it.
    QRect drawnPanelRect() const;
    // The panel and its arrow as one outline, in the popover's coordinates.
    QPainterPath outline() const;
    // The widget the popover was opened from.
    QWidget* anchorWidget() const { return anchor_; }

signals:
    // The popover was closed (by an outside click, Escape, or close()).
    void closed();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class PopoverDismisser;

    // Places the popover at the anchor's rectangle (on the screen), on the preferred side or the
    // first other one that has room (see popup()).
    void place(QRect anchorGlobal, Qt::Edge preferred);
    QRect anchorOnScreen() const;
    // The anchor or a widget that holds it moved or changed size: the popover goes with it, once
    // no button is held (a drag in the popover that moves its anchor would move it from under
    // the pointer).
    void follow();
    // Where the pointer is now (none: it left the anchor or the popover to somewhere unknown).
    void pointerAt(std::optional<QPoint> global);
    void pointerLeftLongEnough();
    void applyMargins();
    void updateMask();
    QPainterPath outlineOf(const QRect& panel) const;
    // The panel of a window placed at `window`.
    QRect panelOf(const QRect& window) const;
    QPoint placeFor(QPoint tipGlobal, QSize size) const;
    void endRefit();
    // The window's size for what the content asks now, its wrapped text as high as its lines.
    QSize wantedSize() const;

    QVBoxLayout* layout_;
    QPointer<QWidget> content_;
    QPointer<QWidget> anchor_;
    QRect anchorRect_; // in the anchor's coordinates
    Qt::Edge preferred_ = Qt::BottomEdge;
    Opening opening_;
    bool pointerHeld_ = true;
    QTimer* leaveTimer_ = nullptr;
    bool following_ = false;
    bool followPending_ = false; // the anchor moved while a button was held
    bool translucent_;
    Qt::Edge edge_ = Qt::BottomEdge;
    QPoint tip_;
    QRect placed_; // the window's rectangle as last placed, on the screen
    // While a refit moves the panel: how far the window reaches beyond its final rectangle (it
    // spans the old and the new one), the panel's old rectangle and how far it has come.
    QMargins beyond_;
    QRect panelFrom_;
    qreal panelProgress_ = 1.0;
    bool refitting_ = false;
    bool refitQueued_ = false; // a refit after the content's layout asked for other room
    // Opened by a click, it asked for the keyboard and the window system has not given it yet.
    bool awaitingKeyboard_ = false;
    QPointer<Transition> refitMotion_;
};

} // namespace kq
