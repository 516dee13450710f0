/*
 * Builds the pieces the inspectors share. Each helper is a free function that keeps no state of
 * its own; the widgets it makes belong to the Qt parent passed in, and the one lasting link is the
 * signal connection that moves a list's spare height between a group and the trailing stretch.
 */
#include "views/sidebar/SidebarStyle.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

#include "views/keycap/KeycapViews.h"
#include "views/widgets/DisclosureGroup.h"

namespace kq {

QLabel* grayCaption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, QColor(142, 142, 147));
    label->setPalette(colours);
    label->setWordWrap(true);
    return label;
}

QScrollArea* inspectorList(QWidget* parent, QVBoxLayout*& layout) {
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Only a holder: Tab goes to the rows inside, and the area scrolls to show them.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(list);
    return scroll;
}

void fillWhenOpen(QVBoxLayout* list, DisclosureGroup* group) {
    const auto apply = [list, group](bool open) {
        list->setStretchFactor(group, open ? 1 : 0);
        // The stretch is looked up as the last item on each call, so the list must already hold
        // the group and end in its stretch before the first call.
        list->setStretch(list->count() - 1, open ? 0 : 1);
    };
    QObject::connect(group, &DisclosureGroup::expandedChanged, list, apply);
    apply(group->isExpanded());
}

QIcon symbolIcon(const QString& name, const QColor& color) {
    // 36 by 36 pixels at ratio 2, so the painter below works in coordinates from 0 to 18.
    QPixmap pixmap(QSize(18, 18) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    SFSymbolOrTextView{name, true, 14, color}.paint(painter, QRectF(0, 0, 18, 18), color);
    return QIcon(pixmap);
}

} // namespace kq
