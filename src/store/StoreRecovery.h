#pragma once

// A way on from a store that is refused at start: its files are set aside under another name
// beside it (never changed or deleted), a new store takes its place, and the configurations that
// can still be read are copied into the new store.
//
// The refused file is only ever read through a snapshot of it (StoreSnapshot.h), and every row
// read from it goes through the bounded configuration reader before it is copied.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "store/ConfigurationStore.h"
#include "store/StoreSnapshot.h"

namespace kq {

// Whether this process may move files in the store's folder, so the store can be set aside.
bool canSetAside(const std::filesystem::path& store);

// Moves the store and its companions beside it under a name with the day,
// "configurations-set-aside-2025-01-31.sqlite" ("…-2.sqlite" and on when that is taken), and
// returns the store's new path. Throws StoreError (cannotOpen), with everything back in its place,
// when a file cannot be moved.
std::filesystem::path setAsideStore(const std::filesystem::path& store,
                                    StoreClock::time_point now = StoreClock::now());

// What copying the configurations of a refused store did.
struct RecoveredConfigurations {
    std::vector<std::string> copied;     // the names of the configurations copied
    std::vector<StoredRowProblem> lost;  // those that could not be, and why
    // Rows too damaged to give even their names, and why; `id` is the one the index of ids still
    // gives for the row, if any.
    std::vector<StoredRowProblem> unreadable;
};

// The rows a refused store still lists, read from a snapshot of its files.
class DamagedStoreReader {
public:
    // Takes the snapshot and lists the rows. Throws nothing: a file that cannot be read at all
    // lists no row and says why in problem().
    explicit DamagedStoreReader(const std::filesystem::path& store);
    ~DamagedStoreReader();
    DamagedStoreReader(const DamagedStoreReader&) = delete;
    DamagedStoreReader& operator=(const DamagedStoreReader&) = delete;

    // How many configurations the file still lists (some of them may not read).
    std::size_t listed() const { return rows_.size(); }
    const std::string& problem() const { return problem_; }

    // Copies every listed configuration that reads and decodes within the limits of a stored row
    // into `target`, under its id (a fresh one where that is no UUID or is taken), name and time
    // of save.
    RecoveredConfigurations copyInto(ConfigurationStore& target);

private:
    struct Row {
        std::int64_t rowid = 0;
        bool readable = false; // id, name and time could be read
        std::string id;
        std::string name;
        std::int64_t savedAt = 0;
        std::string problem;
    };
    struct Source;

    bool open(const std::filesystem::path& store, bool withCompanions);
    void listRows();
    std::string readCoding(const Row& row, std::string& problem) const;

    std::unique_ptr<StoreSnapshot> snapshot_;
    std::unique_ptr<Source> source_;
    std::vector<Row> rows_;
    std::string problem_;
};

} // namespace kq
