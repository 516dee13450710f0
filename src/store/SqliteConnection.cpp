/*
 * Wraps SQLite's C calls so that handles, statements and write transactions are released by their
 * owners, with failures handed back as SQLite result codes.
 */
#include "store/SqliteConnection.h"

#include <sqlite3.h>

namespace kq {

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

int Connection::open(const std::filesystem::path& file, int flags, const char* vfs) {
    close();
    return sqlite3_open_v2(file.c_str(), &db_, flags, vfs);
}

// Statements may outlive this call: sqlite3_close_v2 then puts off freeing the connection until
// the last is finalized. Closing twice is harmless, as null is a no-op.
void Connection::close() { sqlite3_close_v2(std::exchange(db_, nullptr)); }

void StatementFinalizer::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

Statement prepareStatement(sqlite3* db, const char* sql, int* result, bool persistent) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, persistent ? SQLITE_PREPARE_PERSISTENT : 0, &raw, nullptr);
    if (result) *result = rc;
    // Empty or comment-only SQL gives a null statement with SQLITE_OK, so null alone does not mean
    // an error.
    Statement statement(raw);
    if (rc != SQLITE_OK) statement.reset();
    return statement;
}

Transaction::Transaction(sqlite3* db)
    : db_(db), begun_(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)) {}

Transaction::~Transaction() {
    // Only a transaction of its own: one that did not begin leaves the connection as it was.
    if (begun_ == SQLITE_OK && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

int Transaction::commit() {
    // A caller that checks only commit() still learns that BEGIN failed.
    if (begun_ != SQLITE_OK) return begun_;
    return sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
}

} // namespace kq
