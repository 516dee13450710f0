#pragma once

// Changes to the list of configurations as steps of undo: adding one (from the new-configuration
// sheet, a file or a sample) and deleting one. Shared by every window. A deleted configuration is
// kept by its step whole (its row and document, its decoded object and its own undo history), so
// undoing the deletion brings it back to its place as it was; undoing an addition takes the
// configuration out the same way, and redoing puts it back.

#include <QObject>
#include <QString>

#include <memory>

#include "model/Uuid.h"

namespace kq {

class Autosave;
class Configuration;
class ConfigurationListModel;
class UndoBridge;
class ViewModel;

class LibraryEditor : public QObject {
    Q_OBJECT
public:
    LibraryEditor(ConfigurationListModel& model, ViewModel& viewModel, UndoBridge& undo, Autosave& autosave,
                  QObject* parent = nullptr);

    // Stores a new configuration and lists it without selecting it; one step of undo named
    // `action` and the name (`action` is "Add", "Import" or "Add Sample"). Throws StoreError
    // (nothing changed then).
    void add(std::shared_ptr<Configuration> configuration, const QString& action);

    // Clears the selection (whichever configuration is selected), then deletes the configuration;
    // one step of undo, "Delete" and the name. Throws StoreError (the configuration stays listed).
    void remove(const Uuid& id);

    // The steps call these; each tells a failure through `failed`.
    class Step;

signals:
    // An undo or redo of one of these steps could not reach the store; nothing changed.
    void failed(const QString& title, const QString& message);

private:
    friend class Step;

    ConfigurationListModel& model_;
    ViewModel& viewModel_;
    UndoBridge& undo_;
    Autosave& autosave_;
};

} // namespace kq
