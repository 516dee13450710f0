// Saves one configuration row over and over until it is killed; the store's crash test runs it.
// Each coding holds a counter, a payload derived from it and the payload's checksum; after each
// committed save the counter is written to standard output as one line.
//
// Usage: store_crash_child STORE-PATH [--writer]
//
// With --writer each save runs on the store's thread, as the editor's autosave does, where a large
// save hands SQLite a block written beforehand for its copy of the row.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "store/ConfigurationStore.h"
#include "store/RowBlock.h"
#include "store/StoreWriter.h"
#include "CrashCoding.h"

int main(int argc, char* argv[]) {
    const bool onWriter = argc == 3 && std::string(argv[2]) == "--writer";
    if (argc != 2 && !onWriter) {
        std::fprintf(stderr, "usage: store_crash_child STORE-PATH [--writer]\n");
        return 2;
    }
    try {
        kq::ConfigurationStore store(argv[1]);
        kq::StoreWriter writer; // after the store: ends, running what it holds, before the store
        const kq::Uuid id = kq::crash_test::rowId();
        std::int64_t counter = 0;
        bool exists = false;
        if (const auto coding = store.loadCoding(id)) {
            counter = kq::crash_test::checkedCounter(*coding);
            exists = true;
        }
        // Bounded, in case nobody ever kills it; a vanished parent ends it through the pipe.
        for (int i = 0; i < 100'000; ++i) {
            ++counter;
            const std::string coding = kq::crash_test::coding(counter);
            const std::string name = kq::crash_test::name(counter);
            bool written = false;
            if (onWriter) {
                const std::size_t blocksBefore = kq::RowBlock::blocksTaken();
                writer.post([&] {
                    written = exists ? store.save(id, name, coding) : store.insert(id, name, coding);
                });
                writer.idle();
                // A large save must have gone through the block, or this run kills nothing new.
                if (exists && coding.size() > 2 * kq::RowBlock::chunk &&
                    kq::RowBlock::blocksTaken() == blocksBefore) {
                    std::fprintf(stderr, "store_crash_child: the save took no block\n");
                    return 1;
                }
            } else {
                written = exists ? store.save(id, name, coding) : store.insert(id, name, coding);
            }
            if (!written) {
                std::fprintf(stderr, "store_crash_child: row missing\n");
                return 1;
            }
            exists = true;
            const std::string line = std::to_string(counter) + "\n";
            if (write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
                return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "store_crash_child: %s\n", error.what());
        return 1;
    }
    return 0;
}
