/*
 * Keeps a macro's name field and step list in line with the model, and turns typing, clicks, drags
 * and Delete into model edits. Edits go to the model first; the watcher set up in follow() then
 * calls refresh(), which copies the model back into the widgets. shown_ holds the steps behind the
 * rows, index for index, so the row handlers use it to get from a row to its step. rebuilding_ is
 * raised while the code itself changes the list, so that the list's signals are not taken for user
 * input.
 */
#include "views/sidebar/SidebarView_Macro.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "model/actions/Macro.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/ToDetail_macro.h"
#include "model/document/Configuration.h"
#include "views/sidebar/SidebarStyle.h"
#include "views/keycap/KeycapViews.h"
#include "views/macros/core/MacroListEdits.h"
#include "views/macros/core/MacroStepEdits.h"
#include "views/sidebar/InitialViews.h"
#include "views/widgets/FocusMarkedListView.h"
#include "views/widgets/ModelTextField.h"
#include "views/widgets/ShownTextLimit.h"

namespace kq {

SidebarView_Macro::SidebarView_Macro(const ViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context), stack_(new QStackedWidget), placeholder_(new InitialMacroView),
      editor_(new QWidget), name_(new NameField), steps_(new FocusMarkedListWidget) {
    setObjectName(QStringLiteral("SidebarView_Macro"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);

    auto* editorLayout = new QVBoxLayout(editor_);
    name_->setObjectName(QStringLiteral("macroName"));
    name_->setPlaceholderText(QStringLiteral("Macro Name"));
    name_->setAccessibleName(QStringLiteral("Macro Name"));
    steps_->setObjectName(QStringLiteral("macroStepList"));
    steps_->setAccessibleName(QStringLiteral("Steps of the Macro"));
    steps_->setSelectionMode(QAbstractItemView::SingleSelection);
    steps_->setDragDropMode(QAbstractItemView::InternalMove);
    steps_->setDefaultDropAction(Qt::MoveAction);
    editorLayout->addWidget(name_);
    editorLayout->addWidget(steps_, 1);
    stack_->addWidget(placeholder_);
    stack_->addWidget(editor_);

    // Every edit is the new name at once.
    limitToShownText(name_);
    bindTextField(name_, kMacroNameStep, [this](const QString& text) {
        // A name of spaces alone is not taken; the field shows the name kept once it is left.
        if (isBlankName(text)) return;
        // The configuration is looked up anew at each edit instead of being captured, because
        // configurationChanged can put another one in its place.
        const auto& configuration = context_.viewModel.configuration();
        if (configuration && configuration->isMacroSelected())
            configuration->selections()->macro()->setName(text.toStdString());
    });
    // Blank edits never reach the model, so the field can differ from it. With "Copy" stored and
    // the field emptied to two spaces, the model still holds "Copy", and leaving the field brings
    // that back. The comparison avoids a needless setText(), which would move the cursor and drop
    // the field's undo history.
    connect(name_, &QLineEdit::editingFinished, this, [this] {
        const auto& configuration = context_.viewModel.configuration();
        if (!configuration || !configuration->isMacroSelected()) return;
        const QString kept = QString::fromStdString(configuration->selections()->macro()->name());
        if (name_->text() != kept) name_->setText(kept);
    });
    connect(steps_, &QListWidget::itemSelectionChanged, this, [this] {
        // rebuildRows() clears, fills and selects rows, and each of these can emit this signal.
        // Without the flag a mere redraw would write a selection into the model.
        if (rebuilding_ || context_.viewModel.isPlaceholder()) return;
        const auto items = steps_->selectedItems();
        if (items.isEmpty()) return; // the selection is never cleared from here
        const int row = steps_->row(items.front());
        if (row < 0 || row >= int(shown_.size())) return;
        auto& selections = *context_.viewModel.configuration()->selections();
        if (selections.toDetail_macro() != shown_[std::size_t(row)])
            selections.setToDetail_macro(shown_[std::size_t(row)]);
    });
    // Delete removes the current step, as its trash in the step editor does.
    static_cast<FocusMarkedListWidget*>(steps_)->deleteRequested = [this](const QModelIndex& index) {
        // The row is turned into the id of the step shown there. The bounds test covers a row
        // without a counterpart in shown_, such as after refresh() has emptied it.
        const auto& configuration = context_.viewModel.configuration();
        if (context_.viewModel.isPlaceholder() || index.row() < 0 || index.row() >= int(shown_.size())) return;
        deleteStep(*configuration, shown_[std::size_t(index.row())]->id());
    };
    // A drag has already moved the list's own row when this arrives, while shown_ keeps the old
    // order until the next refresh. The target row is counted before the move: in A B C D,
    // dropping A between C and D gives start and end 0 and row 3, so moveSteps({0}, 3) is called.
    connect(steps_->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int start, int end, const QModelIndex&, int row) {
                if (rebuilding_) return;
                std::set<std::size_t> offsets;
                for (int i = start; i <= end; ++i) offsets.insert(std::size_t(i));
                moveSteps(offsets, std::size_t(row));
            });
    // A new configuration needs a new watch, so this goes through follow() and not just refresh().
    // The direct call after it does the first fill.
    connect(&context_.viewModel, &ViewModel::configurationChanged, this, [this] { follow(); });
    follow();
}

bool SidebarView_Macro::showsPlaceholder() const { return stack_->currentWidget() == placeholder_; }

void SidebarView_Macro::moveSteps(const std::set<std::size_t>& offsets, std::size_t destination) {
    // Must come before the dereference below, as there may be no configuration to edit.
    if (context_.viewModel.isPlaceholder()) return;
    moveSelectedMacroSteps(*context_.viewModel.configuration(), offsets, destination);
}

// The old watch is dropped first, so a replaced configuration no longer triggers refreshes here.
// refresh() runs even without a configuration, which brings up the placeholder.
void SidebarView_Macro::follow() {
    context_.watcher.unwatch(this);
    if (const auto& configuration = context_.viewModel.configuration())
        context_.watcher.watchConfiguration(this, configuration.get(),
                                            [this](const ModelWatcher::Batch&) { refresh(); });
    refresh();
}

void SidebarView_Macro::refresh() {
    const auto& configuration = context_.viewModel.configuration();
    const bool selected = configuration && configuration->isMacroSelected();
    stack_->setCurrentWidget(selected ? editor_ : placeholder_);
    if (!selected) {
        // The widget's rows stay behind on the hidden page. Emptying shown_ lets go of the steps,
        // makes the row handlers ignore those rows, and makes rebuildRows() fill the list again
        // when a macro is next selected.
        shown_.clear();
        return;
    }
    const auto& macro = configuration->selections()->macro();
    const QString name = QString::fromStdString(macro->name());
    // While the user types, the model already has the field's text, so nothing is set and the
    // cursor stays where it is.
    if (name_->text() != name) name_->setText(name);
    rebuildRows();
}

// Needs a selected macro, which refresh() has checked. Rows are recreated only when the steps or
// their look changed; otherwise just the highlight is moved.
void SidebarView_Macro::rebuildRows() {
    const auto& configuration = context_.viewModel.configuration();
    const auto& macro = configuration->selections()->macro();
    auto steps = macro->toDetailCollection() ? macro->toDetailCollection()->collection()
                                             : std::vector<std::shared_ptr<ToDetail_macro>>{};
    const Uuid selectedStep = configuration->selections()->toDetail_macro()->id();
    // A step can be edited in place, which leaves its pointer the same. Comparing label and symbol
    // flag as well catches that change.
    std::vector<std::pair<std::string, bool>> faces;
    for (const auto& step : steps)
        faces.emplace_back(step->outputAndDisplay()->display(), step->outputAndDisplay()->isSFSymbol());
    rebuilding_ = true;
    // The count is compared too, since shown_ can be empty while old rows are still in the widget.
    if (steps == shown_ && faces == shownFaces_ && steps_->count() == int(steps.size())) {
        // Only the selection moved: the rows stay, so a press that selected a row can go on to
        // drag it.
        for (int row = 0; row < steps_->count(); ++row) {
            const bool selected = shown_[std::size_t(row)]->id() == selectedStep;
            if (steps_->item(row)->isSelected() != selected) steps_->item(row)->setSelected(selected);
        }
        placeCurrentRow(steps_->currentRow());
        rebuilding_ = false;
        revealSelectedRow(selectedStep);
        return;
    }
    // Read before clear(), which resets the current row.
    const int current = steps_->currentRow();
    shown_ = std::move(steps);
    shownFaces_ = std::move(faces);
    steps_->clear();
    const QColor text = palette().color(QPalette::Text);
    for (const auto& step : shown_) {
        auto* item = new QListWidgetItem(steps_);
        const auto& shown = *step->outputAndDisplay();
        const QString display = QString::fromStdString(shown.display());
        if (shown.isSFSymbol()) {
            item->setIcon(symbolIcon(display, text));
            // A symbol row has an icon and no text, so the spoken name is what a screen reader can
            // announce.
            item->setData(Qt::AccessibleTextRole, QString::fromStdString(shown.spokenName()));
        } else {
            item->setText(display); // verbatim, never a translation key
        }
        // Only a step of this macro is highlighted (compared by id).
        if (step->id() == selectedStep) item->setSelected(true);
    }
    placeCurrentRow(current);
    rebuilding_ = false;
    revealSelectedRow(selectedStep);
}

void SidebarView_Macro::revealSelectedRow(const Uuid& selectedStep) {
    // Once per selection, wherever it was made (the step editor, a recording's walk).
    if (selectedStep == revealed_) return;
    // Stored even if no row matches. Later refreshes with the same selection then leave the user's
    // own scrolling alone.
    revealed_ = selectedStep;
    for (int row = 0; row < steps_->count(); ++row)
        if (shown_[std::size_t(row)]->id() == selectedStep) steps_->scrollToItem(steps_->item(row));
}

// The keys go on from the selected step; without one, from the row they were at.
void SidebarView_Macro::placeCurrentRow(int before) {
    // If the last of five rows was current and its step is deleted, min(4, 3) gives row 3. An
    // empty list gives -1, and nothing is set.
    int row = std::min(before, steps_->count() - 1);
    const auto selected = steps_->selectedItems();
    if (!selected.isEmpty()) row = steps_->row(selected.front());
    // NoUpdate moves the keyboard position only. setCurrentRow() would select the row as well, and
    // so highlight a step the model has not selected.
    if (row >= 0 && row != steps_->currentRow())
        steps_->selectionModel()->setCurrentIndex(steps_->model()->index(row, 0), QItemSelectionModel::NoUpdate);
}

} // namespace kq
