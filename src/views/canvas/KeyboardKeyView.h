#pragma once

// One key of the drawn keyboard: its keycap with the legends of the editor tab, and every gesture
// on a single key (select or toggle in the combo, record on double-click, hover growth and the key
// popover, drag, drops, the context menu).
//
// How a canvas uses it:
//   - Create one cell per key: KeyboardKeyView(context, key, isArrowKeys, deleteAction, parent).
//     The rows pass isArrowKeys false and a delete action that removes the key from its row
//     (and clears the key selection if it named that key); the arrow cluster passes true and no
//     action.
//     setKeyboardKey() points an existing cell at another key.
//   - The cell reads the tab, condition, layer, selected key or combo and the key size from the
//     view model's configuration; the canvas passes nothing else. It sizes itself (fixed size =
//     the key's cell size at the configuration's key size, clamped) and repaints in place from the
//     model's change notices (ModelWatcher batches): a layout only needs to be told when a size
//     changes, which the cell does through updateGeometry().
//   - It reports nothing by signal: a click writes Selections.keyboardKey (or the selected combo's
//     keys), a drop writes the key, and the canvas follows the model like every view.
//   - A right click whose menu would be empty (macro and combo tabs; "delete" hidden on an arrow
//     key) is ignored, so it reaches the parent widget (the arrow cluster's own menu).
//   - Pointer events off the keytop's outline (the notch of an enter key) are ignored too.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "model/actions/DragClass.h"
#include "model/actions/KeyMetrics.h"
#include "views/keycap/core/KeyCellLegends.h"
#include "views/keycap/core/KeycapGeometry.h"
#include "views/widgets/PopoverFrame.h"
#include "viewstate/ViewContext.h"

class QMenu;

namespace kq {

class Configuration;
enum class RecordingStart;
class KeyboardKey;
class OutlineHover;
class PopoverFrame;
class RecordingPulse;
class Selections;
class ToDetail;
class Transition;

class KeyboardKeyView : public QWidget {
    Q_OBJECT
public:
    KeyboardKeyView(const ViewContext& context, std::shared_ptr<KeyboardKey> keyboardKey, bool isArrowKeys = false,
                    std::function<void()> deleteAction = {}, QWidget* parent = nullptr);
    ~KeyboardKeyView() override;

    const std::shared_ptr<KeyboardKey>& keyboardKey() const { return key_; }
    void setKeyboardKey(std::shared_ptr<KeyboardKey> keyboardKey);
    bool isArrowKeys() const { return isArrowKeys_; }

    // Derived from the model on every call.
    std::shared_ptr<Configuration> configuration() const;
    SelectedTab tab() const;
    KeyMetrics keyMetrics() const;                     // the key's width at the configuration's key size
    std::shared_ptr<ToDetail> currentToDetail() const; // the selected condition and layer
    bool isSelectedKey() const;                        // the key is Selections.keyboardKey
    // What ends the recording that waits for this key: Escape once a walk has moved on, else a click.
    QString recordingHint() const;
    bool isSelected() const; // drawn selected (combo: in the selected combo)
    KeycapColor hilightColor() const;
    // A spacer outside the deviceEdit tab: only the gap, no keycap and no gesture.
    bool isGap() const;
    // The same for `key` in `tab`.
    static bool isGapIn(const KeyboardKey& key, SelectedTab tab);

    // The keycap as drawn now, and where it sits in the cell.
    KeycapPlan plan() const;
    KeyCellLayout cellLayout() const;
    QRectF keytopRect() const;
    // Whether a point of the cell falls on the keytop's outline.
    bool hitsKeytop(QPointF point) const;

    bool isHovered() const { return hovered_; }
    qreal hoverScale() const;
    bool showPopover() const;
    PopoverFrame* popover() const { return popover_; }
    // The opacity the cell is drawn at: 0.5 for a spacer in the deviceEdit tab.
    qreal cellOpacity() const;

    // The gestures, as the pointer and the drag machinery call them.
    void tapAction();
    void doubleClickAction(RecordingStart start);
    // "Record Key" of the key's menu: selects the key and records it as a double-click does.
    void recordAction();
    void hoverAction(bool hovering);
    DragClass dragPayload() const;
    // Whether this cell in its tab would take something of the payload (the drag shows "not
    // allowed" otherwise).
    bool acceptsPayload(const DragClass& payload) const;
    // Applies the payload; true only when something was applied.
    bool dropInDeviceEdit(const DragClass& payload);
    bool dropInRemap(const DragClass& payload);
    bool drop(const DragClass& payload);

    // The context menu's items for the current tab; returns how many were added.
    int buildContextMenu(QMenu& menu);
    // The first reset item's text: "Reset custom of current " + layer + " in " + condition name.
    QString resetCurrentText() const;
    void resetCurrentCustom();
    void resetAllCustom();
    void deleteKey();

    // Re-reads the model: size, keycap, marker. Called from the change notices.
    void refresh();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void watchConfiguration();
    void openPopover();
    void startDrag();
    // Tells screen readers what changed about the key since they were last told: its name, its
    // selection, whether a recording waits for it (its description says what ends it).
    void tellScreenReaders(bool quietly = false);

    ViewContext context_;
    std::shared_ptr<KeyboardKey> key_;
    bool isArrowKeys_;
    std::function<void()> deleteAction_;

    // The keycap as last planned; stale after a tab change until it is painted.
    const KeycapPlan& shownPlan();

    KeycapPlan plan_;
    bool planStale_ = false;
    std::optional<SelectedTab> plannedTab_;
    QSize cellSize_;
    bool gap_ = false;
    bool hovered_ = false;
    Transition* scale_;
    RecordingPulse* pulse_;
    OutlineHover* outlineHover_;
    QPointer<PopoverFrame> popover_;
    QPoint pressPos_;
    bool pressed_ = false;
    bool quietUntilLeave_ = false; // a drag came over the key: no popover until the pointer leaves
    QString toldName_;
    bool toldSelected_ = false;
    bool toldWaiting_ = false;
};

} // namespace kq
