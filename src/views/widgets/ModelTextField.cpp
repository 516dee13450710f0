/*
 * Ties text fields to the model: a bound field carries a dynamic property as its mark, and each
 * edit runs the caller's write inside a merging ActionScope.
 */
#include "views/widgets/ModelTextField.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVariant>

#include <utility>

#include "model/ChangeHub.h"

namespace kq {
namespace {

constexpr char kEditsModel[] = "keyquiltEditsModel";

} // namespace

void markEditsModel(QWidget* field) {
    if (field) field->setProperty(kEditsModel, true);
}

bool editsModel(const QWidget* field) { return field && field->property(kEditsModel).toBool(); }

void bindTextField(QLineEdit* field, std::string step, std::function<void(const QString&)> write) {
    markEditsModel(field);
    QObject::connect(field, &QLineEdit::textEdited, field,
                     [step = std::move(step), write = std::move(write)](const QString& text) {
                         ActionScope action(step, ActionScope::Merge::inSession);
                         write(text);
                     });
}

void bindTextField(QPlainTextEdit* field, std::string step, std::function<void(const QString&)> write) {
    markEditsModel(field);
    // Unlike QLineEdit's textEdited, textChanged also fires for setPlainText, so code that
    // refreshes the field must block its signals, or the refresh is written as an edit.
    QObject::connect(field, &QPlainTextEdit::textChanged, field,
                     [field, step = std::move(step), write = std::move(write)] {
                         ActionScope action(step, ActionScope::Merge::inSession);
                         write(field->toPlainText());
                     });
}

// Two spaces give true, an empty name false.
bool isBlankName(const QString& name) { return !name.isEmpty() && name.trimmed().isEmpty(); }

void NameField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    // QLineEdit selects the whole text on Tab focus, so this follows the base handler and undoes
    // that selection.
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && hasSelectedText()) {
        deselect();
        end(false);
    }
}

} // namespace kq
