/*
 * Switches a column's visibility together with the matching slide, and does nothing when the
 * column is already as asked.
 */
#include "views/sidebar/HoldColumnTransition.h"

#include <QWidget>

#include "runtime/SlideTransition.h"

namespace kq {

// isHidden reads the column's own state, so a hidden ancestor does not make it count as hidden.
bool isHoldColumnShown(const QWidget* column) { return !column->isHidden(); }

void setHoldColumnShown(QWidget* column, bool shown) {
    if (isHoldColumnShown(column) == shown) return;
    if (shown) {
        column->setVisible(true);
        slideIn(column, SlideEdge::leading);
    } else {
        slideOut(column, SlideEdge::leading);
        column->setVisible(false);
    }
}

} // namespace kq
