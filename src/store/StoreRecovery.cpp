#include "store/StoreRecovery.h"

#include <fcntl.h>
#include <unistd.h>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <new>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "model/Limits.h"
#include "model/Uuid.h"
#include "store/ConfigurationLibrary.h"
#include "store/SqliteConnection.h"

namespace kq {

namespace fs = std::filesystem;

namespace {

std::string named(const fs::path& path) { return "\"" + path.string() + "\""; }

std::string rowText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text) return {};
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// The fields of a database header that SQLite checks, put right where they are damaged, with
// `pageSize` and the text `encoding` (1 UTF-8, 2 and 3 UTF-16); the rest of the header (counters,
// the schema's version) is kept.
bool rewriteHeader(const fs::path& file, unsigned pageSize, unsigned char encoding) {
    std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
    unsigned char header[100] = {};
    if (!stream.read(reinterpret_cast<char*>(header), sizeof header)) return false;
    std::memcpy(header, "SQLite format 3", 16);
    header[16] = static_cast<unsigned char>((pageSize >> 8) & 0xff);
    header[17] = static_cast<unsigned char>(pageSize == 65536 ? 1 : pageSize & 0xff);
    for (int at : {18, 19})
        if (header[at] != 1 && header[at] != 2) header[at] = 1;
    header[20] = 0;  // no bytes reserved at the end of each page
    header[21] = 64; // the payload fractions every database has
    header[22] = 32;
    header[23] = 32;
    std::fill(header + 28, header + 32, 0); // the size in pages: taken from the file instead
    std::fill(header + 52, header + 56, 0); // no auto-vacuum
    std::fill(header + 64, header + 68, 0);
    std::fill(header + 72, header + 92, 0);
    if (header[44] != 0 || header[45] != 0 || header[46] != 0 || header[47] < 1 || header[47] > 4) {
        std::fill(header + 44, header + 47, 0);
        header[47] = 4;
    }
    std::fill(header + 56, header + 59, 0);
    header[59] = encoding;
    stream.seekp(0);
    return static_cast<bool>(stream.write(reinterpret_cast<const char*>(header), sizeof header).flush());
}

std::string dayOf(StoreClock::time_point when) {
    const std::time_t time = StoreClock::to_time_t(when);
    std::tm local{};
    localtime_r(&time, &local);
    char text[16] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

bool present(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

} // namespace

bool canSetAside(const fs::path& store) {
    const fs::path folder = store.has_parent_path() ? store.parent_path() : fs::path(".");
    return present(store) && ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

namespace {

bool nameTaken(const fs::path& target) {
    bool taken = present(target);
    for (const char* suffix : storeCompanionSuffixes) taken = taken || present(storeCompanion(target, suffix));
    return taken;
}

// The first set-aside name of the day that neither the store nor any of its companions holds.
fs::path freeSetAsideName(const fs::path& store, StoreClock::time_point now) {
    const fs::path folder = store.parent_path();
    const std::string stem = store.stem().string() + "-set-aside-" + dayOf(now);
    const std::string extension = store.extension().string();
    for (int number = 1; number < 1000; ++number) {
        const fs::path target = folder / (stem + (number > 1 ? "-" + std::to_string(number) : "") + extension);
        if (!nameTaken(target)) return target;
    }
    throw StoreError(StoreError::Kind::cannotOpen, "The configuration store " + named(store) +
                                                       " could not be set aside: every name for it is taken.");
}

// The companions first and the store last, so the store is never left beside a log that is not
// its own; what moved goes back when a later move fails. Files already moved (by a replacement
// that was stopped) are passed over.
void moveAside(const fs::path& store, const fs::path& target) {
    std::vector<std::pair<fs::path, fs::path>> moved;
    std::error_code error;
    std::string failed;
    for (const char* suffix : storeCompanionSuffixes) {
        const fs::path from = storeCompanion(store, suffix);
        if (!present(from)) continue;
        fs::rename(from, storeCompanion(target, suffix), error);
        if (error) {
            failed = from.string();
            break;
        }
        moved.emplace_back(from, storeCompanion(target, suffix));
    }
    if (!error) {
        if (!present(store)) return;
        fs::rename(store, target, error);
        if (!error) return;
        failed = store.string();
    }
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        std::error_code ignored;
        fs::rename(it->second, it->first, ignored);
    }
    throw StoreError(StoreError::Kind::cannotOpen, "The configuration store could not be set aside: \"" + failed +
                                                       "\" could not be renamed (" + error.message() +
                                                       "). Nothing was moved.");
}

} // namespace

fs::path setAsideStore(const fs::path& store, StoreClock::time_point now) {
    const fs::path target = freeSetAsideName(store, now);
    moveAside(store, target);
    return target;
}

struct DamagedStoreReader::Source {
    Connection connection;
    bool utf8 = true;
    // Codings kept in parts (a store of schema 2), or whole in their rows.
    bool inParts = false;
    sqlite3* db() const { return connection.get(); }
};

DamagedStoreReader::DamagedStoreReader(const fs::path& store) {
    try {
        // With its log and journal, which SQLite replays or rolls back on the snapshot; without
        // them when they keep the store from being read (a log of another database).
        bool companions = false;
        for (const char* suffix : {"-wal", "-journal"})
            companions = companions || present(storeCompanion(store, suffix));
        const bool withLog = open(store, true);
        const bool opened = withLog || (companions && open(store, false));
        if (opened) listRows();
        // Page by page, the log is read as SQLite read it: over the file, unless SQLite could only
        // read the file without it.
        walkPages(store, opened, withLog || !opened);
        if (opened && !withLog) markOlderSaves(store);
        if (rows_.empty() && problem_.empty()) problem_ = "It holds no configuration.";
    } catch (const StoreError& error) {
        rows_.clear();
        problem_ = error.what();
        if (error.kind() == StoreError::Kind::diskFull) {
            outOfRoom_ = error.room()
                             ? *error.room()
                             : StoreError::Room{store.has_parent_path() ? store.parent_path() : fs::path("."), 0};
            outOfRoomIn_ = error.rooms().empty() ? std::vector<StoreError::Room>{*outOfRoom_} : error.rooms();
        }
    } catch (const std::bad_alloc&) {
        rows_.clear();
        problem_ = "There is not enough memory to read it.";
    } catch (const std::exception& error) {
        problem_ = error.what();
    }
}

DamagedStoreReader::~DamagedStoreReader() = default;

namespace {

// SQLite found no room beside a snapshot for what it writes there as it reads it.
struct NoRoomBesideSnapshot {};

} // namespace

bool DamagedStoreReader::open(const fs::path& store, bool withCompanions) {
    // SQLite writes beside the snapshot as it recovers it (the log's index, a journal rolled back):
    // where a disk has no room for that, the snapshot is made in the next place; with none left, it
    // is told as a full disk, never taken for damage, naming every place with what it needs there.
    std::vector<StoreError::Room> full;
    const auto noRoomAnywhere = [&] {
        return StoreError(full, "The configuration store " + named(store) +
                                    " could not be copied to be read: the disk is full. It needs " + roomsWanted(full) +
                                    ".");
    };
    for (;;) {
        source_.reset();
        snapshot_.reset();
        std::vector<fs::path> passOver;
        for (const StoreError::Room& room : full) passOver.push_back(room.folder);
        try {
            snapshot_ = std::make_unique<StoreSnapshot>(store, withCompanions, passOver);
        } catch (const StoreError& error) {
            if (error.kind() != StoreError::Kind::diskFull || full.empty()) throw;
            full.insert(full.end(), error.rooms().begin(), error.rooms().end());
            throw noRoomAnywhere();
        } catch (const std::exception&) {
            if (full.empty()) throw;
            throw noRoomAnywhere();
        }
        try {
            return readSnapshot();
        } catch (const NoRoomBesideSnapshot&) {
            full.push_back(snapshot_->room());
        }
    }
}

bool DamagedStoreReader::readSnapshot() {
    const auto noRoomFor = [this](int code) {
        if (sqliteFoundNoRoom(source_->db(), code)) throw NoRoomBesideSnapshot{};
    };
    const auto connect = [this, &noRoomFor] {
        source_ = std::make_unique<Source>();
        // A connection that may write, so SQLite recovers the snapshot; defensive, since the
        // file may hold anything.
        if (const int rc = source_->connection.open(snapshot_->path(), SQLITE_OPEN_READWRITE); rc != SQLITE_OK) {
            noRoomFor(rc);
            problem_ = source_->db() ? sqlite3_errmsg(source_->db()) : "It cannot be opened.";
            return false;
        }
        sqlite3_db_config(source_->db(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(source_->db(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_exec(source_->db(), "PRAGMA cell_size_check = ON", nullptr, nullptr, nullptr);
        // Our table, with the columns read from it: a coding whole in its row, or kept in parts.
        const auto columns = [&](const char* table, const char* wanted) {
            const std::string sql = std::string("SELECT count(*) FROM sqlite_schema s, pragma_table_info('") + table +
                                    "') c WHERE s.type = 'table' AND s.name = '" + table + "' AND c.name IN (" +
                                    wanted + ")";
            const Statement count = prepareStatement(source_->db(), sql.c_str());
            const int rc = count.get() ? sqlite3_step(count.get()) : sqlite3_errcode(source_->db());
            if (rc != SQLITE_ROW) {
                noRoomFor(rc);
                problem_ = std::string("It cannot be read (") + sqlite3_errmsg(source_->db()) + ").";
                return -1;
            }
            return sqlite3_column_int(count.get(), 0);
        };
        const int inParts = columns("configurations", "'serial', 'id', 'name', 'saved_at', 'parts', 'rest'");
        if (inParts < 0) return false;
        source_->inParts = inParts == 6;
        if (source_->inParts) {
            if (columns("coding_parts", "'configuration', 'part', 'saved_at', 'text'") != 4) {
                if (problem_.empty()) problem_ = "It holds no table of the configurations' parts.";
                return false;
            }
        } else {
            const int whole = columns("configurations", "'id', 'name', 'saved_at', 'coding'");
            if (whole < 0) return false;
            if (whole != 4) {
                problem_ = "It holds no table of configurations.";
                return false;
            }
        }
        const Statement encoding = prepareStatement(source_->db(), "PRAGMA encoding");
        source_->utf8 =
            encoding.get() && sqlite3_step(encoding.get()) == SQLITE_ROW && rowText(encoding.get(), 0) == "UTF-8";
        return true;
    };
    if (connect()) {
        problem_.clear();
        return true;
    }
    const std::string firstProblem = problem_;

    // A damaged header hides pages that may be whole: put right what SQLite checks in it and try
    // each page size, the one it names first.
    std::string header(100, '\0');
    {
        std::ifstream in(snapshot_->path(), std::ios::binary);
        if (!in.read(header.data(), 100)) {
            source_.reset();
            return false;
        }
    }
    std::vector<unsigned> sizes;
    const unsigned given = (static_cast<unsigned char>(header[16]) << 8) | static_cast<unsigned char>(header[17]);
    const unsigned stated = given == 1 ? 65536 : given;
    if (stated >= 512 && stated <= 65536 && (stated & (stated - 1)) == 0) sizes.push_back(stated);
    for (unsigned size : {4096u, 1024u, 2048u, 8192u, 16384u, 32768u, 65536u, 512u})
        if (std::find(sizes.begin(), sizes.end(), size) == sizes.end()) sizes.push_back(size);
    // The text encoding too: a valid but wrong one garbles the schema's text.
    std::vector<unsigned char> encodings;
    if (header[56] == 0 && header[57] == 0 && header[58] == 0 && header[59] >= 1 && header[59] <= 3)
        encodings.push_back(static_cast<unsigned char>(header[59]));
    for (unsigned char encoding : {1, 2, 3})
        if (std::find(encodings.begin(), encodings.end(), encoding) == encodings.end()) encodings.push_back(encoding);
    for (unsigned size : sizes) {
        for (unsigned char encoding : encodings) {
            source_.reset();
            if (!rewriteHeader(snapshot_->path(), size, encoding)) {
                problem_ = firstProblem;
                return false;
            }
            if (connect()) {
                problem_.clear();
                return true;
            }
        }
    }
    source_.reset();
    problem_ = firstProblem;
    return false;
}

namespace {

// Row numbers of a table (a fixed name of ours) from both ends: a damaged page stops a walk, and
// the rows past it are reached from the other end.
std::set<std::int64_t> rowidsFromBothEnds(sqlite3* db, const std::string& table) {
    std::set<std::int64_t> seen;
    for (const char* order : {"", " DESC"}) {
        const Statement walk =
            prepareStatement(db, ("SELECT rowid FROM " + table + " NOT INDEXED ORDER BY rowid" + order).c_str());
        if (!walk.get()) break;
        while (sqlite3_step(walk.get()) == SQLITE_ROW)
            if (!seen.insert(sqlite3_column_int64(walk.get(), 0)).second) break;
    }
    return seen;
}

} // namespace

void DamagedStoreReader::listRows() {
    sqlite3* db = source_->db();
    std::set<std::int64_t> seen = rowidsFromBothEnds(db, "configurations");
    // The index of ids names every row too, with its number, in pages of its own: rows whose
    // table pages the walks did not reach are looked up by number, or at least counted.
    std::map<std::int64_t, std::string> indexed;
    {
        const Statement walk =
            prepareStatement(db, "SELECT rowid, id FROM configurations INDEXED BY sqlite_autoindex_configurations_1 "
                                 "WHERE id IS NOT NULL ORDER BY id");
        while (walk.get() && sqlite3_step(walk.get()) == SQLITE_ROW) {
            const std::int64_t rowid = sqlite3_column_int64(walk.get(), 0);
            indexed.emplace(rowid, rowText(walk.get(), 1));
            seen.insert(rowid);
        }
    }
    if (source_->inParts) listParts();
    const Statement read = prepareStatement(
        db, source_->inParts ? "SELECT id, name, saved_at, parts FROM configurations NOT INDEXED WHERE rowid = ?1"
                             : "SELECT id, name, saved_at FROM configurations NOT INDEXED WHERE rowid = ?1");
    if (!read.get()) return;
    for (const std::int64_t rowid : seen) {
        Row row;
        row.rowid = rowid;
        if (const auto known = indexed.find(rowid); known != indexed.end()) row.id = known->second;
        sqlite3_reset(read.get());
        sqlite3_bind_int64(read.get(), 1, rowid);
        const int rc = sqlite3_step(read.get());
        if (rc == SQLITE_DONE) continue; // an index entry of no row
        if (rc == SQLITE_ROW) {
            row.readable = true;
            row.id = rowText(read.get(), 0);
            row.name = rowText(read.get(), 1);
            row.savedAt = sqlite3_column_int64(read.get(), 2);
            // Its size, from the rows' headers, for the room a copy needs.
            sqlite3_blob* blob = nullptr;
            if (sqlite3_blob_open(db, "main", "configurations", source_->inParts ? "rest" : "coding", rowid, 0,
                                  &blob) == SQLITE_OK)
                row.codingBytes = static_cast<std::uint64_t>(sqlite3_blob_bytes(blob));
            sqlite3_blob_close(blob);
            if (source_->inParts) {
                row.places = rowText(read.get(), 3);
                const auto places = readPlaces(*row.places, static_cast<std::size_t>(row.codingBytes));
                const auto parts = parts_.find(row.rowid);
                for (const PartPlace& place : places ? *places : std::vector<PartPlace>()) {
                    const auto part = parts == parts_.end() ? parts->second.end() : parts->second.find(place.number);
                    if (parts == parts_.end() || part == parts->second.end()) row.partsMissing = true;
                    else row.codingBytes += part->second.bytes;
                }
            }
        } else {
            row.problem = std::string("Its row is damaged (") + sqlite3_errmsg(db) + ").";
        }
        rows_.push_back(std::move(row));
    }
}

void DamagedStoreReader::listParts() {
    sqlite3* db = source_->db();
    // As the rows are listed: from both ends of the table, and through its index.
    std::set<std::int64_t> seen = rowidsFromBothEnds(db, "coding_parts");
    {
        const Statement walk = prepareStatement(db, "SELECT rowid FROM coding_parts INDEXED BY "
                                                    "sqlite_autoindex_coding_parts_1 WHERE configuration IS NOT NULL");
        while (walk.get() && sqlite3_step(walk.get()) == SQLITE_ROW) seen.insert(sqlite3_column_int64(walk.get(), 0));
    }
    // length() of bytes is read from the row's header.
    const Statement read = prepareStatement(
        db, "SELECT configuration, part, saved_at, length(text) FROM coding_parts NOT INDEXED WHERE rowid = ?1");
    if (!read.get()) return;
    for (const std::int64_t rowid : seen) {
        sqlite3_reset(read.get());
        sqlite3_bind_int64(read.get(), 1, rowid);
        if (sqlite3_step(read.get()) != SQLITE_ROW) continue;
        const std::int64_t number = sqlite3_column_int64(read.get(), 1);
        if (number < 1 || number > std::int64_t(0xffffffff)) continue;
        const PartRow found{rowid, sqlite3_column_int64(read.get(), 2),
                            static_cast<std::uint64_t>(sqlite3_column_int64(read.get(), 3))};
        auto [at, added] =
            parts_[sqlite3_column_int64(read.get(), 0)].try_emplace(static_cast<std::uint32_t>(number), found);
        if (!added && found.savedAt > at->second.savedAt) at->second = found;
    }
}

void DamagedStoreReader::walkPages(const fs::path& store, bool opened, bool withLog) {
    const bool unreached =
        std::any_of(rows_.begin(), rows_.end(), [](const Row& row) { return !row.readable || row.partsMissing; });
    if (opened && !unreached) return;
    // The store's own files, only read: the snapshot's header may have been rewritten.
    walk_ = std::make_unique<StorePageWalk>(store, withLog ? storeCompanion(store, "-wal") : fs::path());
    std::map<std::string, std::size_t> listedIds;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (!rows_[i].id.empty()) listedIds.emplace(rows_[i].id, i);
    for (const StorePageWalk::Row& found : walk_->rows()) {
        const auto listed = listedIds.find(found.id);
        if (listed != listedIds.end() && rows_[listed->second].readable) continue;
        Row row;
        row.rowid = found.rowid;
        row.readable = true;
        row.id = found.id;
        row.name = found.name;
        row.savedAt = found.savedAt;
        row.codingBytes = found.codingBytes;
        row.walked = found;
        if (listed != listedIds.end()) rows_[listed->second] = std::move(row);
        else rows_.push_back(std::move(row));
    }
}

void DamagedStoreReader::markOlderSaves(const fs::path& store) {
    // SQLite read the file without its log: a row whose newer save the log holds (its page, found
    // in the log, names it with a later time) is copied as it was before that save, and said to be.
    // A log of another database names none of the rows.
    const StorePageWalk logged(store, storeCompanion(store, "-wal"));
    if (!logged.readLog()) return;
    std::map<std::string, std::int64_t> newest;
    for (const StorePageWalk::Row& row : logged.rows()) newest.emplace(row.id, row.savedAt);
    for (Row& row : rows_) {
        const auto found = newest.find(row.id);
        row.older = found != newest.end() && found->second > row.savedAt;
    }
}

std::size_t DamagedStoreReader::foundPageByPage() const {
    return std::size_t(
        std::count_if(rows_.begin(), rows_.end(), [](const Row& row) { return row.walked.has_value(); }));
}

std::uintmax_t DamagedStoreReader::roomToCopy() const {
    std::uintmax_t total = 0;
    std::uintmax_t largest = 0;
    for (const Row& row : rows_) {
        if (!row.readable) continue;
        total += row.codingBytes;
        largest = std::max<std::uintmax_t>(largest, row.codingBytes);
    }
    // Every coding in the new file, with what its pages carry beside it; the largest in the log as
    // well until it is folded in; the schema, the outcome and SQLite's index of the log.
    return total + total / 64 + largest + largest / 64 + 1024 * 1024;
}

namespace {

const std::string missingParts = "Its stored content is incomplete: a part of it is missing or damaged.";

} // namespace

std::string DamagedStoreReader::readParts(const Row& row, std::string& problem) const {
    sqlite3* db = source_->db();
    // A value as SQLite gives it as text: bytes as they are stored, text in the file's encoding
    // converted. SQLITE_NOTFOUND where the row is not there (or holds nothing).
    const auto readValue = [&](const char* sql, std::int64_t rowid, std::string& out) {
        const Statement read = prepareStatement(db, sql);
        if (!read.get()) return sqlite3_errcode(db);
        sqlite3_bind_int64(read.get(), 1, rowid);
        const int rc = sqlite3_step(read.get());
        if (rc == SQLITE_DONE || (rc == SQLITE_ROW && sqlite3_column_type(read.get(), 0) == SQLITE_NULL))
            return SQLITE_NOTFOUND;
        if (rc != SQLITE_ROW) return rc;
        if (sqlite3_column_type(read.get(), 0) == SQLITE_BLOB) {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(read.get(), 0));
            out.append(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(read.get(), 0)));
        } else {
            out += rowText(read.get(), 0);
        }
        return SQLITE_OK;
    };
    const auto damaged = [&](int rc) {
        problem = std::string("Its stored content is damaged (") + sqlite3_errstr(rc) + ").";
        return std::string();
    };
    std::string rest;
    if (const int rc = readValue("SELECT rest FROM configurations NOT INDEXED WHERE rowid = ?1", row.rowid, rest);
        rc != SQLITE_OK) {
        if (rc != SQLITE_NOTFOUND) return damaged(rc);
        problem = "The configuration has no stored content.";
        return {};
    }
    const auto places = readPlaces(row.places.value_or(std::string()), rest.size());
    if (!places) {
        problem = missingParts;
        return {};
    }
    const auto parts = parts_.find(row.rowid);
    std::string coding;
    coding.reserve(static_cast<std::size_t>(row.codingBytes));
    std::size_t from = 0;
    for (const PartPlace& place : *places) {
        coding.append(rest, from, place.at - from);
        from = place.at;
        int rc = SQLITE_NOTFOUND;
        if (parts != parts_.end())
            if (const auto part = parts->second.find(place.number); part != parts->second.end())
                rc =
                    readValue("SELECT text FROM coding_parts NOT INDEXED WHERE rowid = ?1", part->second.rowid, coding);
        if (rc == SQLITE_OK) continue;
        // Where SQLite does not reach a part, its pages may still hold it.
        if (const auto found = walk_ ? walk_->part(row.rowid, place.number) : std::nullopt) {
            coding += *found;
            continue;
        }
        if (rc == SQLITE_NOTFOUND) problem = missingParts;
        else damaged(rc);
        return {};
    }
    coding.append(rest, from);
    return coding;
}

std::string DamagedStoreReader::readCoding(const Row& row, std::string& problem) const {
    const std::string tooLarge = "It is larger than " + std::to_string(maxStoredRowSize / (1024 * 1024)) + " MiB.";
    if (row.walked) {
        if (row.walked->codingBytes > maxStoredRowSize) {
            problem = tooLarge;
            return {};
        }
        std::optional<std::string> coding = walk_->coding(*row.walked);
        if (!coding)
            problem = walk_->hasEveryPart(*row.walked) ? "Its stored content is damaged (a page of it is not whole)."
                                                       : missingParts;
        return coding ? std::move(*coding) : std::string();
    }
    if (source_->inParts) {
        if (row.codingBytes > maxStoredRowSize) {
            problem = tooLarge;
            return {};
        }
        return readParts(row, problem);
    }
    sqlite3* db = source_->db();
    const Statement type =
        prepareStatement(db, "SELECT typeof(coding) FROM configurations NOT INDEXED WHERE rowid = ?1");
    if (type.get()) sqlite3_bind_int64(type.get(), 1, row.rowid);
    if (!type.get() || sqlite3_step(type.get()) != SQLITE_ROW) {
        problem = std::string("Its row is damaged (") + sqlite3_errmsg(db) + ").";
        return {};
    }
    const std::string kind = rowText(type.get(), 0);
    if (kind == "null") {
        problem = "The configuration has no stored content.";
        return {};
    }
    // Its size is in the row's header: a coding larger than any configuration is not read.
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(db, "main", "configurations", "coding", row.rowid, 0, &blob) == SQLITE_OK) {
        const auto bytes = static_cast<std::uintmax_t>(sqlite3_blob_bytes(blob));
        if (bytes > maxStoredRowSize * (source_->utf8 ? 1 : 2)) {
            sqlite3_blob_close(blob);
            problem = tooLarge;
            return {};
        }
        if (source_->utf8 && (kind == "text" || kind == "blob")) {
            std::string coding(static_cast<std::size_t>(bytes), '\0');
            const int rc = sqlite3_blob_read(blob, coding.data(), static_cast<int>(coding.size()), 0);
            sqlite3_blob_close(blob);
            if (rc == SQLITE_OK) return coding;
            problem = std::string("Its stored content is damaged (") + sqlite3_errstr(rc) + ").";
            return {};
        }
    }
    sqlite3_blob_close(blob);
    const Statement read = prepareStatement(db, "SELECT coding FROM configurations NOT INDEXED WHERE rowid = ?1");
    if (read.get()) sqlite3_bind_int64(read.get(), 1, row.rowid);
    if (!read.get() || sqlite3_step(read.get()) != SQLITE_ROW) {
        problem = std::string("Its stored content is damaged (") + sqlite3_errmsg(db) + ").";
        return {};
    }
    return rowText(read.get(), 0);
}

RecoveredConfigurations DamagedStoreReader::copyInto(ConfigurationStore& target, const ReplacementWatch& watch) {
    RecoveredConfigurations result;
    for (const Row& row : rows_) {
        const auto lose = [&](std::string why) { result.lost.push_back({row.id, row.name, std::move(why)}); };
        if (!row.readable) {
            result.unreadable.push_back({row.id, {}, row.problem});
            continue;
        }
        std::string coding;
        std::optional<Uuid> id;
        try {
            std::string problem;
            coding = readCoding(row, problem);
            if (!problem.empty()) {
                lose(std::move(problem));
                continue;
            }
            id = Uuid::parse(row.id);
            // Read as the store reads a row, within its limits; only what opens is copied.
            ConfigurationLibrary::decode(coding, id ? *id : Uuid::random());
        } catch (const std::bad_alloc&) {
            lose("It is too large to read: there is not enough memory for it.");
            continue;
        } catch (const std::exception& error) {
            lose(error.what());
            continue;
        }
        // A damaged id, or one the new store already holds, gives the copy a fresh one.
        if (!id || target.contains(*id)) id = Uuid::random();
        // The time as the store keeps it, clamped to what the clock holds.
        using std::chrono::milliseconds;
        constexpr std::int64_t limit =
            std::chrono::duration_cast<milliseconds>(StoreClock::duration::max()).count() - 1;
        const StoreClock::time_point savedAt(
            std::chrono::duration_cast<StoreClock::duration>(milliseconds(std::clamp(row.savedAt, -limit, limit))));
        // A write that fails ends the copy: it is no fault of the row.
        target.insert(*id, row.name, coding, savedAt);
        coding = std::string();
        result.copied.push_back(row.name);
        if (row.older) result.older.push_back(row.name);
        if (watch) watch(ReplacementStep::rowCopied, result.copied.size());
    }
    return result;
}

namespace {

// The new store while it is built, and once it is complete: a kill leaves one or the other.
fs::path buildingStore(const fs::path& store) { return storeCompanion(store, ".copying"); }
fs::path builtStore(const fs::path& store) { return storeCompanion(store, ".copied"); }

[[noreturn]] void failedWrite(sqlite3* db, int rc, const fs::path& file) {
    const bool full = sqliteFoundNoRoom(db, rc);
    throw StoreError(full ? StoreError::Kind::diskFull : StoreError::Kind::writeFailed,
                     "The new configuration store " + named(file) +
                         " could not be written: " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + ".");
}

// Writes what reaches the disk of `path` there: a file's bytes, or a folder's names.
void syncPath(const fs::path& path, bool folder) {
    const int fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return;
    const int rc = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (rc != 0 && !folder && (error == ENOSPC || error == EDQUOT))
        throw StoreError(StoreError::Kind::diskFull,
                         "The new configuration store " + named(path) + " could not be written: the disk is full.");
    if (rc != 0 && !folder)
        throw StoreError(StoreError::Kind::writeFailed,
                         "The new configuration store " + named(path) + " could not be written: " +
                             std::error_code(error, std::generic_category()).message() + ".");
}

nlohmann::json problemsJson(const std::vector<StoredRowProblem>& problems) {
    nlohmann::json list = nlohmann::json::array();
    for (const StoredRowProblem& problem : problems)
        list.push_back({{"id", problem.id}, {"name", problem.name}, {"why", problem.message}});
    return list;
}

std::vector<StoredRowProblem> problemsOf(const nlohmann::json& list) {
    std::vector<StoredRowProblem> problems;
    if (!list.is_array()) return problems;
    for (const auto& item : list)
        if (item.is_object())
            problems.push_back(
                {item.value("id", std::string()), item.value("name", std::string()), item.value("why", std::string())});
    return problems;
}

constexpr const char* createOutcomeSql = "CREATE TABLE IF NOT EXISTS store_recovery (outcome TEXT NOT NULL)";

// Records `outcome` in the closed store `file` and leaves it as one file (no log beside it), so it
// can be renamed whole.
void recordOutcome(const fs::path& file, const RecoveryOutcome& outcome) {
    const nlohmann::json json = {
        {"copied", outcome.copied},
        {"setAside", outcome.setAside.string()},
        {"names", outcome.configurations.copied},
        {"older", outcome.configurations.older},
        {"lost", problemsJson(outcome.configurations.lost)},
        {"unreadable", problemsJson(outcome.configurations.unreadable)},
    };
    const std::string text = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    Connection connection;
    int rc = connection.open(file, SQLITE_OPEN_READWRITE);
    sqlite3* db = connection.get();
    if (rc != SQLITE_OK) failedWrite(db, rc, file);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    if ((rc = sqlite3_exec(db, createOutcomeSql, nullptr, nullptr, nullptr)) != SQLITE_OK) failedWrite(db, rc, file);
    {
        const Statement insert = prepareStatement(db, "INSERT INTO store_recovery (outcome) VALUES (?1)", &rc);
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_text64(insert.get(), 1, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (rc == SQLITE_OK) rc = sqlite3_step(insert.get());
        if (rc != SQLITE_DONE) failedWrite(db, rc, file);
    }
    // Folds the log into the file, which SQLite syncs.
    const Statement mode = prepareStatement(db, "PRAGMA journal_mode = DELETE", &rc);
    if (rc == SQLITE_OK) rc = sqlite3_step(mode.get());
    if (rc != SQLITE_ROW || rowText(mode.get(), 0) != "delete")
        failedWrite(db, rc == SQLITE_ROW ? SQLITE_ERROR : rc, file);
}

std::optional<RecoveryOutcome> readOutcome(const fs::path& file) {
    Connection connection;
    if (connection.open(file, SQLITE_OPEN_READONLY) != SQLITE_OK) return std::nullopt;
    sqlite3* db = connection.get();
    sqlite3_busy_timeout(db, 5000);
    const Statement read = prepareStatement(db, "SELECT outcome FROM store_recovery ORDER BY rowid DESC LIMIT 1");
    if (!read.get() || sqlite3_step(read.get()) != SQLITE_ROW) return std::nullopt;
    const nlohmann::json json = nlohmann::json::parse(rowText(read.get(), 0), nullptr, false);
    if (!json.is_object()) return std::nullopt;
    RecoveryOutcome outcome;
    outcome.copied = json.value("copied", false);
    outcome.setAside = json.value("setAside", std::string());
    for (const auto& [key, names] :
         {std::pair{"names", &outcome.configurations.copied}, std::pair{"older", &outcome.configurations.older}})
        if (const auto list = json.find(key); list != json.end() && list->is_array())
            for (const auto& name : *list)
                if (name.is_string()) names->push_back(name.get<std::string>());
    if (const auto lost = json.find("lost"); lost != json.end()) outcome.configurations.lost = problemsOf(*lost);
    if (const auto unreadable = json.find("unreadable"); unreadable != json.end())
        outcome.configurations.unreadable = problemsOf(*unreadable);
    return outcome;
}

} // namespace

RecoveryOutcome replaceStore(const fs::path& store, DamagedStoreReader* reader, StoreClock::time_point now,
                             const ReplacementWatch& watch) {
    const fs::path building = buildingStore(store);
    const fs::path built = builtStore(store);
    const fs::path folder = store.has_parent_path() ? store.parent_path() : fs::path(".");
    RecoveryOutcome outcome;
    outcome.copied = reader != nullptr;
    outcome.setAside = freeSetAsideName(store, now);
    removeWithCompanions(building);
    removeWithCompanions(built);
    try {
        {
            ConfigurationStore fresh(building);
            if (watch) watch(ReplacementStep::building, 0);
            if (reader) outcome.configurations = reader->copyInto(fresh, watch);
        }
        recordOutcome(building, outcome);
        syncPath(building, false);
        std::error_code error;
        fs::rename(building, built, error);
        if (error)
            throw StoreError(StoreError::Kind::writeFailed, "The new configuration store " + named(building) +
                                                                " could not be renamed (" + error.message() + ").");
        syncPath(folder, true);
    } catch (...) {
        removeWithCompanions(building);
        removeWithCompanions(built);
        throw;
    }
    if (watch) watch(ReplacementStep::built, outcome.configurations.copied.size());
    try {
        moveAside(store, outcome.setAside);
    } catch (...) {
        removeWithCompanions(built);
        throw;
    }
    if (watch) watch(ReplacementStep::setAside, outcome.configurations.copied.size());
    std::error_code error;
    fs::rename(built, store, error);
    if (error) {
        // Everything back where it was: the refused store is offered again.
        std::error_code ignored;
        fs::rename(outcome.setAside, store, ignored);
        for (const char* suffix : storeCompanionSuffixes)
            if (present(storeCompanion(outcome.setAside, suffix)))
                fs::rename(storeCompanion(outcome.setAside, suffix), storeCompanion(store, suffix), ignored);
        removeWithCompanions(built);
        throw StoreError(StoreError::Kind::cannotOpen, "The new configuration store could not be put in the place of " +
                                                           named(store) + " (" + error.message() +
                                                           "). Nothing was moved.");
    }
    syncPath(folder, true);
    if (watch) watch(ReplacementStep::inPlace, outcome.configurations.copied.size());
    return outcome;
}

void finishInterruptedReplacement(const fs::path& store) {
    removeWithCompanions(buildingStore(store));
    removeWithCompanions(ConfigurationStore::makingPath(buildingStore(store)));
    const fs::path built = builtStore(store);
    if (!present(built)) return;
    const std::optional<RecoveryOutcome> outcome = readOutcome(built);
    if (!outcome || outcome->setAside.empty() || outcome->setAside.parent_path() != store.parent_path()) {
        removeWithCompanions(built);
        return;
    }
    // What is left of the refused store goes where the rest of it went, then the new one takes its
    // place. When that cannot be done now, the new store stays for a later start to finish with.
    moveAside(store, outcome->setAside);
    std::error_code error;
    fs::rename(built, store, error);
    if (error)
        throw StoreError(StoreError::Kind::cannotOpen, "The new configuration store " + named(built) +
                                                           " could not be put in the place of " + named(store) + " (" +
                                                           error.message() + ").");
    syncPath(store.has_parent_path() ? store.parent_path() : fs::path("."), true);
}

std::optional<RecoveryOutcome> untoldRecovery(const fs::path& store) { return readOutcome(store); }

void markRecoveryTold(const fs::path& store) {
    Connection connection;
    if (connection.open(store, SQLITE_OPEN_READWRITE) == SQLITE_OK) {
        sqlite3_busy_timeout(connection.get(), 5000);
        sqlite3_exec(connection.get(), "DELETE FROM store_recovery", nullptr, nullptr, nullptr);
    }
}

std::uintmax_t roomToStart(const fs::path& store) {
    std::uint64_t largest = 0;
    std::uint64_t whole = 0;
    const StorePageWalk walk(store, storeCompanion(store, "-wal"));
    for (const StorePageWalk::Row& row : walk.rows()) {
        largest = std::max(largest, row.codingBytes);
        if (!row.places) whole += row.codingBytes;
    }
    // The mark of an open session, the log's index and the first saves; a save of the largest
    // configuration over itself; and for codings kept whole, their conversion into parts, which the
    // log holds until it commits while the file grows by about one coding.
    const std::uintmax_t converting = whole ? whole + whole / 64 + largest : 0;
    return std::max<std::uintmax_t>(4'000'000, roomToSave(largest, largest) + converting + 1'000'000);
}

} // namespace kq
