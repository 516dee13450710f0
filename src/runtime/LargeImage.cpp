#include "runtime/LargeImage.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstdint>
#include <utility>

namespace kq {

namespace {

#if defined(__linux__)
constexpr std::size_t kLargePage = std::size_t(2) << 20;
constexpr std::size_t kSmallPage = 4096;
// From here an image is put on large pages: below, a large page would be mostly waste. Memory is
// readied for the pictures of views from here too.
constexpr std::size_t kLargeImageBytes = std::size_t(1) << 20;
// From here an image's pages are made in one call: a picture of a view a little smaller than the
// large pages' bound (the drawn keyboard in a narrow window) faulted in its pages one by one.
constexpr std::size_t kMappedImageBytes = std::size_t(64) << 10;
// Where the next image in a mapping starts after one: on a cache line.
constexpr std::size_t kImageAlignment = 64;

// A mapping, and the images placed in it: the readied one holds every picture of a tab change
// that fits, one after the other.
struct LargeImageMapping {
    void* start;
    std::size_t length;
    std::size_t used = 0; // bytes handed out from its start
    int images = 0;       // images still placed in it
};

// The memory prepareLargeImage readied: it stays while it is, and its room is handed out again
// once its images are gone.
LargeImageMapping*& prepared() {
    static LargeImageMapping* mapping = nullptr;
    return mapping;
}

void unmapLargeImage(LargeImageMapping* mapping) {
    munmap(mapping->start, mapping->length);
    delete mapping;
}

// An image placed in a mapping is gone: the last one frees it, but for the readied memory,
// whose pages stay made and touched for the next change.
void releaseImage(void* info) {
    auto* mapping = static_cast<LargeImageMapping*>(info);
    if (--mapping->images > 0) return;
    if (mapping == prepared()) mapping->used = 0;
    else unmapLargeImage(mapping);
}

// Pages made for `bytes`, or null: from kLargeImageBytes whole large pages on their bounds, unless
// `largePages` is false, below that ordinary pages.
LargeImageMapping* mapPages(std::size_t bytes, bool largePages = true) {
    const bool large = largePages && bytes >= kLargeImageBytes;
    const std::size_t page = large ? kLargePage : kSmallPage;
    const std::size_t length = (bytes + page - 1) / page * page;
    // Large pages: mapped with a large page's room to spare, then cut to their bounds.
    const std::size_t spare = large ? kLargePage : 0;
    void* mapped = mmap(nullptr, length + spare, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    auto* start = static_cast<std::uint8_t*>(mapped);
    if (large) {
        const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(start);
        const std::size_t lead = (kLargePage - address % kLargePage) % kLargePage;
        if (lead > 0) munmap(start, lead);
        munmap(start + lead + length, kLargePage - lead);
        start += lead;
        madvise(start, length, MADV_HUGEPAGE);
    }
#ifdef MADV_POPULATE_WRITE
    // Its pages made in one call: faulted in one by one as a whole picture is copied in, they cost
    // a tab switch several milliseconds. Kernels before 5.14 refuse it; the pages then come as
    // they are touched.
    madvise(start, length, MADV_POPULATE_WRITE);
#endif
    return new LargeImageMapping{start, length};
}

std::size_t imageBytes(QSize pixels) {
    return std::size_t(std::max(pixels.width(), 0)) * 4 * std::size_t(std::max(pixels.height(), 0));
}
#endif

} // namespace

QImage largeImage(QSize pixels, QImage::Format format) {
#if defined(__linux__)
    const qsizetype bytesPerLine = qsizetype(pixels.width()) * 4;
    const std::size_t bytes = imageBytes(pixels);
    if (QImage::toPixelFormat(format).bitsPerPixel() == 32 && bytes >= kMappedImageBytes) {
        // The pictures of one tab change are at most the views they leave from, which the readied
        // memory is made for: each takes the room after the one before. Memory the process did not
        // hold costs its first write on a virtual machine a trip into the host for every page,
        // even once the system made the page: a keyboard's picture copied into such pages took
        // milliseconds, and on large pages no fewer.
        LargeImageMapping* mapping = prepared();
        if (!mapping || mapping->length - mapping->used < bytes) mapping = mapPages(bytes);
        if (mapping) {
            uchar* start = static_cast<uchar*>(mapping->start) + mapping->used;
            QImage image(start, pixels.width(), pixels.height(), bytesPerLine, format, &releaseImage, mapping);
            if (!image.isNull()) {
                mapping->used += (bytes + kImageAlignment - 1) / kImageAlignment * kImageAlignment;
                ++mapping->images;
                return image;
            }
            if (mapping->images == 0 && mapping != prepared()) unmapLargeImage(mapping);
        }
    }
#endif
    return QImage(pixels, format);
}

void prepareLargeImage([[maybe_unused]] QSize pixels) {
#if defined(__linux__)
    const std::size_t bytes = imageBytes(pixels);
    if (bytes < kLargeImageBytes || (prepared() && prepared()->length - prepared()->used >= bytes)) return;
    // Memory too small, or taken by the pictures of a slide still running: those free it.
    if (LargeImageMapping* old = std::exchange(prepared(), nullptr); old && old->images == 0) unmapLargeImage(old);
    // On ordinary pages: it stays resident as long as the window, and whole large pages would
    // round a view's picture up by as much as 2 MB. Their one gain, pages made in few calls, is
    // made while idle here anyway.
    prepared() = mapPages(bytes, /*largePages=*/false);
    // Written once now, while idle: the host's trip for each page is then behind us. Kept, and
    // handed out again, rather than given back to the system to be made afresh each time.
    if (LargeImageMapping* mapping = prepared()) {
        auto* start = static_cast<volatile std::uint8_t*>(mapping->start);
        for (std::size_t at = 0; at < mapping->length; at += kSmallPage) start[at] = 0;
    }
#endif
}

std::size_t preparedLargeImageBytes() {
#if defined(__linux__)
    return prepared() ? prepared()->length - prepared()->used : 0;
#else
    return 0;
#endif
}

} // namespace kq
