#pragma once

// The rows of the table of configurations found by reading a store's file page by page, without
// SQLite: for a file whose schema page or table root is damaged, so SQLite cannot find the table,
// while the pages that hold the rows are whole. Every table leaf page is read, and each cell whose
// record has the table's shape (text id, text name, integer time of save, text coding) is a row.
//
// Reads only through bounds checks: the file may hold anything.

#include <cstdint>
#include <filesystem>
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

    // Reads the file's pages; finds nothing in a file that cannot be read.
    explicit StorePageWalk(const std::filesystem::path& file);

    // One row per id: where pages hold the same id twice (a page freed by an older save), the
    // latest save.
    const std::vector<Row>& rows() const { return rows_; }

    // The coding of a row found, or nothing when its pages do not hold it whole.
    std::optional<std::string> coding(const Row& row) const;

private:
    bool walk(unsigned pageSize, unsigned reserved);
    std::optional<std::string> payload(std::uint32_t page, std::uint32_t cell, std::uint64_t upTo,
                                       std::uint64_t* total = nullptr) const;

    std::filesystem::path file_;
    std::uint64_t fileSize_ = 0;
    unsigned pageSize_ = 0;
    unsigned usable_ = 0;
    std::vector<Row> rows_;
};

} // namespace kq
