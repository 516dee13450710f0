/*
 * Builds the custom JSON group once and lets its switch and editor follow whichever target the
 * inspector holds. Edits pass from the editor to the target through bindTextField; showCustomJSON
 * carries the target's state the other way.
 */
#include "views/sidebar/CustomJSONGroup.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "model/actions/ToDetail.h"
#include "views/sidebar/SidebarStyle.h"
#include "views/widgets/DisclosureGroup.h"
#include "views/widgets/ModelTextField.h"
#include "views/widgets/UserJSONEdit.h"

namespace kq {

CustomJSONGroup addCustomJSONGroup(const QString& title, const std::shared_ptr<ToDetail>* target,
                                   std::function<void(bool)> setEnabled, QWidget* list, QVBoxLayout* listLayout) {
    auto* group = new DisclosureGroup(title, DisclosureGroup::Header::titledSwitch, list);
    // Captures the address of the caller's shared_ptr, not the target itself: that pointer object
    // must outlive the group and hold a target whenever the switch is read.
    group->bindSwitch({[target] { return (*target)->isUserCustomJSONEnabled(); }, std::move(setEnabled)});
    auto* editor = new UserJSONEdit;
    editor->setMinimumHeight(160);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSizeF(editor->font().pointSizeF() * 0.9);
    editor->setFont(mono);
    bindTextField(editor, kJSONTextStep, [target](const QString& typed) {
        const std::string text = typed.toStdString();
        // Text equal to what is stored is not written again, so the setter runs only for a real
        // difference.
        if ((*target)->userJSONEContent() != text) (*target)->setUserJSONEContent(text);
    });
    group->setContent(editor);
    listLayout->addWidget(group);
    listLayout->addStretch();
    fillWhenOpen(listLayout, group);
    return {group, editor};
}

void showCustomJSON(QPlainTextEdit* editor, const ToDetail& target, const QColor& primary) {
    const bool userJSON = target.isUserCustomJSONEnabled();
    showUserJSON(editor, target.userJSONEContent());
    editor->setReadOnly(!userJSON);
    editor->setEnabled(userJSON);
    QPalette colours = editor->palette();
    const QColor ink = userJSON ? primary : QColor(142, 142, 147);
    // A disabled editor draws from the Disabled group, so setting the active colours alone would
    // leave the gray out.
    colours.setColor(QPalette::Active, QPalette::Text, ink);
    colours.setColor(QPalette::Inactive, QPalette::Text, ink);
    colours.setColor(QPalette::Disabled, QPalette::Text, ink);
    editor->setPalette(colours);
}

} // namespace kq
