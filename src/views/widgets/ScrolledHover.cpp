#include "views/widgets/ScrolledHover.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

namespace kq {
namespace {

// The pointer stands still where it is: told to the window as a move, on a later turn of the event
// loop, once the scrolled widgets stand at their new places. Several scrolls of one turn are told
// once.
void tellPointerAfterScroll(QAbstractScrollArea* area) {
    static const char* const kPending = "kq_pointerTellPending";
    if (area->property(kPending).toBool()) return;
    area->setProperty(kPending, true);
    QTimer::singleShot(0, area, [area = QPointer<QAbstractScrollArea>(area)] {
        if (!area) return;
        area->setProperty(kPending, false);
        QWidget* viewport = area->viewport();
        QWindow* window = area->window()->windowHandle();
        if (!viewport || !window || !area->isVisible() || QGuiApplication::mouseButtons() != Qt::NoButton) return;
        const QPoint global = QCursor::pos();
        if (!viewport->rect().contains(viewport->mapFromGlobal(global))) return;
        const QPointF local = window->mapFromGlobal(QPointF(global));
        QMouseEvent move(QEvent::MouseMove, local, local, QPointF(global), Qt::NoButton, Qt::NoButton,
                         QGuiApplication::keyboardModifiers());
        QCoreApplication::sendEvent(window, &move);
    });
}

} // namespace

void followPointerOnScroll(QAbstractScrollArea* area) {
    if (!area) return;
    for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
        QObject::connect(bar, &QScrollBar::valueChanged, area, [area] { tellPointerAfterScroll(area); });
}

} // namespace kq
