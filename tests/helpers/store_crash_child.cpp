// Saves one configuration row over and over until it is killed; the store's crash test runs it.
// Each coding holds a counter, a payload derived from it and the payload's checksum; after each
// committed save the counter is written to standard output as one line.
//
// Usage: store_crash_child STORE-PATH

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "store/ConfigurationStore.h"
#include "CrashCoding.h"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: store_crash_child STORE-PATH\n");
        return 2;
    }
    try {
        kq::ConfigurationStore store(argv[1]);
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
            const bool written = exists ? store.save(id, name, coding) : store.insert(id, name, coding);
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
