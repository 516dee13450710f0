#pragma once

// The group that ends the remap and the combo inspector: headed by the target's custom JSON
// switch, it holds a monospaced editor of the target's JSON text (a UserJSONEdit, which keeps to
// the text's limit).

#include <QString>

#include <functional>
#include <memory>

class QColor;
class QPlainTextEdit;
class QVBoxLayout;
class QWidget;

namespace kq {

class DisclosureGroup;
class ToDetail;

struct CustomJSONGroup {
    DisclosureGroup* group;
    QPlainTextEdit* editor;
};

// Adds the group titled `title` to an inspector list as its last group (then the stretch, see
// fillWhenOpen). The switch shows the target's flag and is written through `setEnabled`; the
// editor writes the user's edits into the target. `*target` is read afresh each time: the
// inspector shows one target after another.
CustomJSONGroup addCustomJSONGroup(const QString& title, const std::shared_ptr<ToDetail>* target,
                                   std::function<void(bool)> setEnabled, QWidget* list, QVBoxLayout* listLayout);

// The JSON text as stored (never written back; see showUserJSON for one longer than the editor
// holds), editable and in `primary` only while switched on.
void showCustomJSON(QPlainTextEdit* editor, const ToDetail& target, const QColor& primary);

} // namespace kq
