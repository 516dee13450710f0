#include "views/widgets/ComboBoxTitle.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPointer>

namespace kq {
namespace {

// Keeps the hidden label beside its box: readers look for a buddy among the box's siblings, and a
// layout may move the box into another widget after it was named.
class TitleKeeper : public QObject {
public:
    TitleKeeper(QComboBox* box, QLabel* label) : QObject(box), label_(label) { box->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ParentChange && label_) {
            label_->setParent(static_cast<QWidget*>(watched)->parentWidget());
            label_->hide();
        }
        return false;
    }

private:
    QPointer<QLabel> label_;
};

} // namespace

void setHiddenTitle(QComboBox* box, const QString& title) {
    box->setAccessibleName(title);
    auto* label = new QLabel(title, box->parentWidget());
    label->setObjectName(QStringLiteral("hiddenTitle"));
    label->setBuddy(box);
    label->hide();
    new TitleKeeper(box, label);
}

} // namespace kq
