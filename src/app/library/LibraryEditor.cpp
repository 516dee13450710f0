#include "app/library/LibraryEditor.h"

#include <QUndoStack>

#include <optional>
#include <utility>

#include "app/library/ConfigurationListModel.h"
#include "app/support/Autosave.h"
#include "app/support/DisplayText.h"
#include "app/support/UndoBridge.h"
#include "model/document/Configuration.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationStore.h"
#include "viewstate/ViewModel.h"

namespace kq {
namespace {

std::optional<Uuid> shownId(const ViewModel& viewModel) {
    if (viewModel.isPlaceholder()) return std::nullopt;
    return viewModel.configuration()->id();
}

QString stepText(const QString& action, const std::string& name) {
    return action + QLatin1Char(' ') + quotedName(QString::fromStdString(name));
}

} // namespace

// One change of the list. While its configuration is out of the list, the step holds it whole.
class LibraryEditor::Step : public OrderedUndoCommand {
public:
    enum class Kind { added, deleted };

    Step(LibraryEditor& editor, Kind kind, const Uuid& id, const QString& text)
        : editor_(editor), kind_(kind), id_(id) {
        setText(text);
    }

    // For a deletion: what was taken out, and what was selected before.
    void holdTaken(ConfigurationLibrary::Entry&& taken, std::unique_ptr<QUndoStack> history,
                   std::optional<Uuid> selectedBefore) {
        taken_ = std::move(taken);
        history_ = std::move(history);
        selectedBefore_ = selectedBefore;
    }

    void undo() override {
        if (kind_ == Kind::added) takeOut(false);
        else putBack(true);
    }

    void redo() override {
        // The change was made before the step was pushed.
        if (std::exchange(alreadyApplied_, false)) return;
        if (kind_ == Kind::added) putBack(false);
        else takeOut(true);
    }

private:
    // Deletes the configuration and keeps it. A deletion clears the selection whatever is selected;
    // taking out an added configuration clears it only when that one is shown.
    void takeOut(bool clearSelection) {
        if (!editor_.model_.library().indexOf(id_)) return;
        selectedBefore_ = shownId(editor_.viewModel_);
        if (clearSelection || selectedBefore_ == id_) editor_.viewModel_.setConfiguration(Configuration::placeholder());
        try {
            auto taken = editor_.model_.take(id_);
            if (!taken) return;
            taken_ = std::move(taken);
            // What it held unsaved is in what was taken.
            editor_.autosave_.forget(id_);
        } catch (const StoreError& error) {
            emit editor_.failed(tr("Delete Failed"), tr("The configuration could not be deleted.") + QLatin1Char('\n') +
                                                         QString::fromUtf8(error.what()));
            return;
        }
        history_ = editor_.undo_.takeStack(id_);
    }

    // Lists the kept configuration again at its place, with its history; after an undone
    // deletion, what was selected before it is selected again.
    void putBack(bool reselect) {
        if (!taken_) return;
        const bool decoded = taken_->configuration != nullptr;
        try {
            editor_.model_.restore(std::move(*taken_));
        } catch (const StoreError& error) {
            emit editor_.failed(tr("Restore Failed"), tr("The configuration could not be restored.") +
                                                          QLatin1Char('\n') + QString::fromUtf8(error.what()));
            return;
        }
        taken_.reset();
        // One too large to be saved went back as its last save, its edits in the document: a save
        // finds that out (and codes nothing when the two agree).
        if (decoded) editor_.autosave_.markDirty(id_);
        editor_.undo_.restoreStack(id_, std::move(history_));
        if (!reselect || !selectedBefore_ || !editor_.model_.library().indexOf(*selectedBefore_)) return;
        if (const auto loaded = editor_.model_.load(*selectedBefore_); loaded.configuration)
            editor_.viewModel_.setConfiguration(loaded.configuration);
    }

    LibraryEditor& editor_;
    Kind kind_;
    Uuid id_;
    std::optional<ConfigurationLibrary::Entry> taken_;
    std::unique_ptr<QUndoStack> history_;
    std::optional<Uuid> selectedBefore_;
    bool alreadyApplied_ = true;
};

LibraryEditor::LibraryEditor(ConfigurationListModel& model, ViewModel& viewModel, UndoBridge& undo, Autosave& autosave,
                             QObject* parent)
    : QObject(parent), model_(model), viewModel_(viewModel), undo_(undo), autosave_(autosave) {}

void LibraryEditor::add(std::shared_ptr<Configuration> configuration, const QString& action) {
    if (!configuration) return;
    model_.insert(configuration);
    // The id is read after the insert, which gives a configuration listed already a new one.
    undo_.pushLibraryStep(
        new Step(*this, Step::Kind::added, configuration->id(), stepText(action, configuration->name())));
}

void LibraryEditor::remove(const Uuid& id) {
    const std::optional<Uuid> selected = shownId(viewModel_);
    viewModel_.setConfiguration(Configuration::placeholder());
    auto taken = model_.take(id);
    if (!taken) return;
    autosave_.forget(id); // what it held unsaved is in what was taken
    auto* step = new Step(*this, Step::Kind::deleted, id, stepText(tr("Delete"), taken->name));
    step->holdTaken(std::move(*taken), undo_.takeStack(id), selected);
    undo_.pushLibraryStep(step);
}

} // namespace kq
