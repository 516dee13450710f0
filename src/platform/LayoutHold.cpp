#include "platform/LayoutHold.h"

#include <QLayout>
#include <QMetaObject>
#include <QWidget>

namespace kq {

namespace {
// Only held layouts carry it, so a layout disabled for another reason is left alone.
constexpr char kHeld[] = "kqLayoutHeld";
} // namespace

void holdLayout(QLayout* layout) {
    if (!layout || isLayoutHeld(layout) || !layout->isEnabled()) return;
    const QWidget* owner = layout->parentWidget();
    if (!owner || !owner->isVisible()) return;
    layout->setProperty(kHeld, true);
    layout->setEnabled(false);
    // Posted now, before the layout requests and the paint the change posts, so it comes first.
    QMetaObject::invokeMethod(layout, [layout] { releaseLayout(layout); }, Qt::QueuedConnection);
}

void releaseLayout(QLayout* layout) {
    if (!isLayoutHeld(layout)) return;
    layout->setProperty(kHeld, QVariant());
    layout->setEnabled(true);
    // Laid out even if nothing in it changed: a resize meanwhile went unseen.
    layout->invalidate();
    layout->activate();
}

bool isLayoutHeld(const QLayout* layout) { return layout && layout->property(kHeld).toBool(); }

LayoutWithWindow::LayoutWithWindow(QWidget& widget, bool visible) {
    QLayout* own = widget.layout();
    if (!visible || widget.isWindow() || widget.window()->isVisible() || !own || !own->isEnabled()) return;
    waiting_ = own;
    own->setEnabled(false);
}

LayoutWithWindow::~LayoutWithWindow() {
    if (waiting_) waiting_->setEnabled(true);
}

} // namespace kq
