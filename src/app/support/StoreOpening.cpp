#include "app/support/StoreOpening.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QStringList>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/support/Alert.h"
#include "app/support/DisplayText.h"
#include "store/ConfigurationStore.h"
#include "store/StoreLock.h"
#include "store/StoreRecovery.h"

namespace kq {
namespace {

// How many names of configurations that could not be copied the report shows; the details
// list them all.
constexpr int kLostNamesShown = 8;
constexpr int kLostNameLength = 60;

QString pathText(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

QString quotedLostName(const std::string& name) {
    if (name.empty()) return QObject::tr("(unnamed)");
    return QStringLiteral("\u201C%1\u201D").arg(displayLine(QString::fromStdString(name), kLostNameLength));
}

// Room for a new, empty store: its schema, the mark of an open session and the first saves.
constexpr std::uintmax_t kRoomToStartEmpty = 4'000'000;
// Less free room than this, and SQLite may have failed for want of room where the system did not
// say so: it takes a whole log page and the log's index to read a store.
constexpr std::uintmax_t kRoomToSpare = 1'000'000;

// Whether `error` calls the store damaged while its disk has no room to spare: then it may be the
// full disk that SQLite met, and the store is not called damaged.
bool lacksRoomToSpare(const StoreError& error, const std::filesystem::path& folder) {
    if (error.kind() != StoreError::Kind::corrupt && error.kind() != StoreError::Kind::notADatabase) return false;
    const std::optional<std::uintmax_t> free = freeRoom(folder);
    return free && *free < kRoomToSpare;
}

// Writes what `alert` says to standard error, as it says it; returns it.
QMessageBox* toldOnStandardError(QMessageBox* alert) {
    std::cerr << alert->text().toStdString() << '\n' << alert->informativeText().toStdString() << std::endl;
    return alert;
}

void runAlert(QMessageBox* made) {
    const std::unique_ptr<QMessageBox> alert(made);
    alert->exec();
}

// The refusal of a store that holds rows whose stored id is no identifier, if it does.
std::optional<StoreError> rowsWithDamagedIds(const ConfigurationStore& store) {
    std::vector<StoredRowProblem> problems;
    store.list(&problems);
    if (problems.empty()) return std::nullopt;
    std::string names;
    for (std::size_t i = 0; i < problems.size() && i < 3; ++i)
        names += (i > 0 ? ", \u201C" : "\u201C") + problems[i].name + "\u201D";
    if (problems.size() > 3) names += " and " + std::to_string(problems.size() - 3) + " more";
    return StoreError(StoreError::Kind::corrupt,
                      "The configuration store \"" + store.path().string() + "\" is damaged: " +
                          (problems.size() == 1 ? std::string("the identifier of ") + names + " is"
                                                : std::string("the identifiers of ") + names + " are") +
                          " not valid. It was left unchanged.");
}

// Runs the alert; the name of the button that ended it, empty when none did.
QString chosenButton(QMessageBox* made) {
    const std::unique_ptr<QMessageBox> alert(made);
    alert->exec();
    const QAbstractButton* chosen = alert->clickedButton();
    return chosen ? chosen->objectName() : QString();
}

// The report of a refused store that was set aside, with a copy of its configurations or not.
void describeSetAside(StartedStore& started, const std::filesystem::path& setAside,
                      const RecoveredConfigurations* recovered) {
    QStringList paragraphs;
    if (!recovered) {
        paragraphs << QObject::tr("Keyquilt starts with no configurations.");
    } else {
        const std::size_t copied = recovered->copied.size();
        const qsizetype named = qsizetype(recovered->lost.size());
        const qsizetype nameless = qsizetype(recovered->unreadable.size());
        const qsizetype older = qsizetype(recovered->older.size());
        // A copy of an older save is never called complete.
        if (named + nameless == 0 && older > 0)
            paragraphs << (copied == 1 ? QObject::tr("The configuration was copied into a new store.")
                                       : QObject::tr("%1 configurations were copied into a new store.").arg(copied));
        else if (named + nameless == 0)
            paragraphs << (copied == 1
                               ? QObject::tr("The configuration was copied into a new store.")
                               : QObject::tr("All %1 configurations were copied into a new store.").arg(copied));
        else
            paragraphs << QObject::tr("%1 of %2 configurations were copied into a new store.")
                              .arg(copied)
                              .arg(copied + std::size_t(named + nameless));
        QStringList names;
        QStringList reasons;
        for (const StoredRowProblem& lost : recovered->lost) {
            if (names.size() < kLostNamesShown) names << quotedLostName(lost.name);
            reasons << QStringLiteral("%1: %2").arg(quotedLostName(lost.name), QString::fromStdString(lost.message));
        }
        // A row too damaged to give its name is counted, and named in the details by its id.
        for (const StoredRowProblem& lost : recovered->unreadable)
            reasons << QObject::tr("(name lost, id %1): %2")
                           .arg(lost.id.empty() ? QObject::tr("unknown") : QString::fromStdString(lost.id),
                                QString::fromStdString(lost.message));
        if (named > names.size()) names << QObject::tr("and %1 more").arg(named - names.size());
        QString sentence;
        if (named > 0)
            sentence = (named == 1 ? QObject::tr("This one could not be read: %1.")
                                   : QObject::tr("These could not be read: %1."))
                           .arg(names.join(QStringLiteral(", ")));
        if (nameless > 0) {
            if (!sentence.isEmpty()) sentence += QLatin1Char(' ');
            sentence +=
                named > 0
                    ? (nameless == 1 ? QObject::tr("One more could not be read, not even its name.")
                                     : QObject::tr("%1 more could not be read, not even their names.").arg(nameless))
                    : (nameless == 1 ? QObject::tr("One could not be read, not even its name.")
                                     : QObject::tr("%1 could not be read, not even their names.").arg(nameless));
        }
        if (!sentence.isEmpty()) paragraphs << sentence;
        if (older > 0) {
            QStringList olderNames;
            for (const std::string& name : recovered->older)
                if (olderNames.size() < kLostNamesShown) olderNames << quotedLostName(name);
            if (older > olderNames.size()) olderNames << QObject::tr("and %1 more").arg(older - olderNames.size());
            paragraphs << (older == 1
                               ? QObject::tr(
                                     "%1 was copied as an earlier save left it: its latest save could not be read.")
                                     .arg(olderNames.front())
                               : QObject::tr("These were copied as an earlier save left them, as their latest saves "
                                             "could not be read: %1.")
                                     .arg(olderNames.join(QStringLiteral(", "))));
        }
        started.reportDetails = reasons.join(QLatin1Char('\n'));
    }
    paragraphs << QObject::tr("The old store is kept unchanged as\n%1").arg(pathText(setAside));
    started.report = paragraphs.join(QStringLiteral("\n\n"));
    std::cerr << started.report.toStdString() << '\n';
    if (!started.reportDetails.isEmpty()) std::cerr << started.reportDetails.toStdString() << '\n';
}

} // namespace

StartedStore::StartedStore() = default;
StartedStore::~StartedStore() = default;
StartedStore::StartedStore(StartedStore&&) noexcept = default;
StartedStore& StartedStore::operator=(StartedStore&&) noexcept = default;

namespace {

// Opens the store and checks its rows' ids; the refusal when it does not open.
std::unique_ptr<StoreError> tryOpening(const std::filesystem::path& storePath,
                                       std::unique_ptr<ConfigurationStore>& store) {
    try {
        store = std::make_unique<ConfigurationStore>(storePath);
        // A row whose id is damaged cannot be opened or saved: it is damage like any other,
        // and a copy gives it a fresh id.
        if (std::optional<StoreError> damagedIds = rowsWithDamagedIds(*store)) {
            store.reset();
            return std::make_unique<StoreError>(std::move(*damagedIds));
        }
    } catch (const StoreError& error) {
        store.reset();
        return std::make_unique<StoreError>(error);
    }
    return nullptr;
}

// The part of opening that needs no window, on whichever thread.
StoreOpeningAhead::Outcome openWithoutWindow(const std::filesystem::path& storePath) {
    StoreOpeningAhead::Outcome outcome;
    std::error_code ignored; // a folder that cannot be made shows up as a store that cannot open
    std::filesystem::create_directories(storePath.parent_path(), ignored);
    // Before the store is opened at all: a second Keyquilt leaves it alone.
    outcome.lock = std::make_unique<StoreLock>(storePath);
    try {
        outcome.lock->acquire();
    } catch (const StoreInUse&) {
        outcome.lockRefused = std::current_exception();
        return outcome;
    } catch (const StoreError&) {
        outcome.lockRefused = std::current_exception();
        return outcome;
    }

    // What a session that ended mid-way left: snapshots, and a replacement of the store.
    removeLeftSnapshots(storePath);
    try {
        finishInterruptedReplacement(storePath);
    } catch (const StoreError& error) {
        std::cerr << error.what() << std::endl; // the store itself says the rest
    }
    outcome.storeRefused = tryOpening(storePath, outcome.store);
    return outcome;
}

} // namespace

StoreOpeningAhead::Outcome::Outcome() = default;
StoreOpeningAhead::Outcome::~Outcome() = default;
StoreOpeningAhead::Outcome::Outcome(Outcome&&) noexcept = default;
StoreOpeningAhead::Outcome& StoreOpeningAhead::Outcome::operator=(Outcome&&) noexcept = default;

StoreOpeningAhead::StoreOpeningAhead(std::filesystem::path storePath) : storePath_(std::move(storePath)) {
    thread_ = std::thread([this] {
        try {
            outcome_ = openWithoutWindow(storePath_);
        } catch (...) {
            failure_ = std::current_exception();
        }
    });
}

StoreOpeningAhead::~StoreOpeningAhead() {
    if (thread_.joinable()) thread_.join();
}

StoreOpeningAhead::Outcome StoreOpeningAhead::take() {
    if (thread_.joinable()) thread_.join();
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    return std::move(outcome_);
}

std::optional<StartedStore> openStoreAtStart(const std::filesystem::path& storePath, StoreOpeningAhead* ahead) {
    const QString shown = pathText(storePath);
    StoreOpeningAhead::Outcome first =
        ahead && ahead->storePath() == storePath ? ahead->take() : openWithoutWindow(storePath);

    StartedStore started;
    started.storePath = storePath;
    if (first.lockRefused) {
        try {
            std::rethrow_exception(first.lockRefused);
        } catch (const StoreInUse& error) {
            std::cerr << error.what() << std::endl;
            runAlert(makeAlreadyRunningAlert(shown, error.owner()));
        } catch (const StoreError& error) {
            runAlert(toldOnStandardError(makeStoreErrorAlert(shown, error)));
        }
        return std::nullopt;
    }
    started.lock = std::move(first.lock);

    const std::filesystem::path folder =
        storePath.has_parent_path() ? storePath.parent_path() : std::filesystem::path(".");
    // The alert of a full disk, naming each place where room would do (the store, or another folder)
    // with what it needs there; standard error says what the alert says.
    const auto startsAgain = [&](const QString& what, const std::vector<StoreError::Room>& rooms) {
        std::vector<RoomWanted> places;
        for (const StoreError::Room& room : rooms)
            places.push_back(
                {room.folder == folder ? shown : pathText(room.folder), room.needed, freeRoom(room.folder)});
        return chosenButton(toldOnStandardError(makeDiskFullAlert(what, places))) == QLatin1String("tryAgain");
    };
    const QString cannotOpen = QObject::tr("Keyquilt cannot open its configurations: the disk is full.");
    std::unique_ptr<DamagedStoreReader> reader;
    // The first try is the one made ahead.
    started.store = std::move(first.store);
    std::unique_ptr<StoreError> refused = std::move(first.storeRefused);
    for (bool tried = true; !started.store; tried = false) {
        if (!tried) refused = tryOpening(storePath, started.store);
        if (refused) {
            const StoreError& error = *refused;
            // A full disk is no damage: nothing is offered but to try again once there is room. Nor
            // is a store that only fails for want of room where the system did not say so.
            if (error.kind() == StoreError::Kind::diskFull || lacksRoomToSpare(error, folder)) {
                const std::vector<StoreError::Room> rooms =
                    error.rooms().empty() ? std::vector{StoreError::Room{folder, roomToStart(storePath)}}
                                          : error.rooms();
                if (!startsAgain(cannotOpen, rooms)) return std::nullopt;
                continue;
            }
            StoreRefusalChoices choices;
            // A sound store that cannot be written is not set aside: it is told as what it is.
            choices.setAside = error.kind() != StoreError::Kind::readOnly && canSetAside(storePath);
            if (choices.setAside) {
                QApplication::setOverrideCursor(Qt::WaitCursor);
                reader = std::make_unique<DamagedStoreReader>(storePath);
                QApplication::restoreOverrideCursor();
                if (!reader->outOfRoomIn().empty()) {
                    if (!startsAgain(QObject::tr("The configuration store could not be copied to be read: there is no "
                                                 "room for its copy in"),
                                     reader->outOfRoomIn()))
                        return std::nullopt;
                    continue;
                }
                choices.copyable = reader->listed();
            }
            // Anything but a choice of a way on (Quit, Escape, the alert closed) quits.
            const QString choice = chosenButton(toldOnStandardError(makeStoreErrorAlert(shown, error, choices)));
            if (choice != QLatin1String("copyToNewStore") && choice != QLatin1String("startEmpty")) return std::nullopt;
            if (choice != QLatin1String("copyToNewStore")) reader.reset();
            const StoreError::Room room{folder, reader ? reader->roomToCopy() : kRoomToStartEmpty};
            const QString doesNotFit = QObject::tr("The new store does not fit on the disk of the configurations:");
            for (bool checked = false;;) {
                // The room it takes is asked for before anything is written.
                if (const auto free = freeRoom(folder); !checked && free && *free < room.needed) {
                    if (!startsAgain(doesNotFit, {room})) return std::nullopt;
                    continue;
                }
                checked = true;
                try {
                    QApplication::setOverrideCursor(Qt::WaitCursor);
                    replaceStore(storePath, reader.get());
                    QApplication::restoreOverrideCursor();
                    break;
                } catch (const StoreError& failure) {
                    QApplication::restoreOverrideCursor();
                    if (failure.kind() == StoreError::Kind::diskFull) {
                        if (!startsAgain(QObject::tr("The new store did not fit on the disk of the configurations:"),
                                         {room}))
                            return std::nullopt;
                        checked = false;
                        continue;
                    }
                    runAlert(toldOnStandardError(makeStoreErrorAlert(shown, failure)));
                    return std::nullopt;
                }
            }
            reader.reset();
        }
    }
    // A lock taken on a full disk names its session now that there is room.
    if (started.lock) started.lock->nameOwner();
    // What a replacement did, told until the user has seen it, this start or a later one.
    if (const std::optional<RecoveryOutcome> outcome = untoldRecovery(storePath))
        describeSetAside(started, outcome->setAside, outcome->copied ? &outcome->configurations : nullptr);
    return started;
}

QMessageBox* showStartReport(QWidget* window, const StartedStore& started) {
    if (started.report.isEmpty()) return nullptr;
    QMessageBox* alert = openResultAlert(window, QObject::tr("The Configuration Store Was Set Aside"), started.report,
                                         started.reportDetails);
    alert->setObjectName(QStringLiteral("storeSetAsideReport"));
    // Told until it has been seen: a session that ends before tells it again at the next start.
    QObject::connect(alert, &QMessageBox::finished, alert, [path = started.storePath] { markRecoveryTold(path); });
    return alert;
}

} // namespace kq
