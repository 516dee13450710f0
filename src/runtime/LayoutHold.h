#pragma once

// Qt lays out the layout of every shown ancestor again at each widget shown or hidden in it, at
// once. A change that shows and hides many widgets (a tab change) holds the layouts that would
// be laid out at each: a held layout is laid out once, when the event loop next turns, before the
// window paints, with every widget in its final state.
//
// A held layout does not see a child widget deleted meanwhile (it would keep the widget's item):
// release it before deleting one of its widgets.

class QLayout;
class QWidget;

namespace kq {

// Holds `layout` until the event loop next turns; nothing while its widget is hidden (Qt lays
// out no hidden widget at once) or the layout is held already.
void holdLayout(QLayout* layout);
// Ends a hold now and lays the layout out; nothing for a layout that is not held.
void releaseLayout(QLayout* layout);
bool isLayoutHeld(const QLayout* layout);

// Lays out now whatever waits to be: every held layout, then the layout requests posted meanwhile
// and the scroll bars of `window`'s scroll areas, until none is left. A window calls it as it is
// about to paint: a click posts the window's paint before the change it makes posts its layouts,
// and that frame would show the layout half made.
void layOutPending(const QWidget& window);

// Qt lays out a widget shown before its window is up (the current page of a stack, as the stack is
// made) at the size it has then, which it never keeps. Made around the base class's setVisible, this
// leaves the layout of such a showing to the window's own showing, which lays it out at its real
// size: the text of a page is measured once, at the width it is shown at.
class LayoutWithWindow {
public:
    LayoutWithWindow(QWidget& widget, bool visible);
    ~LayoutWithWindow();
    LayoutWithWindow(const LayoutWithWindow&) = delete;
    LayoutWithWindow& operator=(const LayoutWithWindow&) = delete;

private:
    QLayout* waiting_ = nullptr;
};

} // namespace kq
