#pragma once

// SQLite's default file layer, wrapped so that a job on the store's thread steps aside
// (StoreWriter::stepAsideHere) before each read, write, sync and truncation of the store's file
// and of its log. SQLite's own write of a large row takes that thread a few hundred milliseconds
// in which it cannot stop between statements; through these files it stops between pages.
//
// Everything else passes to the layer beneath unchanged, results included: a full disk still
// reads as what the system said. The layer wrapped is the default one when the wrapper is made
// (a test's own layer too), and the files it makes are that layer's, so they share its locks with
// every other connection of the process.

#include <memory>

namespace kq {

class YieldingVfs {
public:
    // Wraps the current default layer; registered under a name of its own while it lives, which
    // must be longer than every connection opened through it.
    YieldingVfs();
    ~YieldingVfs();
    YieldingVfs(const YieldingVfs&) = delete;
    YieldingVfs& operator=(const YieldingVfs&) = delete;

    // The name to open a connection with (sqlite3_open_v2's last argument); null (the default
    // layer) when SQLite refused to register it.
    const char* name() const;

private:
    struct Layer;
    std::unique_ptr<Layer> layer_;
};

} // namespace kq
