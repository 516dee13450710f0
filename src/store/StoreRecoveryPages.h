#pragma once

// The rows of the table of configurations found by reading a store's file page by page, without
// SQLite: for a file whose schema page or table root is damaged, so SQLite cannot find the table,
// while the pages that hold the rows are whole. Every table leaf page is read, and each cell whose
// record has the table's shape (text id, text name, integer time of save, text coding) is a row.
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
        std::uint64_t codingBytes = 0;
        std::uint32_t page = 0; // where the cell is, to read the coding when it is asked for
        std::uint32_t cell = 0;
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

    // The coding of a row found, or nothing when its pages do not hold it whole.
    std::optional<std::string> coding(const Row& row) const;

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

    bool walk(unsigned pageSize, unsigned reserved);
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
};

} // namespace kq
