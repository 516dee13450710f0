/*
 * Measures and shortens the current text in one helper shared by painting and the tooltip, so the
 * tip appears exactly when the face shows less than the whole text.
 */
#include "views/widgets/ElidingComboBox.h"

#include <QHelpEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolTip>

#include <algorithm>

namespace kq {

namespace {

QString elidedFace(const QComboBox& box, QStyleOptionComboBox& option) {
    const QRect field = box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box);
    // An icon takes its width plus 4 from the text: a field of 100 with a 16 wide icon leaves 80.
    const int room = field.width() - (option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4);
    // A field narrower than its icon would give a negative width, hence the floor of 0.
    return box.fontMetrics().elidedText(option.currentText, Qt::ElideRight, std::max(0, room));
}

} // namespace

QString ElidingComboBox::shownText() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return elidedFace(*this, option);
}

bool ElidingComboBox::event(QEvent* event) {
    // A name cut short shows whole when the pointer rests on it (unless the box has a tip of its own).
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const QString shown = shownText();
        if (shown != currentText())
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), currentText(), this);
        else QToolTip::hideText();
        return true;
    }
    return QComboBox::event(event);
}

void ElidingComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // Only the option's text is shortened; currentText() stays whole for the tooltip comparison.
    option.currentText = elidedFace(*this, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace kq
