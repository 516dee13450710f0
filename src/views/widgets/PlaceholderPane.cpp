/*
 * Draws a dashed, rounded box with a centred, wrapped title, taking colours and font from the
 * widget at each paint.
 */
#include "views/widgets/PlaceholderPane.h"

#include <QPainter>

namespace kq {

PlaceholderPane::PlaceholderPane(const QString& title, QWidget* parent, QSize preferred)
    : QWidget(parent), title_(title), preferred_(preferred) {
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PlaceholderPane::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette pal = palette();

    // The 1.2-wide pen reaches 0.6 beyond the path on each side, so the inset keeps the border
    // from being clipped.
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QColor fill = pal.color(QPalette::Window).darker(104);
    QColor edge = pal.color(QPalette::Mid);
    edge.setAlphaF(0.7F);
    QPen pen(edge, 1.2, Qt::DashLine);
    // Dash lengths count in pen widths: at 1.2, dashes of 6 and gaps of 4.8.
    pen.setDashPattern({5, 4});
    p.setPen(pen);
    p.setBrush(fill);
    p.drawRoundedRect(box, 10, 10);

    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 1.1);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    QColor text = pal.color(QPalette::WindowText);
    text.setAlphaF(0.45F);
    p.setPen(text);
    p.drawText(box.adjusted(8, 4, -8, -4), Qt::AlignCenter | Qt::TextWordWrap, title_);
}

} // namespace kq
