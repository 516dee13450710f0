#pragma once

// The one way the store holds SQLite: a connection that closes itself, a statement that finalizes
// itself, and a transaction that begins itself and rolls itself back on any way out that did not
// commit it.

#include <filesystem>
#include <memory>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace kq {

class Connection {
public:
    Connection() = default;
    ~Connection() { close(); }
    Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens `file` with SQLite's open `flags` through `vfs` (null: SQLite's default), closing what
    // was open. Returns SQLite's result; on a failure the handle stays, for what SQLite says about
    // it, until the connection is closed or opened again.
    int open(const std::filesystem::path& file, int flags, const char* vfs = nullptr);
    void close();

    sqlite3* get() const { return db_; }
    explicit operator bool() const { return db_ != nullptr; }

private:
    sqlite3* db_ = nullptr;
};

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const;
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// A statement of `sql` on `db`, null when it cannot be prepared; SQLite's result in `result`.
// `persistent`: kept for the connection's life (SQLite then keeps it out of its lookaside memory).
Statement prepareStatement(sqlite3* db, const char* sql, int* result = nullptr, bool persistent = false);

// A write transaction on `db`: begun (BEGIN IMMEDIATE) as it is made, and rolled back as it goes
// unless commit() ended it, whether it goes by a return, an exception or a COMMIT that failed.
class Transaction {
public:
    explicit Transaction(sqlite3* db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // SQLite's result of beginning it: anything but SQLITE_OK means no transaction is open.
    int begun() const { return begun_; }
    // Commits it; SQLite's result. A failed COMMIT leaves it open, to be rolled back as it goes.
    int commit();

private:
    sqlite3* db_;
    int begun_;
};

} // namespace kq
