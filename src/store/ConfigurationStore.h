#pragma once

// The persistent store of configurations: one SQLite database file, one row per configuration
// holding its identifier, name and the time of its last save, with its lossless coding kept in
// parts (CodingParts.h): the text of each key and of each combo list in a row of its own, and the
// rest of the text with the configuration's row. A save writes the parts that changed, the rest
// and the time, in one transaction; a coding read back is the rest with its parts put back, byte
// for byte. A store written before the coding was kept in parts is converted as it is opened for
// writing, in one transaction, and marks itself with a schema version older versions refuse.
//
// The store treats a coding as opaque UTF-8 text; turning a Configuration into a coding and back
// is the caller's business. The list of configurations is read without touching any coding.
//
// Durability: the database runs in WAL mode with synchronous=FULL, so a save that has returned
// survives the process being killed and the machine losing power; a crash in the middle of a save
// leaves the previous save in place. Each write is one transaction. A log left long by a save is
// folded into the file and cut back, so the store takes about the room of its codings.
//
// A write that does not fit (SQLITE_FULL, or an I/O error for which the system said ENOSPC or
// EDQUOT, in any of the store's files, at start too) is a StoreError of kind diskFull, never damage.
//
// A file that cannot be read, is not a SQLite database, fails the integrity check, belongs to
// another program or comes from a newer version of the schema is refused with a StoreError and
// left exactly as it was: those checks run on a read-only connection before anything is written.
// Two things beside the file are named for what they are: a leftover journal of a save that did
// not finish is rolled back as SQLite does (once a snapshot shows that this leaves a sound store),
// and a write-ahead log that does not belong to the store is named as such. StoreRecovery.h offers
// the way on from a refusal.
//
// Checking every page at every start would read every coding (hundreds of megabytes for a big
// library), so a start checks the header, the schema and the pages of the tables and their
// indexes, and runs SQLite's full check only when the store may have been damaged: when the last
// session did not close it (the store marks itself open while it is), when SQLite reported damage
// during the last session or its index missed a row that the table holds, and for a store that
// predates the mark.
//
// Not thread-safe: one store is used by one thread at a time (the library hands it between the
// window's thread and its writing thread, never to both at once).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/Uuid.h"
#include "store/CodingParts.h"
#include "store/SqliteConnection.h"
#include "store/StoreError.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kq {

class YieldingVfs;

// Whether SQLite's result `code` on `db` means that a write did not fit: SQLITE_FULL, or an I/O error
// (or a file that could not be made) for which the system said ENOSPC or EDQUOT, in any of the
// store's files.
bool sqliteFoundNoRoom(sqlite3* db, int code);

// The free room on the disk of `folder` for this process, nothing when it cannot be told.
std::optional<std::uintmax_t> freeRoom(const std::filesystem::path& folder);

// About how much free room a save that writes `bytes` of a coding needs at its peak, where it
// replaces `replaced` bytes: the log holds what it writes until it is folded into the file, which
// grows by what the old texts and the free pages do not make room for.
std::uintmax_t roomToSave(std::uintmax_t bytes, std::uintmax_t replaced = 0);

using StoreClock = std::chrono::system_clock;

// One row of the list: everything but the coding.
struct StoredConfigurationSummary {
    Uuid id;
    std::string name;
    StoreClock::time_point savedAt; // millisecond precision

    friend bool operator==(const StoredConfigurationSummary&, const StoredConfigurationSummary&) = default;
};

// One whole row, as handed to a visitor of every row.
struct StoredRow {
    Uuid id;
    std::string name;
    StoreClock::time_point savedAt;
    std::string coding;
};

// What a save of one configuration writes: its rest and the places of its parts, whole, and the
// texts of the parts that changed; every part new to the places is among them. The parts not
// written keep their rows, and the rows of parts no longer placed go.
struct CodingChange {
    struct Part {
        std::uint32_t number = 0;
        std::string text;
    };
    std::string rest;
    std::vector<PartPlace> places;
    std::vector<Part> parts;

    // The bytes it writes of the coding.
    std::size_t bytes() const;
    // The coding `split` cut from `coding`, every part written.
    static CodingChange whole(std::string_view coding, const SplitCoding& split);
};

// A coding read back, with where each of its parts is in it (in the text's order), and when its
// row was saved.
struct CodingWithParts {
    std::string text;
    std::vector<PartInCoding> parts;
    StoreClock::time_point savedAt;
};

// A save refused because it places a part the store does not hold and does not write: what its
// caller took for stored is not. Nothing was written; the whole coding is to be written again.
class CodingOutOfStep : public StoreError {
public:
    CodingOutOfStep();
};

// A row that could not be read or that its visitor rejected. `id` is the stored text, which may
// not be a valid identifier.
struct StoredRowProblem {
    std::string id;
    std::string name;
    std::string message;
};

class ConfigurationStore {
public:
    // The schema this version writes: 2 keeps codings in parts. Stores with a higher user_version
    // are refused; those of version 1 (a coding whole in its row) are converted.
    static constexpr int schemaVersion = 2;

    // How the file was checked when it was opened.
    enum class OpenCheck {
        created,   // there was no store yet
        structure, // header, schema and the pages of the tables and their indexes
        full,      // all of that and SQLite's check of every page
    };

    // Opens the store at `path`, creating the file (but not its folder) when it does not exist.
    // Throws StoreError; a refused file is left untouched.
    explicit ConfigurationStore(std::filesystem::path path);
    ~ConfigurationStore();
    ConfigurationStore(const ConfigurationStore&) = delete;
    ConfigurationStore& operator=(const ConfigurationStore&) = delete;

    const std::filesystem::path& path() const { return path_; }
    OpenCheck openCheck() const { return openCheck_; }
    // The name a new store at `store` is made under until its first page is written.
    static std::filesystem::path makingPath(const std::filesystem::path& store);

    // Every configuration without its coding, ordered by name without regard to case and
    // without a locale: ASCII capitals compare as their small letters, every other character by
    // its code point ("_under" < "alpha" < "Zulu" < "Äpfel"); names equal that way are ordered
    // by exact name and then identifier, so the order is stable. Rows whose identifier is not a valid
    // UUID are left out and described in `problems` when it is given.
    std::vector<StoredConfigurationSummary> list(std::vector<StoredRowProblem>* problems = nullptr) const;

    bool contains(const Uuid& id) const;

    // The coding of one configuration, or nothing when there is no such row. A part missing from
    // the store is damage (StoreError, corrupt).
    std::optional<std::string> loadCoding(const Uuid& id) const;
    // The same with where its parts are in it.
    std::optional<CodingWithParts> loadCodingWithParts(const Uuid& id) const;
    // The size in bytes of that coding, found without reading it; nothing when there is no such row
    // (or its size cannot be told without reading it).
    std::optional<std::uintmax_t> codingSize(const Uuid& id) const;

    // Calls `visit` for every row in list order. A row that cannot be read, or for which `visit`
    // throws an exception derived from std::exception, is skipped and described in the result;
    // the other rows are still visited.
    std::vector<StoredRowProblem> forEach(const std::function<void(const StoredRow&)>& visit) const;

    // Adds a new row, its coding cut into parts (splitCoding). Returns false, changing nothing,
    // when a row with this id exists.
    bool insert(const Uuid& id, std::string_view name, std::string_view coding,
                StoreClock::time_point savedAt = StoreClock::now());
    // The same for a coding cut already: `change` writes every part.
    bool insert(const Uuid& id, std::string_view name, const CodingChange& change,
                StoreClock::time_point savedAt = StoreClock::now());

    // Replaces the name and the whole coding of an existing row, every part written. Returns
    // false, changing nothing, when the row does not exist (a configuration deleted while its save
    // was pending stays deleted).
    bool save(const Uuid& id, std::string_view name, std::string_view coding,
              StoreClock::time_point savedAt = StoreClock::now());
    // Writes what changed of a row's coding, with its name and time: what a save of an edit
    // writes; a part whose row holds its text already is not written again. Returns whether it
    // wrote: false, changing nothing, when the row does not exist or holds the change already.
    // Throws CodingOutOfStep when `change` places a part that the row does not hold and it does
    // not write, or when the row was saved at another time than `savedBefore` (when given): the
    // change was made against a row that is no longer there.
    bool save(const Uuid& id, std::string_view name, const CodingChange& change,
              StoreClock::time_point savedAt = StoreClock::now(),
              std::optional<StoreClock::time_point> savedBefore = std::nullopt);

    // Changes only the name (and the time of last save). Returns false when there is no such row.
    bool rename(const Uuid& id, std::string_view name, StoreClock::time_point savedAt = StoreClock::now());

    // Deletes the row, with its parts. Returns false when there was none.
    bool remove(const Uuid& id);

    // What the user last looked at in a configuration (its selection, tabs and palettes), kept
    // apart from its row so that looking around writes a few hundred bytes, not the coding. The
    // row's coding holds it too, as of its last save: the one written later counts. Returns false
    // when there is no such row. Removing the row removes it.
    bool saveViewState(const Uuid& id, std::string_view state, StoreClock::time_point savedAt = StoreClock::now());
    // The view state kept for a row, unless the row was saved after it (or there is none).
    std::optional<std::string> loadViewState(const Uuid& id) const;

    // The same two for a row whose stored identifier is not a valid UUID (as list() describes it).
    std::optional<std::string> loadStoredCoding(std::string_view storedId) const;
    bool removeStored(std::string_view storedId);

private:
    struct Statements;

    void refuseUnwritableFolder() const;
    void refuseUnknownFormat() const;
    void probe();
    void rollBackLeftoverJournal();
    void nameForeignLog(const StoreError& refusal) const;
    bool makeNewStore();
    void openConnection(const std::filesystem::path& file, const char* vfs);
    void switchToWriteAheadLog();
    void openForWriting();
    void createSchema();
    // Cuts every coding of a store of schema 1 into parts, within the schema's transaction.
    void convertWholeCodings();
    void prepareStatements();
    // Remembers damage that SQLite reports, so the next start checks the whole file.
    void noteResult(int code) const;
    // Called when the index finds no row for `key`: throws StoreError (corrupt) when the table
    // holds the row all the same.
    void confirmNotStored(std::string_view key) const;
    [[noreturn]] void fail(StoreError::Kind kind, std::string_view what) const;
    // Throws `error` again; a full disk with the room a save of `bytes` over `replaced` needs.
    [[noreturn]] void failForRoom(const StoreError& error, std::string_view what, std::uintmax_t bytes,
                                  std::uintmax_t replaced = 0) const;
    // Called by SQLite after each commit, with the pages the log holds.
    static int afterCommit(void* store, sqlite3* db, const char* name, int pages);
    // Throws the StoreError of what failed unless SQLite's `result` is SQLITE_OK.
    void check(int result, std::string_view what) const;
    bool writeOne(sqlite3_stmt* statement, std::string_view what);
    // The rest and places of the row of `key` read back, when there is such a row.
    struct Head {
        std::int64_t rowid = 0; // its serial
        std::string places;
        bool restIsBytes = true;
        std::size_t restLength = 0;
        std::int64_t savedAt = 0;
    };
    std::optional<Head> readHead(std::string_view key) const;
    // The coding of the row of `key` put together, with where its parts are when `withParts`.
    std::optional<CodingWithParts> readCoding(std::string_view key, bool withParts) const;
    // Frees the pages SQLite keeps cached that no statement holds.
    void dropCachedPages() const;
    // Writes the parts of `change` of the row of `serial` over their rows, or adds them;
    // `heldLengths` gives the lengths of the texts they replace.
    void writeParts(std::int64_t serial, const CodingChange& change, StoreClock::time_point savedAt,
                    std::string_view what, const std::map<std::uint32_t, std::size_t>& heldLengths);
    bool insertRow(const Uuid& id, std::string_view name, const CodingChange& change, StoreClock::time_point savedAt);
    bool saveRow(const Uuid& id, std::string_view name, const CodingChange& change, StoreClock::time_point savedAt,
                 bool whole, std::optional<StoreClock::time_point> savedBefore = std::nullopt);

    std::filesystem::path path_;
    // The file layer the connection writes through; it goes after the connection.
    std::unique_ptr<YieldingVfs> vfs_;
    Connection db_;
    std::unique_ptr<Statements> statements_;
    OpenCheck openCheck_ = OpenCheck::created;
    std::uintmax_t pageSize_ = 4096;
    mutable bool damageSeen_ = false;
};

} // namespace kq
