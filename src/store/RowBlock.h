#pragma once

// Memory for SQLite's copy of a row. Before SQLite writes the pages of a row it copies the whole
// row into one block of its own (its record), in one pass it cannot stop in. On the largest
// configuration that block holds some 16 MB, and memory the process has not written yet costs far
// more to write the first time than after: on a virtual machine, some 70 ms for 16 MB against 1 ms.
// That first write held the store's thread for 50 to 100 ms inside SQLite, with no point at which
// it could step aside while the window answers a click.
//
// A save on the store's thread makes such a block beforehand: it writes every page of it a chunk at a time, stepping
// aside between the chunks (StoreWriter::stepAsideHere), and offers it to SQLite for as long as the RowBlock lives.
// SQLite's allocations go through a layer over its own allocator, which gives the block to the first allocation on the
// same thread that fits in it and needs more than half of it; everything else goes to SQLite's allocator unchanged.
// What SQLite stores and reports is what it would be with a block of its own. Where the layer is not in place (SQLite
// had started before it could be put in), or the block cannot be had, nothing is offered and SQLite allocates as
// before.

#include <cstddef>

namespace kq {

class RowBlock {
public:
    // Offers a block of `size` bytes, written through, to SQLite on this thread; nothing for a size
    // that a chunk holds (it costs no more than a chunk's step), or when the block cannot be had.
    explicit RowBlock(std::size_t size);
    // Frees the block, unless SQLite still holds it: SQLite's own free then frees it.
    ~RowBlock();
    RowBlock(const RowBlock&) = delete;
    RowBlock& operator=(const RowBlock&) = delete;

    // Whether a block is offered (or was taken).
    bool offered() const { return data_ != nullptr; }
    // Whether SQLite took the block.
    bool taken() const { return taken_; }

    // Whether SQLite's allocations go through the layer: it was put in place as the program
    // started, before anything started SQLite.
    static bool layerInPlace();
    // How many blocks SQLite has taken in this process.
    static std::size_t blocksTaken();

    // The bytes written between two points at which the writing steps aside.
    static constexpr std::size_t chunk = 256 * 1024;

private:
    friend struct RowBlockLayer;
    void* lend(std::size_t size);

    char* data_ = nullptr;
    std::size_t capacity_ = 0;
    bool taken_ = false;
    bool givenBack_ = false; // written under the layer's lock
    RowBlock* previous_ = nullptr;
};

} // namespace kq
