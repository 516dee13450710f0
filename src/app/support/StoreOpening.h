#pragma once

// Opening the store at start, as the user meets it: the store's lock is taken and the store is
// opened; when the store refuses, an alert says why and offers a way on besides quitting: keep the
// refused file under a new name beside it and start with an empty store, or start with a new store
// that holds a copy of every configuration that can still be read from it.

#include <QString>

#include <filesystem>
#include <memory>
#include <optional>

class QMessageBox;
class QWidget;

namespace kq {

class ConfigurationStore;
class StoreLock;

struct StartedStore {
    StartedStore();
    ~StartedStore();
    StartedStore(StartedStore&&) noexcept;
    StartedStore& operator=(StartedStore&&) noexcept;

    std::filesystem::path storePath;
    std::unique_ptr<StoreLock> lock;
    std::unique_ptr<ConfigurationStore> store;
    // What was done with a refused store, to tell once the window is up; empty when nothing was.
    QString report;
    QString reportDetails;
};

// Takes the lock and opens the store at `storePath`, making its folder when missing. A refusal
// is shown in an alert (run modally) whose buttons say what to do; a full disk is shown as such,
// with "Try Again". Returns nothing when Keyquilt is to stop: another Keyquilt keeps the store, the
// lock cannot be taken, or the user quit; the reason was shown then.
std::optional<StartedStore> openStoreAtStart(const std::filesystem::path& storePath);

// Shows the report of a refused store over `window`, when there is one; once it is closed, the
// store no longer keeps it to tell.
QMessageBox* showStartReport(QWidget* window, const StartedStore& started);

} // namespace kq
