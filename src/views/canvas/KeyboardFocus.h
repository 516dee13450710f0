#pragma once

// The drawn keyboard by keyboard. The canvas is one focus stop; inside it a ring marks one key
// cell, the arrow keys move the ring to the nearest cell in that direction, Space or Return does
// what a click on the cell does, and the menu key opens the cell's menu where a right-click would.
// The ring is painted by an overlay over the cells, so the cells' painting is untouched. It shows
// for focus that came by the keyboard, not after a click; focus given back by a closing menu or
// popover leaves it as it was. It never stays on a key while another one gets selected.
//
// In the deviceEdit tab the ring reaches the add strips between the keys as well: such a strip
// shows its "plus" while the ring is on it, Space or Return adds a key there (the ring then goes
// to the new key), and the menu key opens the strip's menu. When the rows are drawn anew under the
// ring (a menu's "Add 5 Keys", a key's "delete"), the ring goes to what now stands in its place.
//
// Each key cell also reports itself to screen readers: its source legend and what it does in the
// selected condition and layer ("Caps Lock, sends Escape, held Layer 1"), and whether it is
// selected or a recording waits for it. The canvas is a named group whose focused child is the
// ringed key (or add strip): readers hear it as the ring moves, and only while the canvas has the
// keyboard.

#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <optional>
#include <vector>

#include "model/Uuid.h"
#include "platform/AccessibleFocus.h"
#include "views/canvas/KeyboardKeyView.h"

class QScrollArea;

namespace kq {

class RowsAddButtonView;

class HoverSymbolButton;

class KeyboardFocus : public QObject {
    Q_OBJECT
public:
    // Serves `area`, whose scrolled widget `strip` holds the key cells (however deep).
    KeyboardFocus(QScrollArea* area, QWidget* strip);

    // The key cell the ring is on; null while it is on none (or on an add strip).
    KeyboardKeyView* focusedCell() const;
    void setFocusedCell(KeyboardKeyView* cell);
    // The cell or add strip the ring is on.
    QWidget* focusedTarget() const { return focused_; }
    void setFocusedTarget(QWidget* target);
    // Whether the ring shows now (the area has the focus, and it came by the keyboard).
    bool showsRing() const;
    // Whether the keyboard is on `target`: the ring is on it and the area has the focus.
    bool hasKeyboardOn(const QWidget* target) const;
    // The ring of a drawn keyboard's area, and the ring that reaches a widget inside one.
    static KeyboardFocus* of(const QWidget* area);
    static KeyboardFocus* serving(const QWidget* target);
    // The selected key changed. A ring on another key goes to it (a click on a key puts the ring
    // away), and a key selected by anything but a click on it (a palette tap, a recording walking
    // on, the keyboard) is scrolled into sight.
    void selectionMoved();
    // The cells that take the ring: shown key cells that are not gaps.
    std::vector<KeyboardKeyView*> cells() const;
    // Everything that takes the ring: the cells, and the shown add strips.
    std::vector<QWidget*> targets() const;
    // Whether anything takes the ring; it stops at the first (a tab change asks, with hundreds of
    // key cells in the strip).
    bool hasTargets() const;
    // Where the ring is drawn, in the strip's coordinates (empty without a ringed cell; a ringed
    // add strip shows its own mark).
    QRectF ringRect() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool takesRing(const KeyboardKeyView* cell) const;
    bool takesRing(const RowsAddButtonView* adds, std::size_t i) const;
    // A cell's keytop, or an add strip's whole rectangle.
    QRectF rectInStrip(const QWidget* target) const;
    // Scrolls the area so that the target, with the ring around it, is in sight.
    void reveal(const QWidget* target);
    void move(int key);
    void activate();
    void openMenu();
    void showRing();
    // After an add strip added a key: the ring goes to the new key's cell once it is drawn.
    void ringAddedKey();
    // Puts the ring on `target` without scrolling or showing it.
    void follow(QWidget* target);
    void noteRingPlace();
    // The ringed target went (its rows were drawn again): the ring goes to the nearest target
    // where it was.
    void ringInPlace();

    QScrollArea* area_;
    QPointer<QWidget> strip_; // both go before this object when the canvas is destroyed
    QPointer<QWidget> overlay_;
    QPointer<QWidget> focused_;
    QPointer<HoverSymbolButton> marked_; // the add strip showing the ring
    std::optional<Uuid> addedKey_;
    // Where the ring last was, in the strip, and whether on a key.
    std::optional<QRectF> lastPlace_;
    bool lastOnCell_ = true;
    QPointer<KeyboardKeyView> tappedByKey_; // selected by Space or Return, not by the pointer
    // The ring shows for focus that came by the keyboard, not for a click on a key.
    bool ringWanted_ = false;
    bool focusComingIn_ = false;
    FocusedItemAnnouncer announcer_;
};

// The accessible name of a key cell, as screen readers read it.
QString keyCellAccessibleName(const KeyboardKeyView& cell);
// Lets screen readers ask every key cell for its name and state (once per application).
void installKeyCellAccessibility();

} // namespace kq
