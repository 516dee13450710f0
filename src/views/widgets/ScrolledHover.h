#pragma once

// Hover that follows a still pointer while its scroll area scrolls. Qt tells a widget that the
// pointer entered or left it only when the pointer moves: a keycap scrolled away from under a
// resting pointer would stay drawn hovered, and the one scrolled under it would not grow.

class QAbstractScrollArea;

namespace kq {

// After each scroll of `area` (wheel, scroll bar, keys, or a scroll to show something), the area's
// window is told that the pointer is where it is, as a move without buttons would, so the widgets
// under it and the one it left see their hover change. Nothing while a button is held (a drag or
// a press is under way) or while the pointer is outside the area's viewport.
void followPointerOnScroll(QAbstractScrollArea* area);

} // namespace kq
