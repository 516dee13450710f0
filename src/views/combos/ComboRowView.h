#pragma once

// One row of the combo list: the combo drawn as one square keycap showing its target, with a fan
// of blank caps behind it, one per key pressed together. The list's delegate paints it
// (paintRow); the row widget lies over it in the list view and takes the pointer. A click selects the combo; a
// double-click selects it and records its target from the keyboard; a target-palette key or a macro dropped on the cap
// becomes the tap output. Resting 0.5 s on the cap of the selected combo opens a popover that edits the target; it
// closes 0.1 s after the pointer has left both the cap and the popover.

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "views/widgets/PopoverFrame.h"
#include "viewstate/ViewContext.h"

class QPainter;

namespace kq {

class Combo;
class Configuration;
class PopoverFrame;
class RecordingFlag;

class ComboRowView : public QWidget {
    Q_OBJECT
public:
    ComboRowView(const ViewContext& context, std::shared_ptr<Combo> combo, std::shared_ptr<RecordingFlag> nextIndicator,
                 QWidget* parent = nullptr);
    ~ComboRowView() override;

    static constexpr int kHoverDelayMs = 500;
    static constexpr int kLeaveCheckMs = PopoverFrame::kHoverLeaveMs;
    static constexpr int kRowHeight = 76; // the cell and room for the fan's turned corners

    // The cap's keytop frame in a row's rectangle, and the row as the list paints it there.
    static QRectF keytopRectIn(const QRectF& row);
    static void paintRow(QPainter& painter, const QRectF& row, const Combo& combo, const Configuration* configuration);

    const std::shared_ptr<Combo>& combo() const { return combo_; }
    bool isSelected() const;
    // The cap's keytop frame in the row's coordinates: the area that takes clicks, drops and hover.
    QRectF keytopRect() const;

    bool showsPopover() const { return popover_ != nullptr && popover_->isVisible(); }
    PopoverFrame* popover() const { return popover_; }
    bool hoverTimerPending() const { return hoverTimer_.isActive(); }

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

signals:
    // The pointer pulled the row away to move it (the list decides whether it may).
    void dragStarted(ComboRowView* row);

private:
    void select();
    void hoverEntered();
    void openPopover();
    void setShowPopover(bool show);
    void follow();

    ViewContext context_;
    std::shared_ptr<Combo> combo_;
    std::shared_ptr<RecordingFlag> nextIndicator_;
    bool pointerInside_ = false;
    bool awaitingMotion_ = false;  // entered while selected; the first move over the cap arms the timer
    bool quietUntilLeave_ = false; // a drag came over the row: no popover until the pointer leaves
    QTimer hoverTimer_;
    QPointer<PopoverFrame> popover_;
    QPoint pressPos_;
    bool pressed_ = false;
};

} // namespace kq
