#pragma once

// The rows of the table of configurations found by reading a store's file page by page, without
// SQLite: for a file whose schema page or table root is damaged, so SQLite cannot find the table,
// while the pages that hold the rows are whole. Every table leaf page is read, and each cell whose
// record has the table's shape is a row: text id, text name, integer time of save, then the coding
// whole (a store of schema 1), or, after the serial that names it to its parts (kept as the row's
// number), the same with the places of its parts and its rest; a cell with the shape of a part's
// row (integer serial of its configuration, integer number, integer time of save, its text) is a
// part, put back into its configuration's coding at its place.
// The pages are read as the store's write-ahead log leaves them, as SQLite replays it: the latest
// frame of each page among those of the commits whose checksums hold, so the rows are those of the
// newest save.
//
// Reads only through bounds checks: the files may hold anything.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kq {

class StorePageWalk {
public:
    struct Row {
        std::int64_t rowid = 0;
        std::string id;
        std::string name;
        std::int64_t savedAt = 0;
        std::uint64_t codingBytes = 0; // its parts' that were found included
        std::uint32_t page = 0;        // where the cell is, to read the coding when it is asked for
        std::uint32_t cell = 0;
        // The places of its parts, for a coding kept in parts (nothing for one kept whole).
        std::optional<std::string> places;
        std::uint64_t restBytes = 0;
    };

    // Reads the pages of `file`, with the write-ahead log `log` over them when one is given and
    // holds a commit; finds nothing in a file that cannot be read.
    explicit StorePageWalk(const std::filesystem::path& file, const std::filesystem::path& log = {});
    ~StorePageWalk();
    StorePageWalk(const StorePageWalk&) = delete;
    StorePageWalk& operator=(const StorePageWalk&) = delete;

    // Whether pages were read from the log.

    bool readLog() const { return readLog_; }

    // One row per id: where pages hold the same id twice (a page freed by an older save), the
    // latest save.
    const std::vector<Row>& rows() const { return rows_; }

    // The coding of a row found, or nothing when its pages do not hold it whole (a part of it
    // missing included).
    std::optional<std::string> coding(const Row& row) const;
    // Whether every part of a row kept in parts was found (true for one kept whole).
    bool hasEveryPart(const Row& row) const;
    // The text of part `number` of the configuration whose row's serial (rowid) is `serial`, where
    // one was found whole.
    std::optional<std::string> part(std::int64_t serial, std::uint32_t number) const;

    // The commits of a write-ahead log as SQLite replays them: the offset in the log of each page's
    // latest frame, and the size of the database in pages after the last commit.
    struct LogCommits {
        unsigned pageSize = 0;
        std::uint32_t pages = 0;
        std::map<std::uint32_t, std::uint64_t> frames;
    };
    // Nothing when the log is missing, cannot be read, or holds no commit.
    static std::optional<LogCommits> readCommits(const std::filesystem::path& log);

private:
    class Pages;

    // A part's row found: its cell and its text's size.
    struct PartCell {
        std::int64_t rowid = 0;
        std::int64_t savedAt = 0;
        std::uint64_t bytes = 0;
        std::uint32_t page = 0;
        std::uint32_t cell = 0;
    };

    bool walk(unsigned pageSize, unsigned reserved);
    // The last `bytes` of the payload of a cell.
    std::optional<std::string> tail(std::uint32_t page, std::uint32_t cell, std::uint64_t bytes) const;
    std::optional<std::string> payload(std::uint32_t page, std::uint32_t cell, std::uint64_t upTo,
                                       std::uint64_t* total = nullptr) const;

    std::filesystem::path file_;
    std::filesystem::path log_;
    std::optional<LogCommits> commits_;
    std::uint64_t fileSize_ = 0;
    std::uint64_t pages_ = 0;
    unsigned pageSize_ = 0;
    unsigned usable_ = 0;
    bool readLog_ = false;
    std::vector<Row> rows_;
    // By the serial of its configuration and its number: where pages hold the same part twice, the
    // latest save.
    std::map<std::pair<std::int64_t, std::uint32_t>, PartCell> parts_;
};

} // namespace kq
