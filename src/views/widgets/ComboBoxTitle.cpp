#include "views/widgets/ComboBoxTitle.h"

#include <QComboBox>
#include <QLabel>

namespace kq {

void setHiddenTitle(QComboBox* box, const QString& title) {
    box->setAccessibleName(title);
    // Readers find a buddy among the box's siblings.
    auto* label = new QLabel(title, box->parentWidget());
    label->setObjectName(QStringLiteral("hiddenTitle"));
    label->setBuddy(box);
    label->hide();
}

} // namespace kq
