#pragma once

// Shows or hides a hold column the way the inspectors do: it moves in from the leading edge as it
// enters and out to it as it leaves, fading, with the default animation; at once while
// animations are off. The layout changes at once either way (see SlideTransition).

class QWidget;

namespace kq {

void setHoldColumnShown(QWidget* column, bool shown);
// Whether the column is shown.
bool isHoldColumnShown(const QWidget* column);

} // namespace kq
