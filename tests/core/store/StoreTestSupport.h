#pragma once

// A private temporary folder per test and a raw SQLite connection for looking behind the store.

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>

#include "store/CodingParts.h"

namespace kq::test {

class TempDir {
public:
    TempDir() {
        std::random_device seed;
        const auto base = std::filesystem::temp_directory_path();
        for (;;) {
            path_ = base / ("keyquilt-store-" + std::to_string(seed()));
            if (std::filesystem::create_directory(path_)) break;
        }
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.insert(entry.path().filename().string());
        return names;
    }

private:
    std::filesystem::path path_;
};

// Points the temporary folder (where snapshots go) at `folder` while it lives, making it first.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::filesystem::path& folder) {
        if (const char* old = std::getenv("TMPDIR")) old_ = old;
        std::filesystem::create_directories(folder);
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TemporaryFolder() {
        if (old_) setenv("TMPDIR", old_->c_str(), 1);
        else unsetenv("TMPDIR");
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

private:
    std::optional<std::string> old_;
};

inline std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A plain connection that bypasses the store, for setting up odd files and checking rows.
class RawDb {
public:
    explicit RawDb(const std::filesystem::path& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot open " + path.string());
    }
    ~RawDb() { sqlite3_close(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void exec(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            std::string text = message ? message : "?";
            sqlite3_free(message);
            throw std::runtime_error(sql + ": " + text);
        }
    }

    // The first column of the first row as text ("" for no row or NULL).
    std::string text(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
        std::string result;
        if (sqlite3_step(statement) == SQLITE_ROW) {
            if (const auto* value = sqlite3_column_text(statement, 0))
                result.assign(reinterpret_cast<const char*>(value),
                              static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
        }
        sqlite3_finalize(statement);
        return result;
    }

    long long integer(const std::string& sql) { return std::stoll(text(sql)); }

    // The coding of the configuration `id` as this connection reads it from the store's tables: its
    // rest with its parts put back at their places; empty when there is no such row.
    std::string coding(const std::string& id) {
        const std::string key = "'" + id + "'";
        const std::string rest = bytes("SELECT rest FROM configurations WHERE id = " + key);
        const auto places = readPlaces(text("SELECT parts FROM configurations WHERE id = " + key), rest.size());
        if (!places) throw std::runtime_error("the places of " + id + " do not read");
        std::string whole;
        std::size_t from = 0;
        for (const PartPlace& place : *places) {
            whole.append(rest, from, place.at - from);
            whole += bytes("SELECT text FROM coding_parts WHERE configuration = (SELECT serial FROM configurations "
                           "WHERE id = " +
                           key + ") AND part = " + std::to_string(place.number));
            from = place.at;
        }
        return whole.append(rest, from);
    }

private:
    // The first column of the first row as it is stored.
    std::string bytes(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
        std::string result;
        if (sqlite3_step(statement) == SQLITE_ROW)
            if (const auto* value = static_cast<const char*>(sqlite3_column_blob(statement, 0)))
                result.assign(value, static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
        sqlite3_finalize(statement);
        return result;
    }

    sqlite3* db_ = nullptr;
};

} // namespace kq::test
