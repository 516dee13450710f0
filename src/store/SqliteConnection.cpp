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

void Connection::close() { sqlite3_close_v2(std::exchange(db_, nullptr)); }

void StatementFinalizer::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

Statement prepareStatement(sqlite3* db, const char* sql, int* result) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    if (result) *result = rc;
    Statement statement(raw);
    if (rc != SQLITE_OK) statement.reset();
    return statement;
}

Transaction::~Transaction() {
    if (db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace kq
