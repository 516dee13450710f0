#pragma once

// Shows or hides a hold column the way the inspectors do: it fades in as it enters and fades out
// before it leaves, with the default animation; at once while animations are off.

class QWidget;

namespace kq {

void setHoldColumnShown(QWidget* column, bool shown);
// Whether the column is shown, or on its way in.
bool isHoldColumnShown(const QWidget* column);

} // namespace kq
