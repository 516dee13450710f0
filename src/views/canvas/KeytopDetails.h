#pragma once

// The two editing keycaps of the popovers and inspectors.
//   KeytopView_FromDetail  what a key is (its source): takes dropped source-palette keys, and a
//                          double-click records the physical key into the selected key's source.
//                          It is a Tab stop: its menu (the menu key) offers "Record Key".
//                          Its marker is the selected key's own recording flag, which the
//                          recorder lowers when the recording ends.
//   KeyTopView_ToDetail    one half (tap or hold) of a target: "Drop here" while empty (a key's tap
//                          half that a hold half alone leaves to the key shows the key's own legend,
//                          dimmed), the yellow triangle while tap/hold has only one half that does
//                          not explain itself, either with its meaning as the tooltip; takes dropped
//                          target-palette keys and macros, records the half on double-click, and
//                          offers "Reset Custom" for its half. It is a Tab stop: Delete resets its
//                          half as "Reset Custom" does, and the menu key opens its menu.
// Both refresh from the model's change notices and accept a drag only when its payload holds
// something they use.

#include <QWidget>

#include <functional>
#include <memory>

#include "model/actions/DragClass.h"
#include "model/actions/KeyMetrics.h"
#include "model/actions/TapHoldType.h"
#include "views/keycap/core/KeycapLegends.h"
#include "viewstate/ViewContext.h"

class QMenu;

namespace kq {

class FromDetail;
enum class RecordingStart;
class RecordingFlag;
class RecordingPulse;
class ToDetail;

// The shared frame of both: a fixed cell of the key's shape, painting a keycap plan.
class DetailKeycap : public QWidget {
    Q_OBJECT
public:
    DetailKeycap(const ViewContext& context, KeyShape shape, const KeyMetrics& metrics, QWidget* parent);

    KeyShape keyShape() const { return shape_; }
    const KeyMetrics& keyMetrics() const { return metrics_; }
    void setKeyShape(KeyShape shape, const KeyMetrics& metrics);

    QRectF keytopRect() const;
    bool hitsKeytop(QPointF point) const;

    virtual KeycapPlan plan() const = 0;
    virtual bool acceptsPayload(const DragClass& payload) const = 0;
    // Applies the payload; true only when something was applied.
    virtual bool drop(const DragClass& payload) = 0;
    // Records into the keycap: a double-click, or its menu's "Record Key" (where Escape ends it).
    virtual void doubleClickAction(RecordingStart start) = 0;
    // What the keycap's state means, as its tooltip; none by default.
    virtual QString explanation() const { return {}; }

    void refresh();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The keycap's menu, built by `build`, for a right-click on the keytop or the menu key.
    void popUpKeytopMenu(QContextMenuEvent* event, const std::function<void(QMenu&)>& build);

    ViewContext context_;
    RecordingPulse* pulse_;

private:
    void resize();

    KeyShape shape_;
    KeyMetrics metrics_;
    KeycapPlan plan_;
};

class KeytopView_FromDetail : public DetailKeycap {
    Q_OBJECT
public:
    KeytopView_FromDetail(const ViewContext& context, std::shared_ptr<FromDetail> fromDetail, bool isSelected,
                          const KeyMetrics& metrics, KeyShape shape, QWidget* parent = nullptr);

    const std::shared_ptr<FromDetail>& fromDetail() const { return fromDetail_; }
    void setFromDetail(std::shared_ptr<FromDetail> fromDetail);
    // The selected key's recording flag.
    bool indicator() const;

    KeycapPlan plan() const override;
    bool acceptsPayload(const DragClass& payload) const override;
    bool drop(const DragClass& payload) override;
    void doubleClickAction(RecordingStart start) override;
    // "Record Key": what a double-click does.
    int buildContextMenu(QMenu& menu);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::shared_ptr<FromDetail> fromDetail_;
    bool isSelected_;
};

class KeyTopView_ToDetail : public DetailKeycap {
    Q_OBJECT
public:
    KeyTopView_ToDetail(const ViewContext& context, std::shared_ptr<ToDetail> toDetail, KeyShape shape,
                        const KeyMetrics& metrics, TapOrHold tapOrHold, QWidget* parent = nullptr);
    ~KeyTopView_ToDetail() override;

    const std::shared_ptr<ToDetail>& toDetail() const { return toDetail_; }
    void setToDetail(std::shared_ptr<ToDetail> toDetail);
    // The source of the key whose target this is, which a tap sends where the tap half is not set;
    // none for a combo's target.
    void setOwnKey(std::shared_ptr<const FromDetail> ownKey);
    const std::shared_ptr<const FromDetail>& ownKey() const { return ownKey_; }
    TapOrHold tapOrHold() const { return half_; }
    // The marker this keycap hands to the recorder.
    const std::shared_ptr<RecordingFlag>& indicator() const { return indicator_; }

    KeycapPlan plan() const override;
    bool acceptsPayload(const DragClass& payload) const override;
    bool drop(const DragClass& payload) override;
    void doubleClickAction(RecordingStart start) override;
    QString explanation() const override;

    // "Reset Custom": the shown half back to a new target's value.
    void resetCustom();
    int buildContextMenu(QMenu& menu);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::shared_ptr<ToDetail> toDetail_;
    std::shared_ptr<const FromDetail> ownKey_;
    TapOrHold half_;
    std::shared_ptr<RecordingFlag> indicator_;
    struct FlagWatch;
    std::unique_ptr<FlagWatch> flagWatch_;
};

} // namespace kq
