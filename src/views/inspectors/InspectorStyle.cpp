/*
 * Builds the shared caption as a word-wrapping label at 85 percent of its own default font size,
 * changing only the text colour of its palette.
 */
#include "views/inspectors/InspectorStyle.h"

#include <QLabel>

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

} // namespace kq
