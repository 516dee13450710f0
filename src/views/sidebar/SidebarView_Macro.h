#pragma once

// The macro inspector: the selected macro's name ("Macro Name") and its steps, one row each,
// where a click selects the step (Selections.toDetail_macro) and dragging a row reorders the
// steps; from the keyboard, the arrows select and Delete removes the current step. While no macro
// is selected it shows InitialMacroView instead. The selected step's row is scrolled into sight
// when the selection changes, also when the step editor selects it.

#include <QWidget>

#include <memory>
#include <string>
#include <utility>
#include <set>
#include <vector>

#include "model/Uuid.h"
#include "viewstate/ViewContext.h"

class QLineEdit;
class QListWidget;
class QStackedWidget;

namespace kq {

class ToDetail_macro;

class SidebarView_Macro : public QWidget {
    Q_OBJECT
public:
    explicit SidebarView_Macro(const ViewContext& context, QWidget* parent = nullptr);

    bool showsPlaceholder() const;
    QLineEdit* nameField() const { return name_; }
    QListWidget* steps() const { return steps_; }
    const std::vector<std::shared_ptr<ToDetail_macro>>& shownSteps() const { return shown_; }

    void moveSteps(const std::set<std::size_t>& offsets, std::size_t destination);

private:
    void follow();
    void refresh();
    void rebuildRows();
    void placeCurrentRow(int before);
    void revealSelectedRow(const Uuid& selectedStep);

    ViewContext context_;
    QStackedWidget* stack_;
    QWidget* placeholder_;
    QWidget* editor_;
    QLineEdit* name_;
    QListWidget* steps_;
    std::vector<std::shared_ptr<ToDetail_macro>> shown_;
    std::vector<std::pair<std::string, bool>> shownFaces_; // each row's label and symbol flag
    bool rebuilding_ = false;
    Uuid revealed_; // the step whose row was last scrolled into sight
};

} // namespace kq
