#pragma once

// One step of a multi-tap action in the editor: ToDetail_multiView shows its number ("Step 1"), its
// tap keycap and, while the owning target's tap/hold is on, its hold keycap, each with the modifier
// toggles of its half below; where the row is too narrow and the hold half stands under the tap
// half, each half says which it is ("Tap", "Hold"). A keycap (KeytopView_ToDetail_multi) shows what its half sends,
// takes target keys and macros dropped from the palettes, records a physical key on double-click and offers "Reset
// Custom" in its menu; it is a Tab stop, where Delete resets its half, the menu key opens its menu, and Space or Return
// choose the half for the palette's clicks (drawn as selected) so that the palette fills it by keyboard too; a click
// chooses it as well. Both address the step object itself, never a position in the list.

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

class ModifierToggleView;

class RecordingPulse;
enum class RecordingStart;
class ToDetail_multi;
struct KeycapPlan;

class KeytopView_ToDetail_multi : public QWidget {
    Q_OBJECT
public:
    KeytopView_ToDetail_multi(const ViewContext& context, std::shared_ptr<ToDetail_multi> step, TapOrHold half,
                              std::shared_ptr<RecordingFlag> indicator, QWidget* parent = nullptr);

    const std::shared_ptr<ToDetail_multi>& step() const { return step_; }
    TapOrHold half() const { return half_; }
    // The name of the macro a half types, as its spoken name says it; empty for none found.
    QString macroName(const std::string& id) const;
    const std::shared_ptr<RecordingFlag>& indicator() const { return indicator_; }

    // What it paints now.
    KeycapPlan plan() const;
    // The context menu: "Reset Custom" for this half; made for a keycap (its parent), also "Fill
    // from Palette" (the choice Space and Return make) and "Record Key" (as a double-click).
    static QMenu* buildMenu(std::shared_ptr<ToDetail_multi> step, TapOrHold half, QWidget* parent);

    // The step's place in its list, from 1, which its accessible name says ("Step 2 Hold").
    void setNumber(int number);

    // Whether palette clicks fill this half (ViewModel::chosenStep); toggleChosen() chooses it or
    // gives the choice back.
    bool isChosen() const;
    void toggleChosen();
    // Records a physical key into this half: a double-click, or the menu's "Record Key" (where
    // Escape ends the recording).
    void record(RecordingStart start);

    // The keytop of a one-unit square key at the configuration's key size.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void follow();
    QRectF keytopRect() const;

    bool shownChosen_ = false; // what screen readers last heard of it
    ViewContext context_;
    std::shared_ptr<ToDetail_multi> step_;
    TapOrHold half_;
    std::shared_ptr<RecordingFlag> indicator_;
    RecordingFlag::Subscription indicatorSubscription_;
    RecordingPulse* pulse_;

    // A left press on the keytop whose release chooses the half; not the press of a double-click.
    bool clicking_ = false;
    // The last click chose or gave back the half (a double-click takes that back): what was
    // chosen before it.
    bool clickChose_ = false;
    std::weak_ptr<ToDetail_multi> chosenBefore_;
    TapOrHold chosenHalfBefore_ = TapOrHold::tap;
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
    // The step's place in its list, from 1: its header and its keycaps' names say it.
    void setNumber(int number);
    int number() const { return number_; }
    QLabel* header() const { return header_; }
    // The "Tap" and "Hold" captions over the keycaps, shown while the columns are stacked.
    QLabel* tapCaption() const { return tapCaption_; }
    QLabel* holdCaption() const { return holdCaption_; }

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
    ModifierToggleView* tapModifiers_ = nullptr;
    ModifierToggleView* holdModifiers_ = nullptr;
    QWidget* holdColumn_;
    QWidget* tapColumn_ = nullptr;
    QBoxLayout* row_ = nullptr;
    QLabel* header_ = nullptr;
    QLabel* tapCaption_ = nullptr;
    QLabel* holdCaption_ = nullptr;
    int number_ = 0;
};

} // namespace kq
