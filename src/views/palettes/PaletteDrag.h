#pragma once

// How a palette cell starts a drag. The application runs a QDrag (which blocks in its own loop
// until the drop); tests install a runner that records the payload and the image instead.

#include <QPixmap>
#include <QPoint>

#include <functional>

class QMimeData;
class QWidget;

namespace kq {

// Takes ownership of `data`.
using PaletteDragRunner = std::function<void(QWidget* source, QMimeData* data, const QPixmap& image, QPoint hotSpot)>;

// Installs a runner; an empty one puts back the QDrag. Returns the previous runner.
PaletteDragRunner setPaletteDragRunner(PaletteDragRunner runner);
void runPaletteDrag(QWidget* source, QMimeData* data, const QPixmap& image, QPoint hotSpot);

} // namespace kq
