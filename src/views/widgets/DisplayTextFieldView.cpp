#include "views/widgets/DisplayTextFieldView.h"
#include "views/widgets/ShownTextLimit.h"

#include <QCheckBox>
#include <QBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

#include "model/ChangeHub.h"
#include "views/widgets/ModelTextField.h"

namespace kq {

DisplayTextFieldView::DisplayTextFieldView(Binding<std::string> string, Binding<bool> isSFSymbol, std::string step,
                                           QWidget* parent)
    : QWidget(parent), string_(std::move(string)), isSFSymbol_(std::move(isSFSymbol)), checkBox_(new QCheckBox(this)),
      lineEdit_(new QLineEdit(this)), layout_(new QBoxLayout(QBoxLayout::LeftToRight, this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->addWidget(checkBox_);
    layout_->addWidget(lineEdit_, 1);

    // The checkbox says what it switches: a bare box beside a text field reads as nothing.
    checkBox_->setText(QStringLiteral("SF Symbol"));
    checkBox_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); // the field gives way, not the title
    checkBox_->setAccessibleName(QStringLiteral("SF Symbol"));
    checkBox_->setToolTip(QStringLiteral("Using SF Symbol"));
    lineEdit_->setClearButtonEnabled(false);
    limitToShownText(lineEdit_);

    // Only the user's edits are written: textEdited and clicked are not sent by refresh().
    bindTextField(lineEdit_, std::move(step), [this](const QString& text) {
        if (string_.set) string_.set(text.toStdString());
    });
    connect(checkBox_, &QCheckBox::clicked, this, [this](bool checked) {
        if (isSFSymbol_.set) {
            ActionScope step("SF Symbol");
            isSFSymbol_.set(checked);
        }
        showPlaceholder(checked);
    });
    refresh();
}

void DisplayTextFieldView::refresh() {
    const bool isSymbol = isSFSymbol_.get ? isSFSymbol_.get() : false;
    {
        const QSignalBlocker blocker(checkBox_);
        checkBox_->setChecked(isSymbol);
    }
    showPlaceholder(isSymbol);
    const QString text = string_.get ? QString::fromStdString(string_.get()) : QString();
    if (lineEdit_->text() != text) {
        const QSignalBlocker blocker(lineEdit_);
        const int cursor = lineEdit_->cursorPosition();
        lineEdit_->setText(text);
        if (lineEdit_->hasFocus()) lineEdit_->setCursorPosition(std::min(cursor, int(text.size())));
    }
}

namespace {
// The least width of the field beside the checkbox: room for a label of a dozen characters.
constexpr int kLeastFieldWidth = 120;
} // namespace

bool DisplayTextFieldView::isStacked() const { return layout_->direction() == QBoxLayout::TopToBottom; }

void DisplayTextFieldView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int beside = checkBox_->sizeHint().width() + layout_->spacing() + kLeastFieldWidth;
    const auto direction = width() < beside ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (layout_->direction() != direction) layout_->setDirection(direction);
}

void DisplayTextFieldView::showPlaceholder(bool isSymbol) {
    lineEdit_->setPlaceholderText(isSymbol ? kSymbolPlaceholder : kTextPlaceholder);
}

} // namespace kq
