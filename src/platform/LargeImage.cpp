#include "platform/LargeImage.h"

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
// From here an image is put on large pages: below, a large page would be mostly waste.
constexpr std::size_t kLargeImageBytes = std::size_t(1) << 20;
// From here an image's pages are made in one call: a picture of a view a little smaller than the
// large pages' bound (the drawn keyboard in a narrow window) faulted in its pages one by one.
constexpr std::size_t kMappedImageBytes = std::size_t(64) << 10;

struct LargeImageMapping {
    void* start;
    std::size_t length;
};

void unmapLargeImage(void* info) {
    auto* mapping = static_cast<LargeImageMapping*>(info);
    munmap(mapping->start, mapping->length);
    delete mapping;
}

// Pages made for `bytes`, or null: from kLargeImageBytes whole large pages on their bounds,
// below that ordinary pages.
LargeImageMapping* mapPages(std::size_t bytes) {
    const bool large = bytes >= kLargeImageBytes;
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

// The memory prepareLargeImage readied, not yet taken.
LargeImageMapping*& prepared() {
    static LargeImageMapping* mapping = nullptr;
    return mapping;
}

std::size_t imageBytes(QSize pixels) { return std::size_t(std::max(pixels.width(), 0)) * 4 * std::size_t(std::max(pixels.height(), 0)); }
#endif

} // namespace

QImage largeImage(QSize pixels, QImage::Format format) {
#if defined(__linux__)
    const qsizetype bytesPerLine = qsizetype(pixels.width()) * 4;
    const std::size_t bytes = imageBytes(pixels);
    if (QImage::toPixelFormat(format).bitsPerPixel() == 32 && bytes >= kMappedImageBytes) {
        LargeImageMapping* mapping = nullptr;
        // Not for a small one: the readied memory is for the large picture that may follow.
        if (bytes >= kLargeImageBytes && prepared() && prepared()->length >= bytes) mapping = std::exchange(prepared(), nullptr);
        if (!mapping) mapping = mapPages(bytes);
        if (mapping) {
            QImage image(static_cast<uchar*>(mapping->start), pixels.width(), pixels.height(), bytesPerLine, format, &unmapLargeImage, mapping);
            if (!image.isNull()) return image;
            unmapLargeImage(mapping);
        }
    }
#endif
    QImage image(pixels, format);
    image.fill(0);
    return image;
}

void prepareLargeImage([[maybe_unused]] QSize pixels) {
#if defined(__linux__)
    const std::size_t bytes = imageBytes(pixels);
    if (bytes < kLargeImageBytes || (prepared() && prepared()->length >= bytes)) return;
    if (prepared()) unmapLargeImage(std::exchange(prepared(), nullptr));
    prepared() = mapPages(bytes);
#endif
}

std::size_t preparedLargeImageBytes() {
#if defined(__linux__)
    return prepared() ? prepared()->length : 0;
#else
    return 0;
#endif
}

} // namespace kq
