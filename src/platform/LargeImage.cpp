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
constexpr std::size_t kLargeImageBytes = std::size_t(1) << 20;

struct LargeImageMapping {
    void* start;
    std::size_t length;
};

void unmapLargeImage(void* info) {
    auto* mapping = static_cast<LargeImageMapping*>(info);
    munmap(mapping->start, mapping->length);
    delete mapping;
}

// Whole large pages for `bytes`, on their bounds, or null.
LargeImageMapping* mapLarge(std::size_t bytes) {
    // Mapped with a large page's room to spare, then cut to whole large pages on their bounds.
    const std::size_t length = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    void* mapped = mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    auto* base = static_cast<std::uint8_t*>(mapped);
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(base);
    const std::size_t lead = (kLargePage - address % kLargePage) % kLargePage;
    if (lead > 0) munmap(base, lead);
    munmap(base + lead + length, kLargePage - lead);
    std::uint8_t* start = base + lead;
    madvise(start, length, MADV_HUGEPAGE);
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
    if (QImage::toPixelFormat(format).bitsPerPixel() == 32 && bytes >= kLargeImageBytes) {
        LargeImageMapping* mapping = nullptr;
        if (prepared() && prepared()->length >= bytes) mapping = std::exchange(prepared(), nullptr);
        if (!mapping) mapping = mapLarge(bytes);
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
    prepared() = mapLarge(bytes);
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
