#pragma once

// A configuration stored through a library and opened again from its row, as a restart opens it.

#include <memory>
#include <utility>

#include "StoreTestSupport.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationStore.h"

namespace kq::test {

struct StoredAndReopened {
    TempDir dir;
    ConfigurationStore store{dir / "configurations.sqlite"};
    ConfigurationLibrary library{store};
    Uuid id;
    std::shared_ptr<Configuration> configuration;

    explicit StoredAndReopened(std::shared_ptr<Configuration> original) {
        library.reload();
        id = library.entries()[library.insert(std::move(original))].id;
        library.reload();
        configuration = library.load(id).configuration;
    }
    const ConfigurationLibrary::Entry& entry() const { return library.entries()[*library.indexOf(id)]; }
    // The configuration as a fresh session opens it from the store.
    std::shared_ptr<Configuration> reopened() {
        library.finishSaves();
        ConfigurationLibrary again(store);
        again.reload();
        return again.load(id).configuration;
    }
};

} // namespace kq::test
