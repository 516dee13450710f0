#pragma once

// Qt lays out the layout of every shown ancestor again at each widget shown or hidden in it, at
// once. A change that shows and hides many widgets (a tab change) holds the layouts that would
// be laid out at each: a held layout is laid out once, when the event loop next turns, before the
// window paints, with every widget in its final state.
//
// A held layout does not see a child widget deleted meanwhile (it would keep the widget's item):
// release it before deleting one of its widgets.

class QLayout;

namespace kq {

// Holds `layout` until the event loop next turns; nothing while its widget is hidden (Qt lays
// out no hidden widget at once) or the layout is held already.
void holdLayout(QLayout* layout);
// Ends a hold now and lays the layout out; nothing for a layout that is not held.
void releaseLayout(QLayout* layout);
bool isLayoutHeld(const QLayout* layout);

} // namespace kq
