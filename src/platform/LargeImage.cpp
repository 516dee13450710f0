#include "platform/LargeImage.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <mutex>
#include <vector>

namespace kq {

namespace {

#if defined(__linux__)
constexpr std::size_t kLargePage = std::size_t(2) << 20;
constexpr std::size_t kLargeImageBytes = std::size_t(1) << 20;

struct LargeImageMapping {
    void* start;
    std::size_t length;
};

// Mappings of pictures freed lately, kept a few seconds for the next ones: memory the system hands
// out afresh costs several times more on its first use than memory in use already, and a tab
// switch takes two pictures as large as a view, often soon after the last one.
constexpr std::size_t kKeptMappings = 2;
constexpr std::chrono::seconds kKeptFor{5};

struct KeptMapping {
    LargeImageMapping mapping;
    std::chrono::steady_clock::time_point freed;
};

std::mutex& keptLock() {
    static std::mutex lock;
    return lock;
}

std::vector<KeptMapping>& keptMappings() {
    static std::vector<KeptMapping> kept;
    return kept;
}

// Gives back the mappings kept longer than their time.
void releaseKept() {
    std::vector<LargeImageMapping> released;
    {
        const std::lock_guard<std::mutex> guard(keptLock());
        std::vector<KeptMapping>& kept = keptMappings();
        const auto now = std::chrono::steady_clock::now();
        for (auto it = kept.begin(); it != kept.end();) {
            if (now - it->freed >= kKeptFor) {
                released.push_back(it->mapping);
                it = kept.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const LargeImageMapping& mapping : released) munmap(mapping.start, mapping.length);
}

// The kept mapping freed last of at least `length` bytes, at most a large page more; null start
// when none.
LargeImageMapping takeKept(std::size_t length) {
    const std::lock_guard<std::mutex> guard(keptLock());
    std::vector<KeptMapping>& kept = keptMappings();
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        if (it->mapping.length >= length && it->mapping.length <= length + kLargePage) {
            const LargeImageMapping found = it->mapping;
            kept.erase(std::next(it).base());
            return found;
        }
    }
    return {nullptr, 0};
}

void unmapLargeImage(void* info) {
    auto* mapping = static_cast<LargeImageMapping*>(info);
    const LargeImageMapping freed = *mapping;
    delete mapping;
    // Kept only where a timer of the window's thread can give it back.
    QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread()) {
        const std::lock_guard<std::mutex> guard(keptLock());
        std::vector<KeptMapping>& kept = keptMappings();
        if (kept.size() < kKeptMappings) {
            kept.push_back({freed, std::chrono::steady_clock::now()});
            QTimer::singleShot(kKeptFor, application, [] { releaseKept(); });
            return;
        }
    }
    munmap(freed.start, freed.length);
}

QImage imageOn(const LargeImageMapping& mapping, QSize pixels, qsizetype bytesPerLine, QImage::Format format) {
    auto* owned = new LargeImageMapping(mapping);
    QImage image(static_cast<uchar*>(mapping.start), pixels.width(), pixels.height(), bytesPerLine, format,
                 &unmapLargeImage, owned);
    if (image.isNull()) unmapLargeImage(owned);
    return image;
}
#endif

} // namespace

QImage largeImage(QSize pixels, QImage::Format format, [[maybe_unused]] ImageFill fill) {
#if defined(__linux__)
    const qsizetype bytesPerLine = qsizetype(pixels.width()) * 4;
    const std::size_t bytes = std::size_t(bytesPerLine) * std::size_t(pixels.height());
    if (QImage::toPixelFormat(format).bitsPerPixel() == 32 && bytes >= kLargeImageBytes) {
        const std::size_t length = (bytes + kLargePage - 1) / kLargePage * kLargePage;
        if (const LargeImageMapping kept = takeKept(length); kept.start) {
            // Its pages are in use already; only cleared.
            std::memset(kept.start, 0, bytes);
            QImage image = imageOn(kept, pixels, bytesPerLine, format);
            if (!image.isNull()) return image;
        }
        // Mapped with a large page's room to spare, then cut to whole large pages on their bounds.
        void* mapped = mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped != MAP_FAILED) {
            auto* base = static_cast<std::uint8_t*>(mapped);
            const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(base);
            const std::size_t lead = (kLargePage - address % kLargePage) % kLargePage;
            if (lead > 0) munmap(base, lead);
            munmap(base + lead + length, kLargePage - lead);
            std::uint8_t* start = base + lead;
            madvise(start, length, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
            // Its pages made in one call: faulted in one by one as a whole picture is copied in,
            // they cost a tab switch several milliseconds. Kernels before 5.14 refuse it; the
            // pages then come as they are touched.
            if (fill == ImageFill::atOnce) madvise(start, length, MADV_POPULATE_WRITE);
#endif
            QImage image = imageOn({start, length}, pixels, bytesPerLine, format);
            if (!image.isNull()) return image;
        }
    }
#endif
    QImage image(pixels, format);
    image.fill(0);
    return image;
}

} // namespace kq
