#pragma once

// The user macro list, the left column of the macro tab: the configuration's own macros in stored
// order, where the user picks the macro to edit (Selections.macro), renames one in place, adds
// one ("Add", at the top, not selected), deletes one (the row's "Delete" menu item) and narrows
// the rows with a search text. Rows can be reordered by dragging only while the search text is
// empty, so that shown offsets are stored offsets. 150 points wide.
//
// The rows are an item view over UserMacroListModel, one Tab stop: the arrow keys, Home/End and
// Page Up/Down select, Delete does what the row's "Delete" does, the menu key opens the row's
// menu. A rename starts by F2, Return on the selected row, a double-click or the row's "Rename"
// and shows a field in the row that writes the name as it is typed (InlineRename); Tab never
// lands in it. Under a search, the macro being renamed keeps its row until the rename ends.

#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <set>
#include <vector>

#include "views/widgets/FreshOnReturn.h"
#include "viewstate/ViewContext.h"

class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QToolButton;

namespace kq {

class InlineRename;
class Macro;
class UserMacroListModel;

class UserMacrosListView : public QWidget, public FreshOnReturn {
    Q_OBJECT
public:
    explicit UserMacrosListView(const ViewContext& context, QWidget* parent = nullptr);

    // The macros shown: all, or those whose name holds the search text (case ignored).
    std::vector<std::shared_ptr<Macro>> filteredMacros() const;
    const std::vector<std::shared_ptr<Macro>>& shownMacros() const { return shown_; }

    QString searchText() const;
    void setSearchText(const QString& text);
    // Shown again after a tab change: no search text, as in a new list.
    void startAfresh() override { setSearchText(QString()); }
    bool reorderEnabled() const;

    void addMacro();
    void deleteMacro(const std::shared_ptr<Macro>& macro);
    void moveMacros(const std::set<std::size_t>& offsets, std::size_t destination);

    // The row's context menu: one "Delete" item.
    QMenu* buildRowMenu(const std::shared_ptr<Macro>& macro, QWidget* parent);

    QLineEdit* searchField() const { return search_; }
    QToolButton* clearButton() const { return clear_; }
    QPushButton* addButton() const { return add_; }
    QListView* list() const { return list_; }
    UserMacroListModel* model() const { return model_; }
    // Selects the macro and starts renaming it in its row.
    void startRename(const std::shared_ptr<Macro>& macro);
    // The rename field while a rename goes on; null otherwise.
    QLineEdit* renameField() const;

private:
    void follow();
    void refresh(const ModelWatcher::Batch& batch);
    void rebuildRows();
    void selectionPicked();

    ViewContext context_;
    QLineEdit* search_;
    QToolButton* clear_;
    QPushButton* add_;
    UserMacroListModel* model_;
    QListView* list_;
    InlineRename* rename_;
    std::vector<std::shared_ptr<Macro>> shown_;
    std::shared_ptr<Macro> shownSelection_;
    bool rebuilding_ = false;
};

} // namespace kq
