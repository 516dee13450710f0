#pragma once

// Opening the store at start, as the user meets it: the store's lock is taken and the store is
// opened; when the store refuses, an alert says why and offers a way on besides quitting: keep the
// refused file under a new name beside it and start with an empty store, or start with a new store
// that holds a copy of every configuration that can still be read from it.

#include <QString>

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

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

class StoreError;

// What opening the store does before it may need a window: the lock, what a session that ended
// mid-way left, and the store itself, made at a first start (which syncs to the disk several
// times). Begun on a thread of its own as the process starts, it runs while Qt starts and the
// window is made; openStoreAtStart takes its outcome and goes on from there, alerts included, as it
// would have alone.
class StoreOpeningAhead {
public:
    explicit StoreOpeningAhead(std::filesystem::path storePath);
    ~StoreOpeningAhead();
    StoreOpeningAhead(const StoreOpeningAhead&) = delete;
    StoreOpeningAhead& operator=(const StoreOpeningAhead&) = delete;

    const std::filesystem::path& storePath() const { return storePath_; }

    struct Outcome {
        Outcome();
        ~Outcome();
        Outcome(Outcome&&) noexcept;
        Outcome& operator=(Outcome&&) noexcept;

        std::unique_ptr<StoreLock> lock;
        std::exception_ptr lockRefused; // StoreInUse or StoreError; no store was opened then
        std::unique_ptr<ConfigurationStore> store;
        std::unique_ptr<StoreError> storeRefused;
    };
    // Waits for the thread. Once only.
    Outcome take();

private:
    std::filesystem::path storePath_;
    Outcome outcome_;
    std::exception_ptr failure_; // anything else, thrown again by take()
    std::thread thread_;
};

// Takes the lock and opens the store at `storePath`, making its folder when missing; with `ahead`
// (begun for the same path), from where it got. A refusal is shown in an alert (run modally) whose
// buttons say what to do; a full disk is shown as such, with "Try Again". Returns nothing when
// Keyquilt is to stop: another Keyquilt keeps the store, the lock cannot be taken, or the user
// quit; the reason was shown then.
std::optional<StartedStore> openStoreAtStart(const std::filesystem::path& storePath,
                                             StoreOpeningAhead* ahead = nullptr);

// Shows the report of a refused store over `window`, when there is one; once it is closed, the
// store no longer keeps it to tell.
QMessageBox* showStartReport(QWidget* window, const StartedStore& started);

} // namespace kq
