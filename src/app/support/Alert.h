#pragma once

// The alerts of the window and its sheets. An Alert is the one alert a view shows at a time:
// showing a message closes the one before, and the last message is kept for the view to tell.

#include <QMessageBox>
#include <QPointer>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

namespace kq {

class StoreError;

// Opens a window-modal alert titled `title` that shows `message` verbatim, with one "OK" button;
// `details`, when given, sit behind "Show Details...". It shows the application's icon, or the
// warning icon for a `failure`. It deletes itself when closed.
QMessageBox* openResultAlert(QWidget* parent, const QString& title, const QString& message, const QString& details = {},
                             bool failure = false);

class Alert {
public:
    // `objectName` names the message box, so tests and accessibility can find it.
    Alert(QString title, QString objectName);

    // Shows `message` over `parent`'s window.
    QMessageBox* show(QWidget* parent, const QString& message, const QString& details = {});
    // Shows `what` with the reason of `error` on a second line.
    QMessageBox* show(QWidget* parent, const QString& what, const std::exception& error);
    // Shows `message` under another title than the usual one.
    QMessageBox* showTitled(QWidget* parent, const QString& title, const QString& message);
    // Shows what failed: the warning icon instead of the application's, under `title` (one that
    // says it failed, such as "Export Failed").
    QMessageBox* showFailure(QWidget* parent, const QString& title, const QString& message,
                             const QString& details = {});
    // The same for `what` with the reason of `error` on a second line.
    QMessageBox* showFailure(QWidget* parent, const QString& title, const QString& what, const std::exception& error);

    const QString& title() const { return title_; }
    // The alert while it is shown.
    QMessageBox* box() const { return box_; }
    // The last message shown.
    const QString& message() const { return message_; }

private:
    QMessageBox* open(QWidget* parent, const QString& title, const QString& message, const QString& details,
                      bool failure);

    QString title_;
    QString objectName_;
    QString message_;
    QPointer<QMessageBox> box_;
};

// A message about a file: what went wrong, the file's path on a line of its own, and why (each
// line left out when it is empty).
QString fileMessage(const QString& what, const QString& path, const QString& reason);

// What can be done about a store that refused at start, besides quitting.
struct StoreRefusalChoices {
    bool setAside = false;    // the store can be set aside under another name
    std::size_t copyable = 0; // how many configurations it still lists, to copy into a new store
};

// The alert when the store cannot be used at start: one line of reason and the store's path,
// with what SQLite said at length behind "Show Details...", and a button for each of `choices`
// besides "Quit" (named "copyToNewStore", "startEmpty" and "quit"). Not shown yet; the caller
// runs it.
QMessageBox* makeStoreErrorAlert(const QString& storePath, const StoreError& error,
                                 const StoreRefusalChoices& choices = {});

// The alert when a disk is full: what could not be done, `place` (the store, or the folder that has
// no room) on a line of its own, about how much room it needs and how much is free there (when
// known), and that nothing was changed; "Try Again" (the default, named "tryAgain") and "Quit"
// (named "quit", also Escape). Not shown yet; the caller runs it.
QMessageBox* makeDiskFullAlert(const QString& place, const QString& what, std::uintmax_t needed,
                               std::optional<std::uintmax_t> available);

// A place where room would do for what failed: what to call it, about how much free room it needs
// there, and how much is free there (when known).
struct RoomWanted {
    QString place;
    std::uintmax_t needed = 0;
    std::optional<std::uintmax_t> available;
};
// The same where room in any of several `places` would do: each is named on a line of its own with
// what it needs and what is free there, so the user can make room where they can.
QMessageBox* makeDiskFullAlert(const QString& what, const std::vector<RoomWanted>& places);

// The alert when another Keyquilt already keeps the store, naming its process when known. Not
// shown yet.
QMessageBox* makeAlreadyRunningAlert(const QString& storePath, std::optional<long long> owner = std::nullopt);

} // namespace kq
