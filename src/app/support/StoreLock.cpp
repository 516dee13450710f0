/*
 * Puts a QLockFile beside the store and turns its failures into exceptions. Constructing a
 * StoreLock only prepares the lock; acquire() takes it, and destroying the object lets it go.
 */
#include "app/support/StoreLock.h"

#include <QFile>

#include "store/ConfigurationStore.h"

namespace kq {
namespace {

QString toQString(const std::filesystem::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

} // namespace

std::filesystem::path StoreLock::lockPathFor(const std::filesystem::path& storePath) {
    std::filesystem::path lock = storePath;
    // Appends to the file name itself, where /= would name an entry below the store's path.
    lock += ".lock";
    return lock;
}

StoreLock::StoreLock(const std::filesystem::path& storePath) : path_(lockPathFor(storePath)), lock_(toQString(path_)) {
    // Held for the whole run: only a lock whose process is gone counts as stale, never an old one.
    lock_.setStaleLockTime(0);
}

StoreLock::~StoreLock() = default;

void StoreLock::acquire() {
    if (lock_.isLocked()) return;
    // Waits 0 ms, so a held lock is reported at once.
    if (lock_.tryLock(0)) return;
    switch (lock_.error()) {
    case QLockFile::LockFailedError: {
        qint64 pid = 0;
        QString host;
        QString application;
        std::string owner;
        // The owner is named only if the lock file can be read, as in " (process 412, name)";
        // otherwise the message does without it.
        if (lock_.getLockInfo(&pid, &host, &application))
            owner = " (process " + std::to_string(pid) + (application.isEmpty() ? "" : ", " + application.toStdString()) + ")";
        throw StoreInUse("Keyquilt is already running" + owner + " and keeps the configurations at \"" +
                         path_.parent_path().string() + "\".");
    }
    case QLockFile::PermissionError:
        throw StoreError(StoreError::Kind::cannotOpen,
                         "The lock file \"" + path_.string() + "\" could not be made: permission denied.");
    default:
        throw StoreError(StoreError::Kind::cannotOpen, "The lock file \"" + path_.string() + "\" could not be made.");
    }
}

} // namespace kq
