/*
 * Walks a widget tree to every depth, root first, and resets the views a cross-cast to
 * FreshOnReturn finds.
 */
#include "views/widgets/FreshOnReturn.h"

#include <QWidget>

namespace kq {

void startViewsAfresh(QWidget* root) {
    if (!root) return;
    if (auto* view = dynamic_cast<FreshOnReturn*>(root)) view->startAfresh();
    for (QWidget* child : root->findChildren<QWidget*>())
        if (auto* view = dynamic_cast<FreshOnReturn*>(child)) view->startAfresh();
}

} // namespace kq
