#include "store/RowBlock.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "store/StoreWriter.h"

namespace kq {

// SQLite's allocator, with the offered blocks in front of it.
struct RowBlockLayer {
    // A block SQLite holds: given back to its RowBlock when SQLite frees it, or freed then when
    // the RowBlock went first.
    struct Lent {
        char* data;
        std::size_t capacity;
        RowBlock* owner;
    };

    static inline sqlite3_mem_methods sqlites{};
    static inline std::mutex mutex;
    // Room for as many blocks as threads that save at once, and more; no allocation in SQLite's
    // allocator. A block that finds no room is not lent.
    static constexpr std::size_t kMostLent = 16;
    static inline Lent lent[kMostLent]{};
    // How many blocks SQLite holds: while none, the layer passes each call straight through.
    static inline std::atomic<std::size_t> lentCount = 0;
    static inline std::atomic<std::size_t> taken = 0;
    static inline thread_local RowBlock* offered = nullptr;

    // Under the lock.
    static Lent* find(const void* p) {
        for (Lent& block : lent)
            if (block.data && block.data == p) return &block;
        return nullptr;
    }
    static Lent* vacant() {
        for (Lent& block : lent)
            if (!block.data) return &block;
        return nullptr;
    }

    // The capacity of a block SQLite holds, 0 for any other pointer.
    static std::size_t capacityOf(const void* p) {
        if (!p || lentCount.load(std::memory_order_acquire) == 0) return 0;
        std::lock_guard lock(mutex);
        const Lent* block = find(p);
        return block ? block->capacity : 0;
    }

    // Takes back a block SQLite frees; false for any other pointer.
    static bool giveBack(void* p) {
        if (!p || lentCount.load(std::memory_order_acquire) == 0) return false;
        std::lock_guard lock(mutex);
        Lent* block = find(p);
        if (!block) return false;
        if (block->owner) block->owner->givenBack_ = true;
        else std::free(block->data);
        *block = {};
        lentCount.fetch_sub(1, std::memory_order_release);
        return true;
    }

    static void* malloc(int size) {
        if (RowBlock* block = offered; block && size > 0)
            if (void* p = block->lend(static_cast<std::size_t>(size))) return p;
        return sqlites.xMalloc(size);
    }

    static void free(void* p) {
        if (!giveBack(p)) sqlites.xFree(p);
    }

    static void* realloc(void* p, int size) {
        const std::size_t capacity = capacityOf(p);
        if (capacity == 0) return sqlites.xRealloc(p, size);
        if (size > 0 && static_cast<std::size_t>(size) <= capacity) return p;
        // Larger than the block: moved into one of SQLite's. On failure SQLite keeps the block.
        void* moved = sqlites.xMalloc(size);
        if (!moved) return nullptr;
        std::memcpy(moved, p, std::min(capacity, static_cast<std::size_t>(std::max(size, 0))));
        giveBack(p);
        return moved;
    }

    static int size(void* p) {
        const std::size_t capacity = capacityOf(p);
        return capacity ? static_cast<int>(capacity) : sqlites.xSize(p);
    }

    static int roundup(int size) { return sqlites.xRoundup(size); }
    static int init(void*) { return sqlites.xInit(sqlites.pAppData); }
    static void shutdown(void*) { sqlites.xShutdown(sqlites.pAppData); }

    static bool putInPlace() {
        if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &sqlites) != SQLITE_OK || !sqlites.xMalloc) return false;
        sqlite3_mem_methods layer{&malloc, &free, &realloc, &size, &roundup, &init, &shutdown, nullptr};
        return sqlite3_config(SQLITE_CONFIG_MALLOC, &layer) == SQLITE_OK;
    }
};

namespace {

// SQLite takes another allocator only before it starts, which its first use does: the layer is put
// in place as the program starts.
const bool rowBlockLayerInPlace = RowBlockLayer::putInPlace();

} // namespace

bool RowBlock::layerInPlace() { return rowBlockLayerInPlace; }

std::size_t RowBlock::blocksTaken() { return RowBlockLayer::taken.load(); }

RowBlock::RowBlock(std::size_t size) {
    // SQLite's sizes are ints.
    if (!rowBlockLayerInPlace || size <= chunk || size > std::size_t(INT_MAX)) return;
    data_ = static_cast<char*>(std::malloc(size));
    if (!data_) return; // SQLite asks for its own, and says what it makes of not getting it
    capacity_ = size;
    for (std::size_t at = 0; at < size; at += chunk) {
        StoreWriter::stepAsideHere();
        std::memset(data_ + at, 0, std::min(chunk, size - at));
    }
    previous_ = std::exchange(RowBlockLayer::offered, this);
}

RowBlock::~RowBlock() {
    if (!data_) return;
    RowBlockLayer::offered = previous_;
    if (taken_) {
        std::lock_guard lock(RowBlockLayer::mutex);
        if (!givenBack_) {
            RowBlockLayer::find(data_)->owner = nullptr;
            return;
        }
    }
    std::free(data_);
}

void* RowBlock::lend(std::size_t size) {
    if (taken_ || size > capacity_ || size <= capacity_ / 2) return nullptr;
    {
        std::lock_guard lock(RowBlockLayer::mutex);
        RowBlockLayer::Lent* room = RowBlockLayer::vacant();
        if (!room) return nullptr;
        *room = {data_, capacity_, this};
        RowBlockLayer::lentCount.fetch_add(1, std::memory_order_release);
    }
    taken_ = true;
    RowBlockLayer::taken.fetch_add(1);
    return data_;
}

} // namespace kq
