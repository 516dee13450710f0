#include "runtime/LayoutHold.h"

#include <QAbstractScrollArea>
#include <QLayout>
#include <QMetaObject>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace kq {

namespace {
// Only held layouts carry it, so a layout disabled for another reason is left alone.
constexpr char kHeld[] = "kqLayoutHeld";

std::vector<QPointer<QLayout>>& heldLayouts() {
    static std::vector<QPointer<QLayout>> held;
    return held;
}

// Counts the layout requests and queued calls delivered while it lives.
class DeliveredCount : public QObject {
public:
    DeliveredCount() { QCoreApplication::instance()->installEventFilter(this); }
    ~DeliveredCount() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::MetaCall) ++count;
        return false;
    }
};
// The scroll areas on show in `root`: a hidden widget's tree (the views of the tabs not shown,
// kept for their return) is passed over whole rather than searched object by object.
void collectShownScrollAreas(const QWidget& root, std::vector<QPointer<QAbstractScrollArea>>& areas) {
    for (QObject* child : root.children()) {
        if (!child->isWidgetType()) continue;
        auto* widget = static_cast<QWidget*>(child);
        if (widget->isHidden()) continue;
        if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) areas.emplace_back(area);
        collectShownScrollAreas(*widget, areas);
    }
}
} // namespace

void holdLayout(QLayout* layout) {
    if (!layout || isLayoutHeld(layout) || !layout->isEnabled()) return;
    const QWidget* owner = layout->parentWidget();
    if (!owner || !owner->isVisible()) return;
    layout->setProperty(kHeld, true);
    layout->setEnabled(false);
    heldLayouts().emplace_back(layout);
    // Posted now, before the layout requests and the paint the change posts, so it comes first.
    QMetaObject::invokeMethod(
        layout, [layout] { releaseLayout(layout); }, Qt::QueuedConnection);
}

void releaseLayout(QLayout* layout) {
    if (!isLayoutHeld(layout)) return;
    std::vector<QPointer<QLayout>>& held = heldLayouts();
    held.erase(
        std::remove_if(held.begin(), held.end(), [layout](const QPointer<QLayout>& at) { return !at || at == layout; }),
        held.end());
    layout->setProperty(kHeld, QVariant());
    layout->setEnabled(true);
    // Laid out even if nothing in it changed: a resize meanwhile went unseen.
    layout->invalidate();
    layout->activate();
}

bool isLayoutHeld(const QLayout* layout) { return layout && layout->property(kHeld).toBool(); }

void layOutPending(const QWidget& window) {
    bool changed = false;
    for (const QPointer<QLayout>& layout : std::exchange(heldLayouts(), {}))
        if (layout) {
            releaseLayout(layout);
            changed = true;
        }
    if (!QCoreApplication::instance()) return;
    // A layout laid out can ask its parent's anew: a few rounds settle the deepest window.
    std::vector<QPointer<QAbstractScrollArea>> areas;
    for (int round = 0; round < 16; ++round) {
        const DeliveredCount delivered;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        changed = changed || delivered.count > 0;
        if (!changed) return;
        // A scroll area shows or hides its bars in a call it queues once its range has changed:
        // that too before the frame, or it shows the bars of the size it had.
        if (round == 0) collectShownScrollAreas(window, areas);
        for (const QPointer<QAbstractScrollArea>& area : areas)
            if (area && area->isVisible()) QCoreApplication::sendPostedEvents(area, QEvent::MetaCall);
        if (delivered.count == 0) return;
    }
}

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
