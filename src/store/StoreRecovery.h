#pragma once

// A way on from a store that is refused at start: its files are set aside under another name
// beside it (never changed or deleted), a new store takes its place, and the configurations that
// can still be read are copied into the new store.
//
// The refused file is only ever read through a snapshot of it (StoreSnapshot.h), and every row
// read from it goes through the bounded configuration reader before it is copied.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/ConfigurationStore.h"
#include "store/StoreRecoveryPages.h"
#include "store/StoreSnapshot.h"

namespace kq {

// Whether this process may move files in the store's folder, so the store can be set aside.
bool canSetAside(const std::filesystem::path& store);

// Moves the store and its companions beside it under a name with the day,
// "configurations-set-aside-2025-01-31.sqlite" ("…-2.sqlite" and on when that is taken, by the store
// or by any of its companions), and returns the store's new path. Throws StoreError (cannotOpen),
// with everything back in its place, when a file cannot be moved.
std::filesystem::path setAsideStore(const std::filesystem::path& store, StoreClock::time_point now = StoreClock::now());

// What copying the configurations of a refused store did.
struct RecoveredConfigurations {
    std::vector<std::string> copied; // the names of the configurations copied
    // Of those, the ones copied as an older save left them: their newest save could not be read.
    std::vector<std::string> older;
    std::vector<StoredRowProblem> lost; // those that could not be, and why
    // Rows too damaged to give even their names, and why; `id` is the one the index of ids still
    // gives for the row, if any.
    std::vector<StoredRowProblem> unreadable;
};

// What replacing a refused store did; kept in the new store until the user has been told.
struct RecoveryOutcome {
    bool copied = false; // false: the new store started empty
    RecoveredConfigurations configurations;
    std::filesystem::path setAside; // where the refused store is kept
};

// The moments of a replacement, in order, for a caller that shows progress (and for tests that
// stop a replacement there).
enum class ReplacementStep {
    building,  // the new store exists under its temporary name, empty
    rowCopied, // one more configuration is in it
    built,     // it is whole, synced, with the outcome in it, under its name for a finished copy
    setAside,  // the refused store moved aside
    inPlace,   // the new store put in its place
};
using ReplacementWatch = std::function<void(ReplacementStep, std::size_t rowsCopied)>;

class DamagedStoreReader;

// Puts a new store in the place of the refused one at `store`, holding a copy of every
// configuration `reader` can read (none without a reader), with the refused store set aside beside
// it. Whole or not at all: the new store is built and synced under a temporary name, and only then
// is the refused one set aside and the new one renamed into its place; a kill at any moment leaves
// the refused store where it was or the new one complete (finishInterruptedReplacement settles it
// at the next start). Throws StoreError with nothing set aside and nothing left behind: diskFull
// when the new store does not fit, another kind when it cannot be made.
RecoveryOutcome replaceStore(const std::filesystem::path& store, DamagedStoreReader* reader,
                             StoreClock::time_point now = StoreClock::now(), const ReplacementWatch& watch = {});

// At start, before the store is opened: removes a new store left half built by a replacement
// that was stopped, and finishes one that was stopped after its new store was complete.
void finishInterruptedReplacement(const std::filesystem::path& store);

// The outcome of the replacement that made the store, until markRecoveryTold.
std::optional<RecoveryOutcome> untoldRecovery(const std::filesystem::path& store);
void markRecoveryTold(const std::filesystem::path& store);

// About how much free room a start on the store at `store` needs beside it: to open it, and to
// save the largest configuration it holds (found in its file, without SQLite).
std::uintmax_t roomToStart(const std::filesystem::path& store);

// The rows a refused store still lists, read from a snapshot of its files.
class DamagedStoreReader {
public:
    // Takes the snapshot and lists the rows. Throws nothing: a file that cannot be read at all
    // lists no row and says why in problem().
    explicit DamagedStoreReader(const std::filesystem::path& store);
    ~DamagedStoreReader();
    DamagedStoreReader(const DamagedStoreReader&) = delete;
    DamagedStoreReader& operator=(const DamagedStoreReader&) = delete;

    // How many configurations the file still lists (some of them may not read).
    std::size_t listed() const { return rows_.size(); }
    // How many of them were found page by page, where SQLite could not reach them.
    std::size_t foundPageByPage() const;
    // Why SQLite could not read the file, or why nothing can be read from it; empty when SQLite read
    // it.
    const std::string& problem() const { return problem_; }
    // Where the file could not be read for want of room on a disk (its snapshot's, or the one SQLite
    // writes to beside it as it reads it), and how much it needs there.
    const std::optional<StoreError::Room>& outOfRoom() const { return outOfRoom_; }
    // Every place the copy could have been read in, each with the room it needs there; outOfRoom()
    // is the first.
    const std::vector<StoreError::Room>& outOfRoomIn() const { return outOfRoomIn_; }

    // About how much free room copying what it lists into a new store needs on the new store's
    // disk at its peak: the new store, with the log holding the largest configuration until it is
    // folded into the file.
    std::uintmax_t roomToCopy() const;

    // Copies every listed configuration that reads and decodes within the limits of a stored row
    // into `target`, under its id (a fresh one where that is no UUID or is taken), name and time
    // of save. A write to `target` that fails (a full disk) ends the copy with its StoreError:
    // what did not fit is never counted as unreadable.
    RecoveredConfigurations copyInto(ConfigurationStore& target, const ReplacementWatch& watch = {});

private:
    struct Row {
        std::int64_t rowid = 0;
        bool readable = false; // id, name and time could be read
        std::string id;
        std::string name;
        std::int64_t savedAt = 0;
        std::uint64_t codingBytes = 0; // as far as it is known
        bool older = false;            // the log holds a newer save of it that is not read
        std::string problem;
        std::optional<StorePageWalk::Row> walked; // found page by page, past SQLite
        // For a coding kept in parts: where they go, and whether SQLite does not reach one.
        std::optional<std::string> places;
        bool partsMissing = false;
    };
    // A part's row as SQLite reaches it.
    struct PartRow {
        std::int64_t rowid = 0;
        std::int64_t savedAt = 0;
        std::uint64_t bytes = 0;
    };
    struct Source;

    bool open(const std::filesystem::path& store, bool withCompanions);
    // Reads the snapshot taken, with SQLite or, its header put right, again.
    bool readSnapshot();
    void listRows();
    // The parts' rows SQLite reaches, for a store that keeps codings in parts.
    void listParts();
    // Rows SQLite cannot reach, found page by page in the file at `store` (with its log over it when
    // `withLog`).
    void walkPages(const std::filesystem::path& store, bool opened, bool withLog);
    // Marks the rows read without the log whose newer save the log holds.
    void markOlderSaves(const std::filesystem::path& store);
    std::string readCoding(const Row& row, std::string& problem) const;
    // The same for a coding kept in parts, through SQLite (and page by page where it does not reach one).
    std::string readParts(const Row& row, std::string& problem) const;

    std::unique_ptr<StoreSnapshot> snapshot_;
    std::unique_ptr<Source> source_;
    std::unique_ptr<StorePageWalk> walk_;
    std::vector<Row> rows_;
    // By the serial of their configuration's row (its rowid), then number.
    std::map<std::int64_t, std::map<std::uint32_t, PartRow>> parts_;
    std::string problem_;
    std::optional<StoreError::Room> outOfRoom_;
    std::vector<StoreError::Room> outOfRoomIn_;
};

} // namespace kq
