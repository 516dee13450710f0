#include "store/ConfigurationStore.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <new>
#include <set>
#include <system_error>
#include <tuple>
#include <utility>

#include "store/SqliteConnection.h"
#include "store/StoreSnapshot.h"
#include "store/YieldingVfs.h"

namespace kq {

namespace fs = std::filesystem;

namespace {

// How long a statement waits for another connection's lock.
constexpr int kBusyMilliseconds = 5000;
// The length the log is kept at between saves: SQLite cuts it to this after a checkpoint.
constexpr std::uintmax_t kLogKeptBytes = 1024 * 1024;

// A configuration's row keeps the rest of its coding last: SQLite stores the tail of a big row in
// overflow pages, and reading the columns before it never touches them, so the list stays cheap
// however large the codings are. The rest and the parts are kept as bytes (BLOB): SQLite neither
// converts nor counts their characters, and their lengths are read from the rows' headers. Its
// serial (the row's own number) names it to its parts, which a damaged id leaves whole.
constexpr const char* createTableSql = R"sql(
CREATE TABLE configurations (
    serial   INTEGER PRIMARY KEY,
    id       TEXT    NOT NULL UNIQUE,
    name     TEXT    NOT NULL,
    saved_at INTEGER NOT NULL,
    parts    TEXT    NOT NULL,
    rest     BLOB    NOT NULL
))sql";

// One row per part of a coding (CodingParts.h), by the serial of its configuration. Its time of
// save tells a page-by-page reading of a damaged store the newest of two copies of a part.
constexpr const char* createPartsSql = R"sql(
CREATE TABLE coding_parts (
    configuration INTEGER NOT NULL,
    part          INTEGER NOT NULL,
    saved_at      INTEGER NOT NULL,
    text          BLOB    NOT NULL,
    PRIMARY KEY (configuration, part)
))sql";

// The tables of a store of schema 1, the coding whole in its row, and the one that takes its
// rows while they are converted.
constexpr const char* wholeCodingsTable = "configurations";
constexpr const char* convertingTable = "configurations_whole";

// The list's order is SQLite's "ORDER BY name COLLATE NOCASE, name, id", applied here: SQLite's
// sorter copies each name into its sort keys and spills them to temporary files, so a single
// name of 50 MB (from before names were capped) made listing take seconds.
int compareFoldingAsciiCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
    };
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char ca = lower(a[i]);
        const unsigned char cb = lower(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// One row saying whether a session has the store open: set when a session opens it, cleared when
// it closes it cleanly. A store found marked open was not closed (a crash, a power cut, a kill), or
// SQLite reported damage while it was open.
constexpr const char* createSessionSql = "CREATE TABLE IF NOT EXISTS store_session (is_open INTEGER NOT NULL)";

// What the user looks at in each configuration, one small row each: a change of it writes this
// row, not the configuration's. Versions before it ignore the table.
constexpr const char* createViewStateSql = R"sql(
CREATE TABLE IF NOT EXISTS view_states (
    id       TEXT    NOT NULL PRIMARY KEY,
    saved_at INTEGER NOT NULL,
    state    TEXT    NOT NULL
))sql";

// Resets a prepared statement and drops its bindings (which may point at the caller's strings)
// when a use of it ends, however it ends.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
    ~StatementUse() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* statement_;
};

std::string quoted(const fs::path& path) {
    std::string text;
    text.reserve(path.native().size() + 2);
    text.append(1, '"').append(path.string()).append(1, '"');
    return text;
}

bool isNoRoom(int system) { return system == ENOSPC || system == EDQUOT; }

// What the system said when a write to a file of `db` failed: SQLite keeps it with the file (the
// store's, and its log's or journal's), where later calls cannot overwrite it as they overwrite errno.
int lastFileError(sqlite3* db) {
    int error = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &error) == SQLITE_OK && isNoRoom(error)) return error;
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) == SQLITE_OK && log && log->pMethods &&
        log->pMethods->xFileControl(log, SQLITE_FCNTL_LAST_ERRNO, &error) == SQLITE_OK)
        return error;
    return 0;
}

// Whether the system refuses to make a file beside `file` for want of room (no free block or inode,
// a quota used up). SQLite reports a file it could not make as one it could not open, and what the
// system said is lost by then (it tries to open the file for reading next, which finds nothing): the
// system is asked again, through the call SQLite's file layer makes files with.
bool noRoomToMakeBeside(const fs::path& file) {
    using OpenCall = int (*)(const char*, int, int);
    OpenCall open = nullptr;
    if (sqlite3_vfs* unix = sqlite3_vfs_find("unix"))
        open = reinterpret_cast<OpenCall>(unix->xGetSystemCall(unix, "open"));
    if (!open) return false;
    const fs::path probe = storeCompanion(file, (".room-" + std::to_string(::getpid())).c_str());
    const int fd = open(probe.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.c_str());
        return false;
    }
    return isNoRoom(errno);
}

// What a failure of SQLite's on `db` says about the store: a full disk is told by what the system
// said, whatever SQLite made of it.
StoreError::Kind kindOfOpenFailure(int code, sqlite3* db, const fs::path& file = {}) {
    if (sqliteFoundNoRoom(db, code)) return StoreError::Kind::diskFull;
    // A file that could not be opened before SQLite knew its name.
    if ((code & 0xff) == SQLITE_CANTOPEN && !file.empty() && noRoomToMakeBeside(file))
        return StoreError::Kind::diskFull;
    switch (code & 0xff) {
    case SQLITE_NOTADB: return StoreError::Kind::notADatabase;
    case SQLITE_CORRUPT: return StoreError::Kind::corrupt;
    default: return StoreError::Kind::cannotOpen;
    }
}

// The text encoding a database's header gives, when it is none SQLite knows or not the UTF-8 that a
// store is written in: read as another, its schema's names come out as other characters.
std::optional<std::string> foreignTextEncoding(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[60] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
    if (std::memcmp(header, "SQLite format 3", 16) != 0) return std::nullopt;
    const std::uint32_t encoding = (std::uint32_t(header[56]) << 24) | (std::uint32_t(header[57]) << 16) |
                                   (std::uint32_t(header[58]) << 8) | header[59];
    switch (encoding) {
    case 1: return std::nullopt;
    case 2: return std::string("UTF-16le");
    case 3: return std::string("UTF-16be");
    default: return "unknown (" + std::to_string(encoding) + ")";
    }
}

std::string describeOpenFailure(StoreError::Kind kind, const fs::path& path, sqlite3* db) {
    const std::string where = "The configuration store " + quoted(path);
    switch (kind) {
    case StoreError::Kind::notADatabase: return where + " is not a database file. It was left unchanged.";
    case StoreError::Kind::corrupt:
        if (const auto encoding = foreignTextEncoding(path))
            return where + " is damaged: its header gives the text encoding " + *encoding +
                   ", in which its schema does not read. It was left unchanged.";
        return where + " is damaged (" + (db ? sqlite3_errmsg(db) : "corrupt") + "). It was left unchanged.";
    case StoreError::Kind::diskFull: return where + " could not be opened: the disk is full. It was left unchanged.";
    default: return where + " could not be opened: " + (db ? sqlite3_errmsg(db) : "unknown error") + ".";
    }
}

// Megabytes, rounded up, as people free room by.
std::string megabytes(std::uintmax_t bytes) {
    return std::to_string(std::max<std::uintmax_t>((bytes + 999'999) / 1'000'000, 1)) + " MB";
}

// Throws the StoreError of SQLite's result `rc` on `db`, of `kind` unless what failed says more.
[[noreturn]] void failed(sqlite3* db, int rc, std::string text, StoreError::Kind kind, const fs::path& path) {
    if (kind == StoreError::Kind::cannotOpen) kind = kindOfOpenFailure(rc, db);
    if (sqliteFoundNoRoom(db, sqlite3_extended_errcode(db))) kind = StoreError::Kind::diskFull;
    if (kind == StoreError::Kind::diskFull)
        throw StoreError(kind, "The configuration store " + quoted(path) + " could not be written: the disk is full.");
    throw StoreError(kind, "The configuration store " + quoted(path) + " failed: " + text + ".");
}

// Runs one statement without results on a connection and turns a failure into a StoreError.
void execute(sqlite3* db, const char* sql, StoreError::Kind kind, const fs::path& path) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return;
    std::string text = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    failed(db, rc, std::move(text), kind, path);
}

// The single integer a pragma such as user_version returns.
int readIntPragma(sqlite3* db, const char* sql, const fs::path& path) {
    int rc = SQLITE_OK;
    const Statement statement = prepareStatement(db, sql, &rc);
    if (statement) {
        rc = sqlite3_step(statement.get());
        if (rc == SQLITE_ROW) return sqlite3_column_int(statement.get(), 0);
    }
    const StoreError::Kind kind = kindOfOpenFailure(rc, db);
    throw StoreError(kind, describeOpenFailure(kind, path, db));
}

void bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // A null pointer would bind SQL NULL; an empty text must stay text.
    const char* data = text.data() ? text.data() : "";
    sqlite3_bind_text64(statement, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

void bindBytes(sqlite3_stmt* statement, int index, std::string_view bytes) {
    // As for text: empty bytes are no NULL.
    const char* data = bytes.data() ? bytes.data() : "";
    sqlite3_bind_blob64(statement, index, data, bytes.size(), SQLITE_STATIC);
}

std::int64_t toMilliseconds(StoreClock::time_point time) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

StoreClock::time_point fromMilliseconds(std::int64_t stored) {
    // Clamp what the file says to what the clock can hold, so a tampered value cannot overflow.
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    constexpr std::int64_t limit = duration_cast<milliseconds>(StoreClock::duration::max()).count() - 1;
    const milliseconds value(std::clamp(stored, -limit, limit));
    return StoreClock::time_point(duration_cast<StoreClock::duration>(value));
}

std::string columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text) return {};
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// A column's bytes as they are stored, text or not.
std::string_view columnBytes(sqlite3_stmt* statement, int column) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
    if (!bytes) return {};
    return {bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

// A leftover journal that a connection which may not write cannot roll back.
struct LeftoverJournal {};

std::string leftoverJournal(const fs::path& path) {
    return "The configuration store " + quoted(path) + " has a leftover journal " +
           quoted(storeCompanion(path, "-journal")) + " from a save that did not finish";
}

// Whether `table` is there with the columns `wanted` lists (quoted and comma-separated, `count` of
// them), as seen through `raw`; nothing when it is not there at all.
std::optional<bool> tableHasColumns(sqlite3* raw, std::string_view table, std::string_view wanted, int count,
                                    const fs::path& shown) {
    const std::string there =
        "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = '" + std::string(table) + "'";
    if (readIntPragma(raw, there.c_str(), shown) == 0) return std::nullopt;
    const std::string found = "SELECT count(*) FROM pragma_table_info('" + std::string(table) + "') WHERE name IN (" +
                              std::string(wanted) + ")";
    return readIntPragma(raw, found.c_str(), shown) == count;
}

// The checks of a store's file at start, on an open connection, naming `shown` in messages: the
// header, the schema, the pages of the tables and of their indexes, and every page when `everyPage`
// or when the last session did not close the store. Throws StoreError, or LeftoverJournal.
ConfigurationStore::OpenCheck checkStoreFile(sqlite3* raw, const fs::path& shown, bool everyPage) {
    using OpenCheck = ConfigurationStore::OpenCheck;
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyMilliseconds);
    {
        // The first read meets a leftover journal.
        int rc = SQLITE_OK;
        const Statement first = prepareStatement(raw, "SELECT count(*) FROM sqlite_schema", &rc);
        if (first) rc = sqlite3_step(first.get());
        if (rc == SQLITE_READONLY_ROLLBACK) throw LeftoverJournal{};
        // Even reading writes: the log's index (-shm) is made anew after a clean close.
        if (sqliteFoundNoRoom(raw, rc))
            throw StoreError(StoreError::Kind::diskFull, describeOpenFailure(StoreError::Kind::diskFull, shown, raw));
    }

    const int version = readIntPragma(raw, "PRAGMA user_version", shown);
    if (version > ConfigurationStore::schemaVersion)
        throw StoreError(StoreError::Kind::newerSchema,
                         "The configuration store " + quoted(shown) +
                             " was written by a newer version of Keyquilt (store version " + std::to_string(version) +
                             ", this version reads up to " + std::to_string(ConfigurationStore::schemaVersion) +
                             "). It was left unchanged.");
    if (version < 0)
        throw StoreError(StoreError::Kind::foreignDatabase,
                         "The file " + quoted(shown) +
                             " is not a Keyquilt configuration store. It was left unchanged.");

    const int objects = readIntPragma(raw, "SELECT count(*) FROM sqlite_schema", shown);
    if (version == 0 && objects > 0)
        throw StoreError(StoreError::Kind::foreignDatabase,
                         "The file " + quoted(shown) +
                             " is not a Keyquilt configuration store. It was left unchanged.");
    if (version == 0) return OpenCheck::created; // an empty database: made into a store
    // Our own schema: the tables must be there with the columns this version reads (a store of
    // schema 1 holds its codings whole, and is converted once it is opened for writing).
    const bool whole = version == 1;
    const auto damaged = [&](std::string_view what) {
        return StoreError(StoreError::Kind::corrupt, "The configuration store " + quoted(shown) + " " +
                                                         std::string(what) + ". It was left unchanged.");
    };
    if (whole ? tableHasColumns(raw, "configurations", "'id', 'name', 'saved_at', 'coding'", 4, shown) != true
              : tableHasColumns(raw, "configurations", "'serial', 'id', 'name', 'saved_at', 'parts', 'rest'", 6,
                                shown) != true)
        throw damaged("is missing its table of configurations");
    if (!whole && tableHasColumns(raw, "coding_parts", "'configuration', 'part', 'saved_at', 'text'", 4, shown) != true)
        throw damaged("is missing its table of the configurations' parts");
    // The other tables, where they are there, with the columns this version uses: the open for
    // writing changes the file (its log, the session's mark) before it would find them wrong.
    for (const auto& [table, wanted, count] :
         {std::tuple{"view_states", "'id', 'saved_at', 'state'", 3}, std::tuple{"store_session", "'is_open'", 1}})
        if (tableHasColumns(raw, table, wanted, count, shown) == false)
            throw damaged("has a damaged table (" + std::string(table) + ")");

    // Every page of the tables (a column that is not in the index makes SQLite read the rows) and
    // of their indexes (a range of ids is searched there), but none of the codings' overflow
    // pages, which hold nearly all of the file. A damaged page reports the store as corrupt.
    readIntPragma(raw, "SELECT count(saved_at) FROM configurations", shown);
    readIntPragma(raw, "SELECT count(*) FROM configurations WHERE id >= ''", shown);
    if (!whole) {
        readIntPragma(raw, "SELECT count(saved_at) FROM coding_parts", shown);
        readIntPragma(raw, "SELECT count(*) FROM coding_parts WHERE configuration >= 0", shown);
    }

    // The last session closed the store cleanly and saw no damage: nothing more to check.
    if (!everyPage) {
        int result = SQLITE_OK;
        const Statement mark = prepareStatement(raw, "SELECT is_open FROM store_session", &result);
        if (mark) result = sqlite3_step(mark.get());
        if (result == SQLITE_ROW && sqlite3_column_int(mark.get(), 0) == 0 && sqlite3_step(mark.get()) == SQLITE_DONE)
            return OpenCheck::structure;
    }

    // Otherwise every page, and whether the indexes find every row (damage that leaves an index
    // page well formed only shows there).
    int result = SQLITE_OK;
    const Statement check = prepareStatement(raw, "PRAGMA integrity_check", &result);
    if (check) result = sqlite3_step(check.get());
    if (result != SQLITE_ROW) {
        const StoreError::Kind kind = kindOfOpenFailure(result, raw);
        throw StoreError(kind, describeOpenFailure(kind, shown, raw));
    }
    const std::string verdict = columnText(check.get(), 0);
    // The check lists up to a hundred problems, one a line: they go into the details.
    if (verdict != "ok")
        throw StoreError(StoreError::Kind::corrupt,
                         "The configuration store " + quoted(shown) + " is damaged. It was left unchanged.", verdict);
    // And whether every part a configuration places is there: rows SQLite holds whole, and may
    // still lack one (a save of a version of ours never leaves that).
    if (!whole) {
        int rc = SQLITE_OK;
        const Statement rows = prepareStatement(
            raw, "SELECT serial, name, parts, CASE typeof(rest) WHEN 'blob' THEN length(rest) END FROM configurations",
            &rc);
        const Statement part =
            rows ? prepareStatement(raw, "SELECT 1 FROM coding_parts WHERE configuration = ?1 AND part = ?2", &rc)
                 : Statement();
        if (!part) {
            const StoreError::Kind kind = kindOfOpenFailure(rc, raw);
            throw StoreError(kind, describeOpenFailure(kind, shown, raw));
        }
        while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
            const std::size_t restSize = sqlite3_column_type(rows.get(), 3) == SQLITE_INTEGER
                                             ? static_cast<std::size_t>(sqlite3_column_int64(rows.get(), 3))
                                             : std::numeric_limits<std::size_t>::max();
            const auto places = readPlaces(columnText(rows.get(), 2), restSize);
            bool complete = places.has_value();
            for (std::size_t i = 0; complete && i < places->size(); ++i) {
                StatementUse use(part.get());
                sqlite3_bind_int64(part.get(), 1, sqlite3_column_int64(rows.get(), 0));
                sqlite3_bind_int64(part.get(), 2, (*places)[i].number);
                complete = sqlite3_step(part.get()) == SQLITE_ROW;
            }
            if (!complete)
                throw StoreError(StoreError::Kind::corrupt, "The configuration store " + quoted(shown) +
                                                                " is damaged: parts of the configuration " + "\u201C" +
                                                                columnText(rows.get(), 1) +
                                                                "\u201D are missing. It was left unchanged.");
        }
        if (rc != SQLITE_DONE) {
            const StoreError::Kind kind = kindOfOpenFailure(rc, raw);
            throw StoreError(kind, describeOpenFailure(kind, shown, raw));
        }
    }
    return OpenCheck::full;
}

// Opens `file` with `flags` and checks it as checkStoreFile does.
ConfigurationStore::OpenCheck openAndCheckStore(const fs::path& file, int flags, const fs::path& shown,
                                                bool everyPage) {
    Connection connection;
    const int rc = connection.open(file, flags);
    if (rc != SQLITE_OK) {
        const StoreError::Kind kind = kindOfOpenFailure(rc, connection.get(), file);
        throw StoreError(kind, describeOpenFailure(kind, shown, connection.get()));
    }
    return checkStoreFile(connection.get(), shown, everyPage);
}

} // namespace

struct ConfigurationStore::Statements {
    Statement list;
    Statement contains;
    Statement head;
    Statement restOf;
    Statement partsOf;
    Statement partOf;
    Statement nameAndRest;
    Statement partText;
    Statement releaseRest;
    Statement releasePart;
    Statement unindexed;
    Statement insert;
    Statement save;
    Statement writePart;
    Statement addPart;
    Statement removePart;
    Statement removeParts;
    Statement removeRowParts;
    Statement rename;
    Statement remove;
    Statement saveView;
    Statement loadView;
    Statement removeView;
};

ConfigurationStore::ConfigurationStore(fs::path path) : path_(std::move(path)) {
    refuseUnwritableFolder();
    // SQLite makes the log and its index beside a store in write-ahead mode as it reads it, even
    // to refuse it: what this start made of them goes again when it fails (on a full disk, an index
    // of a few bytes), so the folder is left as it was found.
    const fs::path log = storeCompanion(path_, "-wal");
    const fs::path index = storeCompanion(path_, "-shm");
    std::error_code ignored;
    const bool hadLog = fs::exists(fs::symlink_status(log, ignored));
    const bool hadIndex = fs::exists(fs::symlink_status(index, ignored));
    try {
        probe();
        const bool made = openCheck_ == OpenCheck::created && makeNewStore();
        try {
            openForWriting();
        } catch (const StoreError&) {
            // A store this start made and could not finish (a full disk) is not left behind.
            if (made) removeWithCompanions(path_);
            throw;
        }
    } catch (const StoreError&) {
        if (!hadIndex) fs::remove(index, ignored);
        if (!hadLog && fs::file_size(log, ignored) == 0 && !ignored) fs::remove(log, ignored);
        throw;
    }
}

fs::path ConfigurationStore::makingPath(const fs::path& store) { return storeCompanion(store, ".new"); }

// A new store is made under another name and takes its own once its first page is written (and
// synced, as SQLite does for that write): a start killed before then leaves no empty file under the
// store's name, which the next start would take for a store cut short. False when another process
// made the store meanwhile.
bool ConfigurationStore::makeNewStore() {
    const fs::path making = makingPath(path_);
    removeWithCompanions(making); // left by a start killed while making it
    try {
        openConnection(making, nullptr);
        switchToWriteAheadLog();
        db_.close();
        if (::renameat2(AT_FDCWD, making.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) == 0) return true;
        // Only Keyquilt's lock keeps others out where the file system cannot refuse to replace.
        if ((errno == EINVAL || errno == ENOSYS) && ::rename(making.c_str(), path_.c_str()) == 0) return true;
        const int error = errno;
        if (error != EEXIST)
            throw StoreError(StoreError::Kind::cannotOpen,
                             "The configuration store " + quoted(path_) + " could not be made: " +
                                 std::error_code(error, std::generic_category()).message() + ".");
    } catch (...) {
        db_.close();
        removeWithCompanions(making);
        throw;
    }
    // Another process made the store meanwhile: that one is opened, as any store found.
    removeWithCompanions(making);
    probe();
    return false;
}

// Saving needs the folder too (SQLite keeps its log and index there): a folder this process cannot
// write is named before anything else, rather than the error of whichever file SQLite makes first.
void ConfigurationStore::refuseUnwritableFolder() const {
    const fs::path folder = path_.has_parent_path() ? path_.parent_path() : fs::path(".");
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0 &&
        (errno == EACCES || errno == EPERM || errno == EROFS))
        throw StoreError(StoreError::Kind::cannotOpen,
                         "The folder " + quoted(folder) + " of the configuration store cannot be written (" +
                             std::error_code(errno, std::generic_category()).message() +
                             "): Keyquilt saves its configurations there. The store was left unchanged.");
}

// SQLite reads a file whose format version it does not know for reading only, or not at all; such
// a file is named for what it is rather than by the write that fails on it.
void ConfigurationStore::refuseUnknownFormat() const {
    std::ifstream in(path_, std::ios::binary);
    unsigned char header[20] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return;
    if (std::memcmp(header, "SQLite format 3", 16) != 0) return;
    const int writeVersion = header[18];
    const int readVersion = header[19];
    if (writeVersion <= 2 && readVersion <= 2) return;
    throw StoreError(StoreError::Kind::newerSchema, "The configuration store " + quoted(path_) +
                                                        " was written in a file format that this version " +
                                                        "of Keyquilt does not know (format version " +
                                                        std::to_string(std::max(writeVersion, readVersion)) +
                                                        "), so it cannot save into it. It was left unchanged.");
}

ConfigurationStore::~ConfigurationStore() {
    statements_.reset();
    // A clean close, unless SQLite reported damage: then the next start checks every page. A
    // failure leaves the mark, which costs the next start a full check and nothing else.
    if (db_ && !damageSeen_) sqlite3_exec(db_.get(), "UPDATE store_session SET is_open = 0", nullptr, nullptr, nullptr);
}

void ConfigurationStore::noteResult(int code) const {
    const int primary = code & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) damageSeen_ = true;
}

// Everything that decides whether the file may be used runs on a read-only connection, so a
// refused file is never written to. (For a file in WAL mode SQLite may still create its empty
// -wal and -shm companions next to it; the file itself is not touched.)
void ConfigurationStore::probe() {
    std::error_code error;
    const fs::file_status status = fs::status(path_, error);
    openCheck_ = OpenCheck::created;
    if (status.type() == fs::file_type::not_found) return; // a new store
    if (error)
        throw StoreError(StoreError::Kind::cannotOpen,
                         "The configuration store " + quoted(path_) + " could not be opened: " + error.message() + ".");
    if (!fs::is_regular_file(status))
        throw StoreError(StoreError::Kind::cannotOpen, "The configuration store " + quoted(path_) + " is not a file.");
    // SQLite would take an empty file for a new database; but a store is never empty once made,
    // so this one was cut short (a full disk, a failed copy) and its configurations are lost
    // from it. Starting afresh over it would hide that.
    if (fs::file_size(path_, error) == 0 && !error)
        throw StoreError(StoreError::Kind::corrupt,
                         "The configuration store " + quoted(path_) +
                             " is empty (0 bytes): it was cut short. It was left unchanged.");
    refuseUnknownFormat();

    try {
        try {
            openCheck_ = openAndCheckStore(path_, SQLITE_OPEN_READONLY, path_, false);
        } catch (const LeftoverJournal&) {
            rollBackLeftoverJournal();
            openCheck_ = openAndCheckStore(path_, SQLITE_OPEN_READONLY, path_, false);
        }
    } catch (const LeftoverJournal&) {
        throw StoreError(StoreError::Kind::cannotOpen,
                         leftoverJournal(path_) + ", and it could not be rolled back. Both were left unchanged.");
    } catch (const StoreError& refusal) {
        const StoreError::Kind kind = refusal.kind();
        if (kind == StoreError::Kind::notADatabase || kind == StoreError::Kind::corrupt ||
            kind == StoreError::Kind::foreignDatabase)
            nameForeignLog(refusal);
        throw;
    }
}

// A leftover journal is what a save in the older journal mode leaves when it does not finish.
// SQLite rolls it back on the first read of a connection that may write, which puts back the last
// save that finished; it is rolled back on a snapshot first, since a journal that does not belong
// to the store would damage it.
void ConfigurationStore::rollBackLeftoverJournal() {
    const std::string leftover = leftoverJournal(path_);
    std::unique_ptr<StoreSnapshot> snapshot;
    try {
        snapshot = std::make_unique<StoreSnapshot>(path_, true);
    } catch (const StoreError& error) {
        if (error.kind() == StoreError::Kind::diskFull) throw;
        throw StoreError(StoreError::Kind::cannotOpen, leftover + ", and it could not be rolled back: " + error.what() +
                                                           " Both were left unchanged.");
    } catch (const std::exception& error) {
        throw StoreError(StoreError::Kind::cannotOpen, leftover + ", and it could not be rolled back: " + error.what() +
                                                           " Both were left unchanged.");
    }
    try {
        openAndCheckStore(snapshot->path(), SQLITE_OPEN_READWRITE, path_, true);
    } catch (const StoreError& error) {
        // Rolling back writes to the copy: no room for that is no damage.
        if (error.kind() == StoreError::Kind::diskFull)
            throw StoreError(snapshot->room(), leftover +
                                                   ", and it could not be rolled back: there is no room for a copy of "
                                                   "it in " +
                                                   quoted(snapshot->room().folder) + ". Both were left unchanged.");
        std::string details = error.what();
        if (!error.details().empty()) details += "\n" + error.details();
        throw StoreError(StoreError::Kind::corrupt,
                         leftover + ", and the store is damaged once it is rolled back. Both were left unchanged.",
                         std::move(details));
    } catch (const LeftoverJournal&) {
        throw StoreError(StoreError::Kind::cannotOpen,
                         leftover + ", and it could not be rolled back. Both were left unchanged.");
    }
    snapshot.reset();

    Connection connection;
    int rc = connection.open(path_, SQLITE_OPEN_READWRITE);
    sqlite3* raw = connection.get();
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(raw, 1);
        sqlite3_busy_timeout(raw, kBusyMilliseconds);
        rc = sqlite3_exec(raw, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        const bool readOnly = raw && sqlite3_db_readonly(raw, "main") == 1;
        if (!readOnly && sqliteFoundNoRoom(raw, rc))
            throw StoreError(StoreError::Kind::diskFull,
                             leftover +
                                 ", and it could not be rolled back: the disk is full. Both were left unchanged.");
        const std::string why = readOnly ? std::string("the store is read-only")
                                         : std::string(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
        throw StoreError(readOnly ? StoreError::Kind::readOnly : StoreError::Kind::cannotOpen,
                         leftover + ", and it could not be rolled back: " + why + ". Both were left unchanged.");
    }
}

// SQLite reads a store together with the write-ahead log beside it, and cannot tell a log that
// belongs to another database: when the store refused with its log reads well without it, the log
// is named.
void ConfigurationStore::nameForeignLog(const StoreError& refusal) const {
    const fs::path log = storeCompanion(path_, "-wal");
    std::error_code error;
    const auto size = fs::file_size(log, error);
    if (error || size == 0) return;
    try {
        const StoreSnapshot alone(path_, false);
        openAndCheckStore(alone.path(), SQLITE_OPEN_READWRITE, path_, true);
    } catch (...) {
        return; // the store itself is refused: its own reason stands
    }
    std::string details = refusal.what();
    if (!refusal.details().empty()) details += "\n" + refusal.details();
    throw StoreError(StoreError::Kind::corrupt,
                     "The configuration store " + quoted(path_) + " has a write-ahead log " + quoted(log) +
                         " beside it that does not belong to it. Both were left unchanged.",
                     std::move(details));
}

// Opens `file` as db_ for writing, through `vfs` (null: SQLite's default).
void ConfigurationStore::openConnection(const fs::path& file, const char* vfs) {
    const int rc = db_.open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
    if (rc != SQLITE_OK) {
        const StoreError::Kind kind = kindOfOpenFailure(rc, db_.get(), file);
        std::string message = describeOpenFailure(kind, path_, db_.get());
        db_.close();
        throw StoreError(kind, std::move(message));
    }
    // SQLite opens a file it may not write for reading only.
    if (sqlite3_db_readonly(db_.get(), "main") == 1) {
        db_.close();
        throw StoreError(StoreError::Kind::readOnly, "The configuration store " + quoted(path_) +
                                                         " is read-only: Keyquilt cannot save into it. It was "
                                                         "left unchanged.");
    }
    sqlite3_extended_result_codes(db_.get(), 1);
    sqlite3_busy_timeout(db_.get(), kBusyMilliseconds);
}

void ConfigurationStore::switchToWriteAheadLog() {
    int result = SQLITE_OK;
    const Statement statement = prepareStatement(db_.get(), "PRAGMA journal_mode=WAL", &result);
    if (statement) result = sqlite3_step(statement.get());
    if (result != SQLITE_ROW || columnText(statement.get(), 0) != "wal")
        fail(StoreError::Kind::cannotOpen, "could not switch to write-ahead logging");
}

void ConfigurationStore::openForWriting() {
    // A save on the store's thread steps aside inside SQLite's own write too (StoreWriter).
    vfs_ = std::make_unique<YieldingVfs>();
    openConnection(path_, vfs_->name());
    try {
        switchToWriteAheadLog();
        // A checkpoint leaves the log at this size, not at that of the largest save since the start.
        execute(db_.get(), ("PRAGMA journal_size_limit=" + std::to_string(kLogKeptBytes)).c_str(),
                StoreError::Kind::cannotOpen, path_);
        // In place of SQLite's own checkpoint after a commit that leaves the log large.
        pageSize_ = static_cast<std::uintmax_t>(readIntPragma(db_.get(), "PRAGMA page_size", path_));
        sqlite3_wal_hook(db_.get(), &ConfigurationStore::afterCommit, this);
        // The schema and the mark of an open session are committed without syncing the commit,
        // which would hold back the start: the log is synced at the first save, whose sync covers
        // them, and a power cut before it loses only the mark (nothing was saved in the session
        // then, and the store is as its last session left it) or a new store's empty schema
        // (made again at the next start).
        execute(db_.get(), "PRAGMA synchronous=NORMAL", StoreError::Kind::cannotOpen, path_);
        createSchema();
        // FULL syncs the log at every commit, so a finished save also survives a power cut; a
        // save happens at most about once a second, so the sync costs little.
        execute(db_.get(), "PRAGMA synchronous=FULL", StoreError::Kind::cannotOpen, path_);
        prepareStatements();
    } catch (...) {
        statements_.reset();
        db_.close();
        throw;
    }
}

void ConfigurationStore::createSchema() {
    Transaction transaction(db_.get());
    if (const int rc = transaction.begun(); rc != SQLITE_OK)
        failed(db_.get(), rc, sqlite3_errmsg(db_.get()), StoreError::Kind::cannotOpen, path_);
    // Read again inside the transaction: the file may have changed since the probe.
    const int version = readIntPragma(db_.get(), "PRAGMA user_version", path_);
    if (version > schemaVersion)
        throw StoreError(StoreError::Kind::newerSchema, "The configuration store " + quoted(path_) +
                                                            " was written by a newer version of Keyquilt. It was left "
                                                            "unchanged.");
    if (version == 0) {
        execute(db_.get(), createTableSql, StoreError::Kind::writeFailed, path_);
        execute(db_.get(), createPartsSql, StoreError::Kind::writeFailed, path_);
    }
    if (version == 1) convertWholeCodings();
    if (version < schemaVersion)
        execute(db_.get(), ("PRAGMA user_version=" + std::to_string(schemaVersion)).c_str(),
                StoreError::Kind::writeFailed, path_);
    execute(db_.get(), createViewStateSql, StoreError::Kind::writeFailed, path_);
    // Marked open until this session closes it.
    execute(db_.get(), createSessionSql, StoreError::Kind::writeFailed, path_);
    execute(db_.get(), "DELETE FROM store_session", StoreError::Kind::writeFailed, path_);
    execute(db_.get(), "INSERT INTO store_session (is_open) VALUES (1)", StoreError::Kind::writeFailed, path_);
    if (const int rc = transaction.commit(); rc != SQLITE_OK)
        failed(db_.get(), rc, sqlite3_errmsg(db_.get()), StoreError::Kind::writeFailed, path_);
}

// A row at a time, each deleted from the old table as it is converted: SQLite gives the next rows
// the pages it frees, so the file grows by about one coding, not by all of them. The log holds
// every page until the commit; a kill or a full disk before it leaves the store as it was.
void ConfigurationStore::convertWholeCodings() {
    const auto run = [this](const std::string& sql) {
        execute(db_.get(), sql.c_str(), StoreError::Kind::writeFailed, path_);
    };
    run(std::string("ALTER TABLE ") + wholeCodingsTable + " RENAME TO " + convertingTable);
    run(createTableSql);
    run(createPartsSql);
    const std::string next =
        std::string("SELECT rowid, id, name, saved_at, coding FROM ") + convertingTable + " ORDER BY rowid LIMIT 1";
    const std::string drop = std::string("DELETE FROM ") + convertingTable + " WHERE rowid = ?1";
    int rc = SQLITE_OK;
    const Statement read = prepareStatement(db_.get(), next.c_str(), &rc);
    const Statement gone = read ? prepareStatement(db_.get(), drop.c_str(), &rc) : Statement();
    const Statement insertRow = gone ? prepareStatement(db_.get(),
                                                        "INSERT INTO configurations (id, name, saved_at, parts, rest) "
                                                        "VALUES (?1, ?2, ?3, ?4, ?5)",
                                                        &rc)
                                     : Statement();
    const Statement insertPart = insertRow
                                     ? prepareStatement(db_.get(),
                                                        "INSERT INTO coding_parts (configuration, part, saved_at, "
                                                        "text) VALUES (?1, ?2, ?3, ?4)",
                                                        &rc)
                                     : Statement();
    if (!insertPart) fail(StoreError::Kind::writeFailed, "could not convert its configurations");
    constexpr std::string_view what = "could not convert its configurations";
    for (;;) {
        sqlite3_int64 rowid = 0;
        std::string id, name, coding;
        sqlite3_int64 savedAt = 0;
        {
            StatementUse use(read.get());
            rc = sqlite3_step(read.get());
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) fail(StoreError::Kind::writeFailed, what);
            rowid = sqlite3_column_int64(read.get(), 0);
            id = columnText(read.get(), 1);
            name = columnText(read.get(), 2);
            savedAt = sqlite3_column_int64(read.get(), 3);
            // As the text it was read as: the bytes every version before gave back.
            coding = columnText(read.get(), 4);
        }
        const SplitCoding split = splitCoding(coding);
        {
            StatementUse use(insertRow.get());
            bindText(insertRow.get(), 1, id);
            bindText(insertRow.get(), 2, name);
            sqlite3_bind_int64(insertRow.get(), 3, savedAt);
            const std::string places = placesText(split.places);
            bindText(insertRow.get(), 4, places);
            bindBytes(insertRow.get(), 5, split.rest);
            if (sqlite3_step(insertRow.get()) != SQLITE_DONE) fail(StoreError::Kind::writeFailed, what);
        }
        const sqlite3_int64 serial = sqlite3_last_insert_rowid(db_.get());
        for (const PartInCoding& part : split.parts) {
            StatementUse use(insertPart.get());
            sqlite3_bind_int64(insertPart.get(), 1, serial);
            sqlite3_bind_int64(insertPart.get(), 2, part.number);
            sqlite3_bind_int64(insertPart.get(), 3, savedAt);
            bindBytes(insertPart.get(), 4,
                      std::string_view(coding).substr(part.range.first, part.range.second - part.range.first));
            if (sqlite3_step(insertPart.get()) != SQLITE_DONE) fail(StoreError::Kind::writeFailed, what);
        }
        StatementUse use(gone.get());
        sqlite3_bind_int64(gone.get(), 1, rowid);
        if (sqlite3_step(gone.get()) != SQLITE_DONE) fail(StoreError::Kind::writeFailed, what);
    }
    run(std::string("DROP TABLE ") + convertingTable);
}

void ConfigurationStore::prepareStatements() {
    auto prepare = [this](const char* sql) {
        Statement statement = prepareStatement(db_.get(), sql, nullptr, /*persistent=*/true);
        if (!statement) fail(StoreError::Kind::cannotOpen, "could not prepare its queries");
        return statement;
    };
    auto statements = std::make_unique<Statements>();
    statements->list = prepare("SELECT id, name, saved_at FROM configurations");
    statements->contains = prepare("SELECT 1 FROM configurations WHERE id = ?1");
    // The places of the parts, and where the rest is, without the rest's overflow pages.
    statements->head = prepare(
        "SELECT serial, parts, typeof(rest) = 'blob', length(rest), saved_at FROM configurations WHERE id = ?1");
    statements->releaseRest = prepare("UPDATE configurations SET rest = x'' WHERE rowid = ?1");
    statements->releasePart = prepare("UPDATE coding_parts SET text = x'' WHERE configuration = ?1 AND part = ?2");
    statements->restOf = prepare("SELECT rest FROM configurations WHERE rowid = ?1");
    statements->partOf = prepare("SELECT text FROM coding_parts WHERE rowid = ?1");
    statements->nameAndRest = prepare("SELECT name, rest FROM configurations WHERE rowid = ?1");
    statements->partText = prepare("SELECT text FROM coding_parts WHERE configuration = ?1 AND part = ?2");
    // length() of bytes is read from the row's header, without the part's overflow pages.
    statements->partsOf = prepare("SELECT part, rowid, length(text), typeof(text) = 'blob' FROM coding_parts "
                                  "WHERE configuration = ?1");
    // The table itself, past its index: where the index does not find a row, it may be damaged.
    statements->unindexed = prepare("SELECT 1 FROM configurations NOT INDEXED WHERE id = ?1");
    statements->insert = prepare("INSERT INTO configurations (id, name, saved_at, parts, rest) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (id) DO NOTHING");
    // A row written with a record as long as its own is written over where it is, only the pages
    // whose bytes differ: a save that changes no more than the time writes the page that holds it.
    statements->save = prepare("UPDATE configurations SET name = ?2, saved_at = ?3, parts = ?4, rest = ?5 "
                               "WHERE id = ?1");
    statements->writePart = prepare("UPDATE coding_parts SET saved_at = ?3, text = ?4 "
                                    "WHERE configuration = ?1 AND part = ?2");
    statements->addPart = prepare("INSERT INTO coding_parts (configuration, part, saved_at, text) "
                                  "VALUES (?1, ?2, ?3, ?4)");
    statements->removePart = prepare("DELETE FROM coding_parts WHERE configuration = ?1 AND part = ?2");
    statements->removeParts = prepare("DELETE FROM coding_parts WHERE configuration = ?1");
    statements->removeRowParts =
        prepare("DELETE FROM coding_parts WHERE configuration = (SELECT serial FROM configurations WHERE id = ?1)");
    statements->rename = prepare("UPDATE configurations SET name = ?2, saved_at = ?3 WHERE id = ?1");
    statements->remove = prepare("DELETE FROM configurations WHERE id = ?1");
    statements->saveView =
        prepare("INSERT INTO view_states (id, saved_at, state) SELECT ?1, ?2, ?3 WHERE EXISTS "
                "(SELECT 1 FROM configurations WHERE id = ?1) "
                "ON CONFLICT (id) DO UPDATE SET saved_at = excluded.saved_at, state = excluded.state");
    statements->loadView = prepare("SELECT v.state FROM view_states v JOIN configurations c ON c.id = v.id "
                                   "WHERE v.id = ?1 AND v.saved_at >= c.saved_at");
    statements->removeView = prepare("DELETE FROM view_states WHERE id = ?1");
    statements_ = std::move(statements);
}

void ConfigurationStore::fail(StoreError::Kind kind, std::string_view what) const {
    std::string message = "The configuration store " + quoted(path_) + " " + std::string(what);
    if (db_.get()) {
        const int code = sqlite3_extended_errcode(db_.get());
        noteResult(code);
        if ((code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB) kind = StoreError::Kind::corrupt;
        if (sqliteFoundNoRoom(db_.get(), code)) kind = StoreError::Kind::diskFull;
    }
    if (db_.get()) message += ": " + std::string(sqlite3_errmsg(db_.get()));
    message += ".";
    throw StoreError(kind, std::move(message));
}

// Steps a bound write statement to its end (one implicit transaction) and tells whether it
// changed a row.
bool ConfigurationStore::writeOne(sqlite3_stmt* statement, std::string_view what) {
    StatementUse use(statement);
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) fail(StoreError::Kind::writeFailed, what);
    return sqlite3_changes(db_.get()) > 0;
}

std::vector<StoredConfigurationSummary> ConfigurationStore::list(std::vector<StoredRowProblem>* problems) const {
    struct Listed {
        std::string id;
        std::string name;
        std::int64_t savedAt;
    };
    std::vector<Listed> listed;
    {
        sqlite3_stmt* statement = statements_->list.get();
        StatementUse use(statement);
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            listed.push_back({columnText(statement, 0), columnText(statement, 1), sqlite3_column_int64(statement, 2)});
        if (rc != SQLITE_DONE) fail(StoreError::Kind::readFailed, "could not list its configurations");
    }
    std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
        if (const int folded = compareFoldingAsciiCase(a.name, b.name); folded != 0) return folded < 0;
        if (a.name != b.name) return a.name < b.name;
        return a.id < b.id;
    });

    std::vector<StoredConfigurationSummary> rows;
    rows.reserve(listed.size());
    for (Listed& row : listed) {
        const std::optional<Uuid> id = Uuid::parse(row.id);
        if (!id) {
            if (problems)
                problems->push_back(
                    {std::move(row.id), std::move(row.name), "The stored identifier is not a valid UUID."});
            continue;
        }
        rows.push_back({*id, std::move(row.name), fromMilliseconds(row.savedAt)});
    }
    return rows;
}

bool ConfigurationStore::contains(const Uuid& id) const {
    sqlite3_stmt* statement = statements_->contains.get();
    StatementUse use(statement);
    const std::string key = id.text();
    bindText(statement, 1, key);
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) fail(StoreError::Kind::readFailed, "could not look up a configuration");
    return false;
}

std::optional<std::string> ConfigurationStore::loadCoding(const Uuid& id) const { return loadStoredCoding(id.text()); }

std::optional<std::string> ConfigurationStore::loadStoredCoding(std::string_view key) const {
    std::optional<CodingWithParts> stored = readCoding(key, /*withParts=*/false);
    dropCachedPages();
    if (stored) return std::move(stored->text);
    return std::nullopt;
}

std::optional<CodingWithParts> ConfigurationStore::loadCodingWithParts(const Uuid& id) const {
    std::optional<CodingWithParts> stored = readCoding(id.text(), /*withParts=*/true);
    dropCachedPages();
    return stored;
}

void ConfigurationStore::dropCachedPages() const {
    // Reading a coding of megabytes fills SQLite's page cache (2 MB) with pages of that text, which
    // the coding read from them now holds and no later call reads again: they would stay in memory
    // as long as the store is open.
    sqlite3_db_release_memory(db_.get());
}

std::optional<ConfigurationStore::Head> ConfigurationStore::readHead(std::string_view key) const {
    sqlite3_stmt* statement = statements_->head.get();
    StatementUse use(statement);
    bindText(statement, 1, key);
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) fail(StoreError::Kind::readFailed, "could not read a configuration");
    return Head{sqlite3_column_int64(statement, 0), columnText(statement, 1), sqlite3_column_int(statement, 2) == 1,
                static_cast<std::size_t>(sqlite3_column_int64(statement, 3)), sqlite3_column_int64(statement, 4)};
}

namespace {

// A part's row as the store lists it for its configuration.
struct PartRow {
    sqlite3_int64 rowid = 0;
    std::uint64_t size = 0;
    bool bytes = true;
};

// Appends a value read by `statement` as SQLite gives it as text: bytes as they are, anything else
// (which no version of ours stores) converted, as a text in a file that keeps UTF-16.
void appendAsText(sqlite3_stmt* statement, std::string& out, int column = 0) {
    if (sqlite3_column_type(statement, column) == SQLITE_BLOB) out += columnBytes(statement, column);
    else out += columnText(statement, column);
}

// Reads `size` bytes at `offset` of the open blob into `out`, a chunk at a time: the string's fresh
// pages are touched between SQLite's reads of the row's pages, where a save on the store's thread
// can step aside, not all at once before them.
int readBlob(sqlite3_blob* blob, std::string& out, int offset, int size) {
    constexpr int chunk = 256 * 1024;
    int rc = SQLITE_OK;
    for (int at = 0; rc == SQLITE_OK && at < size; at += chunk) {
        const int n = std::min(chunk, size - at);
        const std::size_t from = out.size();
        out.resize(from + static_cast<std::size_t>(n));
        rc = sqlite3_blob_read(blob, out.data() + from, n, offset + at);
    }
    return rc;
}

} // namespace

std::optional<CodingWithParts> ConfigurationStore::readCoding(std::string_view key, bool withParts) const {
    const std::optional<Head> head = readHead(key);
    if (!head) {
        confirmNotStored(key);
        return std::nullopt;
    }
    const auto damaged = [&](const std::string& why) {
        // Noted like the damage SQLite reports, so the next start checks every page.
        damageSeen_ = true;
        throw StoreError(StoreError::Kind::corrupt,
                         "The configuration store " + quoted(path_) + " is damaged: " + why + ".");
    };
    const auto readFailed = [&](int rc) {
        noteResult(rc);
        fail(StoreError::Kind::readFailed, "could not read a configuration");
    };

    // A coding is large (megabytes): its bytes are read straight into the string that is returned,
    // instead of letting SQLite gather each part into a buffer of its own first and copying that.
    // What is not kept as bytes is read as SQLite gives it as text.
    const auto readValue = [&](sqlite3_stmt* statement, sqlite3_int64 rowid, std::string& out) {
        StatementUse use(statement);
        sqlite3_bind_int64(statement, 1, rowid);
        const int rc = sqlite3_step(statement);
        if (rc != SQLITE_ROW) readFailed(rc);
        appendAsText(statement, out);
    };
    std::string restText;
    sqlite3_blob* rest = nullptr;
    std::size_t restSize = 0;
    if (head->restIsBytes) {
        const int rc = sqlite3_blob_open(db_.get(), "main", "configurations", "rest", head->rowid, 0, &rest);
        if (rc != SQLITE_OK) readFailed(rc);
        restSize = static_cast<std::size_t>(sqlite3_blob_bytes(rest));
    } else {
        readValue(statements_->restOf.get(), head->rowid, restText);
        restSize = restText.size();
    }
    const std::unique_ptr<sqlite3_blob, int (*)(sqlite3_blob*)> closeRest(rest, &sqlite3_blob_close);
    // Reads `size` bytes of the rest at `from` into the coding.
    const auto appendRest = [&](std::string& out, std::size_t from, std::size_t size) {
        if (rest) return readBlob(rest, out, static_cast<int>(from), static_cast<int>(size));
        out.append(restText, from, size);
        return SQLITE_OK;
    };
    const std::optional<std::vector<PartPlace>> places = readPlaces(head->places, restSize);
    if (!places) damaged("the places of a configuration's parts do not read");

    int rc = SQLITE_OK;
    std::map<std::uint32_t, PartRow> rows;
    if (!places->empty()) {
        sqlite3_stmt* statement = statements_->partsOf.get();
        StatementUse use(statement);
        sqlite3_bind_int64(statement, 1, head->rowid);
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            const sqlite3_int64 number = sqlite3_column_int64(statement, 0);
            if (number < 1 || number > std::numeric_limits<std::uint32_t>::max()) continue;
            rows[static_cast<std::uint32_t>(number)] = {sqlite3_column_int64(statement, 1),
                                                        static_cast<std::uint64_t>(sqlite3_column_int64(statement, 2)),
                                                        sqlite3_column_int(statement, 3) == 1};
        }
        if (rc != SQLITE_DONE) readFailed(rc);
    }
    std::uint64_t size = restSize;
    for (const PartPlace& place : *places) {
        const auto row = rows.find(place.number);
        if (row == rows.end()) damaged("a part of a configuration is missing");
        size += row->second.size;
    }
    CodingWithParts coding;
    coding.savedAt = fromMilliseconds(head->savedAt);
    coding.text.reserve(static_cast<std::size_t>(size));
    if (withParts) coding.parts.reserve(places->size());
    std::size_t from = 0;
    sqlite3_blob* part = nullptr;
    const auto closePart = [&part] {
        sqlite3_blob_close(part);
        part = nullptr;
    };
    try {
        for (const PartPlace& place : *places) {
            rc = appendRest(coding.text, from, place.at - from);
            if (rc != SQLITE_OK) readFailed(rc);
            from = place.at;
            const PartRow& row = rows[place.number];
            const std::size_t at = coding.text.size();
            if (row.bytes) {
                rc = part ? sqlite3_blob_reopen(part, row.rowid)
                          : sqlite3_blob_open(db_.get(), "main", "coding_parts", "text", row.rowid, 0, &part);
                if (rc == SQLITE_OK) rc = readBlob(part, coding.text, 0, sqlite3_blob_bytes(part));
                if (rc != SQLITE_OK) readFailed(rc);
            } else {
                readValue(statements_->partOf.get(), row.rowid, coding.text);
            }
            if (withParts) coding.parts.push_back({place.number, {at, coding.text.size()}});
        }
        rc = appendRest(coding.text, from, restSize - from);
        if (rc != SQLITE_OK) readFailed(rc);
    } catch (...) {
        closePart();
        throw;
    }
    closePart();
    return coding;
}

void ConfigurationStore::confirmNotStored(std::string_view key) const {
    sqlite3_stmt* statement = statements_->unindexed.get();
    StatementUse use(statement);
    bindText(statement, 1, key);
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) return;
    if (rc != SQLITE_ROW) fail(StoreError::Kind::readFailed, "could not read a configuration");
    // Noted like the damage SQLite reports, so the next start checks every page.
    damageSeen_ = true;
    throw StoreError(StoreError::Kind::corrupt, "The configuration store " + quoted(path_) +
                                                    " is damaged: its index does not find a configuration "
                                                    "that the store holds.");
}

std::optional<std::uintmax_t> ConfigurationStore::codingSize(const Uuid& id) const {
    const std::string key = id.text();
    const std::optional<Head> head = readHead(key);
    if (!head) return std::nullopt;
    // Blob handles and the parts' headers know the sizes, without any overflow page.
    sqlite3_blob* rest = nullptr;
    const int rc = sqlite3_blob_open(db_.get(), "main", "configurations", "rest", head->rowid, 0, &rest);
    std::optional<std::uintmax_t> size;
    if (rc == SQLITE_OK) size = static_cast<std::uintmax_t>(sqlite3_blob_bytes(rest));
    else noteResult(rc);
    sqlite3_blob_close(rest);
    const std::optional<std::vector<PartPlace>> places = size ? readPlaces(head->places, *size) : std::nullopt;
    if (!places) return std::nullopt;
    std::map<std::uint32_t, std::uint64_t> sizes;
    {
        sqlite3_stmt* statement = statements_->partsOf.get();
        StatementUse use(statement);
        sqlite3_bind_int64(statement, 1, head->rowid);
        while (sqlite3_step(statement) == SQLITE_ROW)
            sizes[static_cast<std::uint32_t>(sqlite3_column_int64(statement, 0))] =
                static_cast<std::uint64_t>(sqlite3_column_int64(statement, 2));
    }
    for (const PartPlace& place : *places) {
        const auto found = sizes.find(place.number);
        if (found == sizes.end()) return std::nullopt;
        *size += found->second;
    }
    return size;
}

std::vector<StoredRowProblem> ConfigurationStore::forEach(const std::function<void(const StoredRow&)>& visit) const {
    std::vector<StoredRowProblem> problems;
    // The summaries first, then one coding at a time: only one big coding is in memory at once,
    // and no statement is running while `visit` works (it may write to the store).
    const std::vector<StoredConfigurationSummary> rows = list(&problems);
    for (const StoredConfigurationSummary& row : rows) {
        StoredRow whole{row.id, row.name, row.savedAt, {}};
        const std::string key = row.id.text();
        try {
            std::optional<std::string> coding = loadStoredCoding(key);
            if (!coding) continue; // removed by an earlier visit
            whole.coding = std::move(*coding);
        } catch (const StoreError& error) {
            problems.push_back({key, row.name, error.what()});
            continue;
        }
        try {
            visit(whole);
        } catch (const std::bad_alloc&) {
            problems.push_back({row.id.text(), row.name,
                                "The configuration is too large to read: there is not enough memory for it."});
        } catch (const std::exception& error) {
            problems.push_back({row.id.text(), row.name, error.what()});
        }
    }
    return problems;
}

void ConfigurationStore::failForRoom(const StoreError& error, std::string_view what, std::uintmax_t bytes,
                                     std::uintmax_t replaced) const {
    if (error.kind() != StoreError::Kind::diskFull) throw error;
    const fs::path folder = path_.has_parent_path() ? path_.parent_path() : fs::path(".");
    const std::uintmax_t needed = roomToSave(bytes, replaced);
    // (Not what is free: the message is told again when it changes, and what is free changes as
    // other programs write.)
    throw StoreError(StoreError::Room{folder, needed}, "The configuration store " + quoted(path_) + " " +
                                                           std::string(what) + ": the disk is full. It needs about " +
                                                           megabytes(needed) + " of free space there.");
}

void ConfigurationStore::check(int result, std::string_view what) const {
    if (result != SQLITE_OK) fail(StoreError::Kind::writeFailed, what);
}

void ConfigurationStore::writeParts(std::int64_t serial, const CodingChange& change, StoreClock::time_point savedAt,
                                    std::string_view what, const std::map<std::uint32_t, std::size_t>& heldLengths) {
    const std::int64_t time = toMilliseconds(savedAt);
    for (const CodingChange::Part& part : change.parts) {
        // Written over its row where it has one: a text as long as the one before is written over
        // where it is, only the pages whose bytes differ. One of another length is written anew,
        // its old text first giving up its pages, which the new one takes: written in one step,
        // the new text was put beside the old, and the file grew by it.
        if (const auto held = heldLengths.find(part.number);
            held != heldLengths.end() && held->second > 0 && held->second != part.text.size()) {
            sqlite3_stmt* release = statements_->releasePart.get();
            sqlite3_bind_int64(release, 1, serial);
            sqlite3_bind_int64(release, 2, part.number);
            writeOne(release, what);
        }
        sqlite3_stmt* statement = statements_->writePart.get();
        sqlite3_bind_int64(statement, 1, serial);
        sqlite3_bind_int64(statement, 2, part.number);
        sqlite3_bind_int64(statement, 3, time);
        bindBytes(statement, 4, part.text);
        if (writeOne(statement, what)) continue;
        statement = statements_->addPart.get();
        sqlite3_bind_int64(statement, 1, serial);
        sqlite3_bind_int64(statement, 2, part.number);
        sqlite3_bind_int64(statement, 3, time);
        bindBytes(statement, 4, part.text);
        writeOne(statement, what);
    }
}

bool ConfigurationStore::insertRow(const Uuid& id, std::string_view name, const CodingChange& change,
                                   StoreClock::time_point savedAt) {
    constexpr std::string_view what = "could not add a configuration";
    Transaction transaction(db_.get());
    check(transaction.begun(), what);
    const std::string key = id.text();
    sqlite3_stmt* statement = statements_->insert.get();
    bindText(statement, 1, key);
    bindText(statement, 2, name);
    sqlite3_bind_int64(statement, 3, toMilliseconds(savedAt));
    const std::string places = placesText(change.places);
    bindText(statement, 4, places);
    bindBytes(statement, 5, change.rest);
    if (!writeOne(statement, what)) return false;
    const std::int64_t serial = sqlite3_last_insert_rowid(db_.get());
    // Parts left by a row of this serial that is gone (none a version of ours leaves) are not its.
    sqlite3_stmt* stale = statements_->removeParts.get();
    sqlite3_bind_int64(stale, 1, serial);
    writeOne(stale, what);
    writeParts(serial, change, savedAt, what, {});
    check(transaction.commit(), what);
    return true;
}

bool ConfigurationStore::saveRow(const Uuid& id, std::string_view name, const CodingChange& change,
                                 StoreClock::time_point savedAt, bool whole,
                                 std::optional<StoreClock::time_point> savedBefore) {
    constexpr std::string_view what = "could not save a configuration";
    Transaction transaction(db_.get());
    check(transaction.begun(), what);
    const std::string key = id.text();
    // A row deleted while its save was pending stays deleted.
    const std::optional<Head> head = readHead(key);
    if (!head) return false;
    if (savedBefore && toMilliseconds(*savedBefore) != head->savedAt) throw CodingOutOfStep();
    std::set<std::uint32_t> held;
    if (!whole)
        if (const auto places = readPlaces(head->places, std::numeric_limits<std::size_t>::max()))
            for (const PartPlace& place : *places) held.insert(place.number);
    std::set<std::uint32_t> written, placed;
    for (const CodingChange::Part& part : change.parts) written.insert(part.number);
    for (const PartPlace& place : change.places) {
        placed.insert(place.number);
        if (!written.contains(place.number) && !held.contains(place.number)) throw CodingOutOfStep();
    }
    const std::string places = placesText(change.places);

    // What the row holds already is not written again: an edit and its undo save nothing, and a
    // part coded again as it was keeps its row.
    CodingChange parts;
    std::map<std::uint32_t, std::size_t> heldLengths;
    bool differs = whole || places != head->places;
    if (!differs) {
        sqlite3_stmt* statement = statements_->nameAndRest.get();
        StatementUse use(statement);
        sqlite3_bind_int64(statement, 1, head->rowid);
        if (sqlite3_step(statement) != SQLITE_ROW) fail(StoreError::Kind::readFailed, what);
        std::string rest;
        appendAsText(statement, rest, 1);
        differs = columnText(statement, 0) != name || rest != change.rest;
    }
    for (const CodingChange::Part& part : change.parts) {
        if (held.contains(part.number)) {
            sqlite3_stmt* statement = statements_->partText.get();
            StatementUse use(statement);
            sqlite3_bind_int64(statement, 1, head->rowid);
            sqlite3_bind_int64(statement, 2, part.number);
            std::string stored;
            if (sqlite3_step(statement) == SQLITE_ROW) appendAsText(statement, stored);
            if (stored == part.text) continue;
            heldLengths[part.number] = stored.size();
        }
        parts.parts.push_back(part);
    }
    const bool removes = std::any_of(held.begin(), held.end(), [&](std::uint32_t n) { return !placed.contains(n); });
    if (!differs && parts.parts.empty() && !removes) return false;

    // A rest of another length gives up its pages first, as a part does (writeParts).
    if (head->restLength > 0 && head->restLength != change.rest.size()) {
        sqlite3_stmt* release = statements_->releaseRest.get();
        sqlite3_bind_int64(release, 1, head->rowid);
        writeOne(release, what);
    }
    sqlite3_stmt* statement = statements_->save.get();
    bindText(statement, 1, key);
    bindText(statement, 2, name);
    sqlite3_bind_int64(statement, 3, toMilliseconds(savedAt));
    bindText(statement, 4, places);
    bindBytes(statement, 5, change.rest);
    writeOne(statement, what);
    if (whole) {
        sqlite3_stmt* all = statements_->removeParts.get();
        sqlite3_bind_int64(all, 1, head->rowid);
        writeOne(all, what);
    } else {
        for (const std::uint32_t number : held) {
            if (placed.contains(number)) continue;
            sqlite3_stmt* gone = statements_->removePart.get();
            sqlite3_bind_int64(gone, 1, head->rowid);
            sqlite3_bind_int64(gone, 2, number);
            writeOne(gone, what);
        }
    }
    writeParts(head->rowid, parts, savedAt, what, heldLengths);
    check(transaction.commit(), what);
    return true;
}

bool ConfigurationStore::insert(const Uuid& id, std::string_view name, std::string_view coding,
                                StoreClock::time_point savedAt) {
    return insert(id, name, CodingChange::whole(coding, splitCoding(coding)), savedAt);
}

bool ConfigurationStore::insert(const Uuid& id, std::string_view name, const CodingChange& change,
                                StoreClock::time_point savedAt) {
    try {
        return insertRow(id, name, change, savedAt);
    } catch (const StoreError& error) {
        failForRoom(error, "could not add a configuration", change.bytes());
    }
}

bool ConfigurationStore::save(const Uuid& id, std::string_view name, std::string_view coding,
                              StoreClock::time_point savedAt) {
    const std::uintmax_t replaced = codingSize(id).value_or(0);
    const CodingChange change = CodingChange::whole(coding, splitCoding(coding));
    try {
        return saveRow(id, name, change, savedAt, /*whole=*/true);
    } catch (const StoreError& error) {
        failForRoom(error, "could not save a configuration", change.bytes(), replaced);
    }
}

bool ConfigurationStore::save(const Uuid& id, std::string_view name, const CodingChange& change,
                              StoreClock::time_point savedAt, std::optional<StoreClock::time_point> savedBefore) {
    try {
        return saveRow(id, name, change, savedAt, /*whole=*/false, savedBefore);
    } catch (const CodingOutOfStep&) {
        throw;
    } catch (const StoreError& error) {
        failForRoom(error, "could not save a configuration", change.bytes());
    }
}

bool ConfigurationStore::rename(const Uuid& id, std::string_view name, StoreClock::time_point savedAt) {
    sqlite3_stmt* statement = statements_->rename.get();
    const std::string key = id.text();
    bindText(statement, 1, key);
    bindText(statement, 2, name);
    sqlite3_bind_int64(statement, 3, toMilliseconds(savedAt));
    return writeOne(statement, "could not rename a configuration");
}

bool ConfigurationStore::remove(const Uuid& id) { return removeStored(id.text()); }

bool ConfigurationStore::removeStored(std::string_view key) {
    constexpr std::string_view what = "could not delete a configuration";
    Transaction transaction(db_.get());
    check(transaction.begun(), what);
    // Its parts (named by the row, which goes after them), and what it showed: left behind, they
    // would be harmless (they are read only with the row), but they would take room.
    for (sqlite3_stmt* rest : {statements_->removeRowParts.get(), statements_->removeView.get()}) {
        bindText(rest, 1, key);
        writeOne(rest, what);
    }
    sqlite3_stmt* statement = statements_->remove.get();
    bindText(statement, 1, key);
    const bool removed = writeOne(statement, what);
    check(transaction.commit(), what);
    return removed;
}

bool ConfigurationStore::saveViewState(const Uuid& id, std::string_view state, StoreClock::time_point savedAt) {
    sqlite3_stmt* statement = statements_->saveView.get();
    const std::string key = id.text();
    bindText(statement, 1, key);
    sqlite3_bind_int64(statement, 2, toMilliseconds(savedAt));
    bindText(statement, 3, state);
    return writeOne(statement, "could not save what a configuration shows");
}

std::optional<std::string> ConfigurationStore::loadViewState(const Uuid& id) const {
    sqlite3_stmt* statement = statements_->loadView.get();
    StatementUse use(statement);
    const std::string key = id.text();
    bindText(statement, 1, key);
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) return columnText(statement, 0);
    if (rc != SQLITE_DONE) fail(StoreError::Kind::readFailed, "could not read what a configuration shows");
    return std::nullopt;
}

std::size_t CodingChange::bytes() const {
    std::size_t total = rest.size();
    for (const Part& part : parts) total += part.text.size();
    return total;
}

CodingChange CodingChange::whole(std::string_view coding, const SplitCoding& split) {
    CodingChange change;
    change.rest = split.rest;
    change.places = split.places;
    change.parts.reserve(split.parts.size());
    for (const PartInCoding& part : split.parts)
        change.parts.push_back(
            {part.number, std::string(coding.substr(part.range.first, part.range.second - part.range.first))});
    return change;
}

CodingOutOfStep::CodingOutOfStep()
    : StoreError(Kind::writeFailed,
                 "The stored configuration is not the text it was last saved as; it is saved in full next time.") {}

bool sqliteFoundNoRoom(sqlite3* db, int code) {
    const int primary = code & 0xff;
    if (primary == SQLITE_FULL) return true;
    if ((primary != SQLITE_IOERR && primary != SQLITE_CANTOPEN) || !db) return false;
    if (isNoRoom(sqlite3_system_errno(db)) || isNoRoom(lastFileError(db))) return true;
    const char* file = sqlite3_db_filename(db, "main");
    return primary == SQLITE_CANTOPEN && file && *file && noRoomToMakeBeside(file);
}

std::optional<std::uintmax_t> freeRoom(const fs::path& folder) {
    std::error_code error;
    const fs::space_info space = fs::space(folder, error);
    if (error) return std::nullopt;
    return space.available;
}

std::uintmax_t roomToSave(std::uintmax_t bytes, std::uintmax_t replaced) {
    // A page of the log carries a frame header, and a save writes some pages beside its coding's.
    const auto withPages = [](std::uintmax_t size) { return size + size / 64 + 64 * 1024; };
    return withPages(bytes) + (bytes > replaced ? withPages(bytes - replaced) : 0);
}

int ConfigurationStore::afterCommit(void* self, sqlite3* db, const char* name, int pages) {
    // SQLite folds the log into the file once it holds a thousand pages, and the log keeps its
    // length until a later write starts it over: after a large save it stayed as long as the save.
    // A log past the length it is kept at is folded in and cut to nothing; never waiting for a
    // reader, so a busy store folds it at a later commit.
    const auto* store = static_cast<const ConfigurationStore*>(self);
    if (std::uintmax_t(std::max(pages, 0)) * store->pageSize_ < kLogKeptBytes) return SQLITE_OK;
    sqlite3_busy_timeout(db, 0);
    sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(db, kBusyMilliseconds);
    // The commit is whole in the log whatever the checkpoint did (a disk too full for the file to
    // grow leaves it there for the next one).
    return SQLITE_OK;
}

} // namespace kq
