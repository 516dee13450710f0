#pragma once

// One step of a multi-tap action in the editor: ToDetail_multiView shows its tap keycap and, while
// the owning target's tap/hold is on, its hold keycap, each with the modifier toggles of its half
// below. A keycap (KeytopView_ToDetail_multi) shows what its half sends, takes target keys and
// macros dropped from the palettes, records a physical key on double-click and offers
// "Reset Custom" in its menu; it is a Tab stop, where Delete resets its half, the menu key opens
// its menu, and Space or Return choose the half for the palette's clicks (drawn as selected) so
// that the palette fills it by keyboard too. Both address the step object itself, never a
// position in the list.

#include <QMenu>
#include <QWidget>

#include <memory>

#include "model/actions/TapHoldType.h"
#include "model/document/KeyShape.h"
#include "recorder/core/RecordingFlag.h"
#include "viewstate/ViewContext.h"

class QLabel;

class QBoxLayout;

namespace kq {

class RecordingPulse;
class ToDetail_multi;
struct KeycapPlan;

class KeytopView_ToDetail_multi : public QWidget {
    Q_OBJECT
public:
    KeytopView_ToDetail_multi(const ViewContext& context, std::shared_ptr<ToDetail_multi> step, TapOrHold half,
                              std::shared_ptr<RecordingFlag> indicator, QWidget* parent = nullptr);

    const std::shared_ptr<ToDetail_multi>& step() const { return step_; }
    TapOrHold half() const { return half_; }
    const std::shared_ptr<RecordingFlag>& indicator() const { return indicator_; }

    // What it paints now.
    KeycapPlan plan() const;
    // The context menu: "Reset Custom" for this half; made for a keycap (its parent), also "Fill
    // from Palette" (the choice Space and Return make) and "Record Key" (as a double-click).
    static QMenu* buildMenu(std::shared_ptr<ToDetail_multi> step, TapOrHold half, QWidget* parent);

    // Whether palette clicks fill this half (ViewModel::chosenStep); toggleChosen() chooses it or
    // gives the choice back.
    bool isChosen() const;
    void toggleChosen();
    // Records a physical key into this half, as a double-click does.
    void record();

    // The keytop of a one-unit square key at the configuration's key size.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void follow();

    ViewContext context_;
    std::shared_ptr<ToDetail_multi> step_;
    TapOrHold half_;
    std::shared_ptr<RecordingFlag> indicator_;
    RecordingFlag::Subscription indicatorSubscription_;
    RecordingPulse* pulse_;
};

class ToDetail_multiView : public QWidget {
    Q_OBJECT
public:
    ToDetail_multiView(const ViewContext& context, std::shared_ptr<ToDetail_multi> step, bool isTapHoldEnabled,
                       KeyShape keyShape, QWidget* parent = nullptr);

    const std::shared_ptr<ToDetail_multi>& step() const { return step_; }
    bool isTapHoldEnabled() const { return isTapHoldEnabled_; }
    // Shows or hides the hold column (the target's tap/hold switch changed).
    void setTapHoldEnabled(bool on);

    KeytopView_ToDetail_multi* tapKeycap() const { return tap_; }
    KeytopView_ToDetail_multi* holdKeycap() const { return hold_; }
    QWidget* holdColumn() const { return holdColumn_; }
    KeyShape keyShape() const { return keyShape_; }
    // Whether the hold column stands under the tap column (the row is too narrow for both).
    bool isStacked() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Puts the hold column beside the tap column when the row is wide enough, else under it.
    void arrange();

    ViewContext context_;
    std::shared_ptr<ToDetail_multi> step_;
    bool isTapHoldEnabled_;
    KeyShape keyShape_;
    KeytopView_ToDetail_multi* tap_;
    KeytopView_ToDetail_multi* hold_;
    QWidget* holdColumn_;
    QWidget* tapColumn_ = nullptr;
    QBoxLayout* row_ = nullptr;
};

} // namespace kq
