/*
 * Builds message boxes in two steps: makeAlert configures a box without showing it, then the
 * caller adapts or opens it. Messages raised by a view run through Alert::open and
 * openResultAlert, which shows the box at once and leaves Qt to delete it on closing. The boxes
 * for a refused store, a full disk and a second instance are returned unshown, with no parent and
 * no delete-on-close, so whoever receives one must run it and free it. Those builders replace the
 * bold text makeAlert took from the title, and the first two also swap its OK button for their
 * own.
 */
#include "app/support/Alert.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

#include "app/support/AppResources.h"
#include "app/support/DisplayText.h"
#include "store/ConfigurationStore.h"

namespace kq {
namespace {

constexpr int kReasonLength = 300;
// A path in a reason too long for the alert keeps this many characters, its start and its end.
constexpr int kShortPathLength = 60;

// The store's reason whole, however long the paths in it: where it runs past kReasonLength, each
// path in quotes is shortened in its middle, so that what is wrong and what was done are all read.
// (The store's whole path is shown on a line of its own then.)
QString wholeReason(const QString& line) {
    // The limit decides whether to shorten, and does not cap the result: a long line without a
    // quoted path comes back at full length.
    if (line.size() <= kReasonLength) return line;
    // The capture is the text between two quotes that holds at least one forward slash, so a
    // quoted plain word is left alone.
    static const QRegularExpression quotedPath(QStringLiteral("\"([^\"\n]*/[^\"\n]*)\""));
    QString shortened;
    qsizetype from = 0;
    for (auto it = quotedPath.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString path = match.captured(1);
        // Copies the text since the last path, including the opening quote. The closing quote
        // follows with the next piece, because `from` stops just before it.
        shortened += line.mid(from, match.capturedStart(1) - from);
        // A path of 100 characters becomes its first 29, an ellipsis and its last 30, which is 60
        // in all; one of exactly 60 stays whole.
        if (path.size() <= kShortPathLength) shortened += path;
        else shortened += path.left(kShortPathLength / 2 - 1) + QChar(0x2026) + path.right(kShortPathLength / 2);
        from = match.capturedEnd(1);
    }
    return shortened + line.mid(from);
}

QMessageBox* makeAlert(QWidget* parent, const QString& title, const QString& message, const QString& details,
                       bool failure = false) {
    auto* alert = new QMessageBox(parent);
    alert->setWindowTitle(title);
    // Without this Qt guesses the format, and text that looks like HTML would be rendered as
    // markup. The informative text has a label of its own, which needs the same setting.
    alert->setTextFormat(Qt::PlainText);
    alert->setText(title);
    // Qt creates the informative label during this call, so looking it up by name has to come
    // afterwards.
    alert->setInformativeText(message);
    // The message is shown as it is, whatever it holds.
    if (auto* informative = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    if (!details.isEmpty()) alert->setDetailedText(details);
    // The selectors are the object names Qt gives its own labels inside a message box.
    alert->setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { font-weight: bold; }"
                                        "QLabel#qt_msgbox_informativelabel { min-width: 300px; }"));
    if (failure) alert->setIcon(QMessageBox::Warning);
    else alert->setIconPixmap(applicationIcon().pixmap(64, 64));
    alert->setStandardButtons(QMessageBox::Ok);
    alert->setDefaultButton(QMessageBox::Ok);
    return alert;
}

} // namespace

// Returns as soon as the box is open, without waiting for an answer. The pointer dangles once the
// user closes the box, so a caller that keeps it needs a QPointer.
QMessageBox* openResultAlert(QWidget* parent, const QString& title, const QString& message, const QString& details,
                             bool failure) {
    QMessageBox* alert = makeAlert(parent, title, message, details, failure);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->open();
    return alert;
}

Alert::Alert(QString title, QString objectName) : title_(std::move(title)), objectName_(std::move(objectName)) {}

QMessageBox* Alert::show(QWidget* parent, const QString& message, const QString& details) {
    return open(parent, title_, message, details, false);
}

QMessageBox* Alert::open(QWidget* parent, const QString& title, const QString& message, const QString& details,
                         bool failure) {
    message_ = message;
    // The QPointer is null once an earlier box has been deleted. One still open is closed here,
    // and its deferred deletion cannot clear the new pointer assigned next.
    if (box_) box_->close();
    // The box is modal to the whole top-level window, even when the view passed in is a small
    // child of it.
    box_ = openResultAlert(parent ? parent->window() : nullptr, title, message, details, failure);
    box_->setObjectName(objectName_);
    return box_;
}

QMessageBox* Alert::showTitled(QWidget* parent, const QString& title, const QString& message) {
    return open(parent, title, message, {}, false);
}

QMessageBox* Alert::showFailure(QWidget* parent, const QString& title, const QString& message, const QString& details) {
    return open(parent, title, message, details, true);
}

// The exception's text is decoded as UTF-8 and joined to `what`, then the overload taking a plain
// message does the rest.
QMessageBox* Alert::showFailure(QWidget* parent, const QString& title, const QString& what,
                                const std::exception& error) {
    return showFailure(parent, title, what + QLatin1Char('\n') + QString::fromUtf8(error.what()));
}

QMessageBox* Alert::show(QWidget* parent, const QString& what, const std::exception& error) {
    return show(parent, what + QLatin1Char('\n') + QString::fromUtf8(error.what()));
}

QString fileMessage(const QString& what, const QString& path, const QString& reason) {
    QStringList lines;
    // Skipping empty parts before joining avoids blank lines: with no reason given, the result is
    // two lines and no trailing break.
    for (const QString& line : {what, QDir::toNativeSeparators(path), reason})
        if (!line.isEmpty()) lines << line;
    return lines.join(QLatin1Char('\n'));
}

QMessageBox* makeStoreErrorAlert(const QString& storePath, const StoreError& error,
                                 const StoreRefusalChoices& choices) {
    // The store's message says what is wrong on its first line; anything after it, and what
    // SQLite listed, are details.
    const QString whole = QString::fromUtf8(error.what()).trimmed();
    // A message of one line gives -1 here, which makes the whole of it the reason and leaves the
    // details to SQLite's text, if there is any.
    const qsizetype lineEnd = whole.indexOf(QLatin1Char('\n'));
    QString reason = wholeReason(lineEnd < 0 ? whole : whole.left(lineEnd));
    QString details = lineEnd < 0 ? QString() : whole.mid(lineEnd + 1).trimmed();
    const QString fromSQLite = QString::fromUtf8(error.details()).trimmed();
    if (!fromSQLite.isEmpty()) details = details.isEmpty() ? fromSQLite : details + QLatin1Char('\n') + fromSQLite;
    // This check must follow the shortening: a quoted store path of 80 characters in an overlong
    // reason has lost its middle by now, so it is added in full. A path that survived intact is
    // not repeated.
    if (!reason.contains(storePath)) reason += QLatin1Char('\n') + storePath;
    if (choices.copyable > 0)
        reason +=
            QStringLiteral("\n\n") +
            QObject::tr("\u201CCopy to New Store\u201D keeps this file unchanged under a new name beside it and "
                        "copies %1 into a new store, each one that can be read. \u201CStart Empty\u201D keeps the "
                        "file the same way and starts with no configurations.")
                .arg(choices.copyable == 1 ? QObject::tr("the one configuration it still lists")
                                           : QObject::tr("the %1 configurations it still lists").arg(choices.copyable));
    else if (choices.setAside)
        reason += QStringLiteral("\n\n") +
                  QObject::tr("\u201CStart Empty\u201D keeps this file unchanged under a new name beside it and starts "
                              "with no configurations: none can be read from it.");

    QMessageBox* alert = makeAlert(nullptr, QStringLiteral("Keyquilt"), reason, details);
    alert->setObjectName(QStringLiteral("storeErrorAlert"));
    alert->setText(QObject::tr("Keyquilt cannot open its configurations."));
    // Removes the OK button and with it the default makeAlert chose. The button for the details is
    // not a standard one, so it stays.
    alert->setStandardButtons(QMessageBox::NoButton);
    const auto addButton = [alert](const QString& text, QMessageBox::ButtonRole role, const char* name) {
        QPushButton* button = alert->addButton(text, role);
        button->setObjectName(QString::fromLatin1(name));
        return button;
    };
    QPushButton* copy = choices.copyable > 0
                            ? addButton(QObject::tr("Copy to New Store"), QMessageBox::AcceptRole, "copyToNewStore")
                            : nullptr;
    if (choices.setAside) addButton(QObject::tr("Start Empty"), QMessageBox::ActionRole, "startEmpty");
    QPushButton* quit = addButton(QObject::tr("Quit"), QMessageBox::RejectRole, "quit");
    // Escape and the window's close box count as Quit, so dismissing the alert starts neither a
    // copy nor an empty store.
    alert->setEscapeButton(quit);
    // Return copies when there is something to copy and otherwise quits. Starting empty has to be
    // picked deliberately.
    alert->setDefaultButton(copy ? copy : quit);
    return alert;
}

namespace {

// Megabytes: what is needed rounded up, as a user frees room by the megabyte; what is free rounded
// down, so that a full disk never reads as having room.
QString roomText(std::uintmax_t bytes) {
    // Adding one less than a megabyte before dividing rounds up: 5'000'001 bytes read as 6 MB, and
    // exactly 5'000'000 as 5 MB. Zero is raised to 1 MB on the next line.
    const std::uintmax_t megabytes = (bytes + 999'999) / 1'000'000;
    return QObject::tr("%1 MB").arg(qulonglong(std::max<std::uintmax_t>(megabytes, 1)));
}
QString freeText(std::uintmax_t bytes) {
    // Rounding down would turn 999'999 bytes into "0 MB", so amounts below one megabyte get words
    // instead; 4'999'999 bytes read as 4 MB.
    if (bytes < 1'000'000) return QObject::tr("less than 1 MB");
    return QObject::tr("%1 MB").arg(qulonglong(bytes / 1'000'000));
}

} // namespace

QMessageBox* makeDiskFullAlert(const QString& place, const QString& what, std::uintmax_t needed,
                               std::optional<std::uintmax_t> available) {
    return makeDiskFullAlert(what, {RoomWanted{place, needed, available}});
}

QMessageBox* makeDiskFullAlert(const QString& what, const std::vector<RoomWanted>& places) {
    QString message = what;
    if (places.size() == 1) {
        const RoomWanted& only = places.front();
        message += QLatin1Char('\n') + only.place + QStringLiteral("\n\n");
        // An unknown amount drops the second half of the sentence, while a known zero still reads
        // as less than 1 MB free.
        message += only.available
                       ? QObject::tr("It needs about %1 of free space on that disk; %2 is free.")
                             .arg(roomText(only.needed), freeText(*only.available))
                       : QObject::tr("It needs about %1 of free space on that disk.").arg(roomText(only.needed));
        message +=
            QLatin1Char(' ') +
            QObject::tr("Nothing was set aside or changed. Make room on the disk, then choose \u201CTry Again\u201D.");
    } else {
        // The values go into one arg() call, which substitutes them in a single pass, so a place
        // whose name contains "%2" is not mistaken for a marker.
        for (const RoomWanted& room : places)
            message += QLatin1Char('\n') + (room.available
                                                ? QObject::tr("%1: it needs about %2 of free space there; %3 is free.")
                                                      .arg(room.place, roomText(room.needed), freeText(*room.available))
                                                : QObject::tr("%1: it needs about %2 of free space there.")
                                                      .arg(room.place, roomText(room.needed)));
        message += QStringLiteral("\n\n") +
                   QObject::tr("Nothing was set aside or changed. Make room in one of these places, then choose "
                               "\u201CTry Again\u201D.");
    }
    QMessageBox* alert = makeAlert(nullptr, QStringLiteral("Keyquilt"), message, {}, true);
    alert->setObjectName(QStringLiteral("storeDiskFullAlert"));
    alert->setText(QObject::tr("The disk is full."));
    // The OK button goes first, so that the two buttons added below are the full set and the
    // default can be set anew.
    alert->setStandardButtons(QMessageBox::NoButton);
    QPushButton* again = alert->addButton(QObject::tr("Try Again"), QMessageBox::AcceptRole);
    again->setObjectName(QStringLiteral("tryAgain"));
    QPushButton* quit = alert->addButton(QObject::tr("Quit"), QMessageBox::RejectRole);
    quit->setObjectName(QStringLiteral("quit"));
    alert->setEscapeButton(quit);
    alert->setDefaultButton(again);
    return alert;
}

QMessageBox* makeAlreadyRunningAlert(const QString& storePath, std::optional<long long> owner) {
    const QString who =
        owner ? QObject::tr("Another Keyquilt (process %1)").arg(*owner) : QObject::tr("Another Keyquilt");
    // The OK button from makeAlert is kept, as there is nothing to choose; being the sole button,
    // it also answers Escape.
    QMessageBox* alert = makeAlert(nullptr, QStringLiteral("Keyquilt"),
                                   QObject::tr("%1 is using the configurations at\n%2\nSwitch to its window; "
                                               "this one closes without changing them.")
                                       .arg(who, storePath),
                                   {});
    alert->setObjectName(QStringLiteral("alreadyRunningAlert"));
    alert->setText(QObject::tr("Keyquilt is already running."));
    return alert;
}

} // namespace kq
