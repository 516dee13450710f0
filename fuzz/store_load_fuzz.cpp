// One stored row, opened as the window opens it (read from the store, its coding cache seeded from
// the row's text) and saved again, within small limits (StoreLoadLimits.h). It opens or is refused
// with a message that leaves the row as it was; what opens keeps to the limits, and a save writes
// what opens again as the same configuration, with nothing left to shorten (so a cache seeded from
// the row keeps no key the reader did not keep, and texts shortened as it opened are saved so).
// A key the save did not touch keeps its text as the row had it, members no reader uses included.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "StoreLoadLimits.h"
#include "model/Limits.h"
#include "model/document/Configuration.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationStore.h"

using namespace kq;

namespace {

std::filesystem::path folder;
std::unique_ptr<ConfigurationStore> store;

void removeFolder() {
    store.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietDiagnostics();
    // Memory-backed where there is such a folder: every save is synced.
    namespace fs = std::filesystem;
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    folder = base / ("keyquilt-store-load-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    store = std::make_unique<ConfigurationStore>(folder / "configurations.sqlite");
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view row(reinterpret_cast<const char*>(data), size);
    static const Uuid id = *Uuid::parse("0F0E0D0C-0B0A-4908-8706-050403020100");
    store->remove(id);
    fuzz::check(store->insert(id, "Fuzz", row), "a row is stored");

    using fuzz::kStoreLoadLimits;
    ConfigurationLibrary library(*store, {}, kStoreLoadLimits);
    library.reload();
    const ConfigurationLibrary::LoadResult loaded = library.load(id);
    if (!loaded.configuration) {
        fuzz::check(!loaded.error.empty(), "a refused row comes with a message");
        fuzz::check(store->loadCoding(id) == row, "a refused row is left as it was");
        return 0;
    }
    const Configuration& configuration = *loaded.configuration;
    fuzz::check(configuration.id() == id, "an opened row keeps its id");
    fuzz::check(configuration.keyCount() <= kStoreLoadLimits.keys, "an opened row keeps to the key limit");
    fuzz::check(configuration.comboCount() <= kStoreLoadLimits.combos, "an opened row keeps to the combo limit");
    fuzz::check(configuration.macroStepCount() <= kStoreLoadLimits.macroSteps, "an opened row keeps to the step limit");
    fuzz::check(characterCount(configuration.name()) <= kStoreLoadLimits.shownTextLength,
                "an opened row's name keeps to the length limit");

    const std::string fresh = ConfigurationLibrary::encode(configuration);
    library.save(id);

    ConfigurationLibrary again(*store, {}, kStoreLoadLimits);
    again.reload();
    const ConfigurationLibrary::LoadResult reopened = again.load(id);
    if (!reopened.configuration) fuzz::broken("a saved row opens again: " + reopened.error);
    fuzz::check(reopened.notice.empty(), "a saved row has nothing left to shorten");
    fuzz::check(ConfigurationLibrary::encode(*reopened.configuration) == fresh, "a saved row opens as it was");
    return 0;
}
