/*
 * Starts a palette drag through the installed runner, or through a QDrag when the runner is empty.
 */
#include "views/palettes/PaletteDrag.h"

#include <QDrag>
#include <QMimeData>
#include <QWidget>

namespace kq {
namespace {
PaletteDragRunner& installed() {
    static PaletteDragRunner runner;
    return runner;
}
} // namespace

PaletteDragRunner setPaletteDragRunner(PaletteDragRunner runner) {
    return std::exchange(installed(), std::move(runner));
}

void runPaletteDrag(QWidget* source, QMimeData* data, const QPixmap& image, QPoint hotSpot) {
    if (const PaletteDragRunner& runner = installed()) {
        runner(source, data, image, hotSpot);
        return;
    }
    auto* drag = new QDrag(source);
    // The QDrag takes ownership of the data here, as a runner does on the other path, so callers
    // never delete it.
    drag->setMimeData(data);
    drag->setPixmap(image);
    drag->setHotSpot(hotSpot);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

} // namespace kq
