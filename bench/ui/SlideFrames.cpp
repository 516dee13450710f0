#include "SlideFrames.h"

#include <QBackingStore>
#include <QWidget>

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace kq::bench {
namespace {

// One pixel in three of one row in three: a frame is copied in well under a millisecond.
constexpr int kStep = 3;
constexpr std::size_t kSpareFrames = 64;

int channelDistance(std::uint32_t a, std::uint32_t b) {
    return std::abs(int((a >> 16) & 0xff) - int((b >> 16) & 0xff)) +
           std::abs(int((a >> 8) & 0xff) - int((b >> 8) & 0xff)) + std::abs(int(a & 0xff) - int(b & 0xff));
}

// A picture in memory of its own, given back to the system as it goes: the pictures of the frames
// stay out of the window's resident memory once the slide was read.
QImage mappedPicture(QSize size) {
    const std::size_t bytes = std::size_t(size.width()) * 4 * std::size_t(size.height());
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return QImage(size, QImage::Format_RGB32);
    auto* mapping = new std::pair<void*, std::size_t>(mapped, bytes);
    return QImage(
        static_cast<uchar*>(mapped), size.width(), size.height(), size.width() * 4, QImage::Format_RGB32,
        [](void* info) {
            auto* mapping = static_cast<std::pair<void*, std::size_t>*>(info);
            munmap(mapping->first, mapping->second);
            delete mapping;
        },
        mapping);
}

// Progress this close counts as the same picture.
constexpr double kSame = 0.002;

} // namespace

QImage SlideFrames::take() {
    QBackingStore* store = window_->backingStore();
    const QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return {};
    const auto& image = *static_cast<const QImage*>(device);
    if (image.depth() != 32) return {};
    const QSize size(image.width() / kStep, image.height() / kStep);
    // From the pictures made before the change: memory new to the process costs a fault a page,
    // which would hold up the window's next frame.
    QImage picture;
    if (!spare_.empty() && spare_.back().size() == size) {
        picture = std::move(spare_.back());
        spare_.pop_back();
    } else {
        picture = QImage(size, QImage::Format_RGB32);
    }
    for (int y = 0; y < picture.height(); ++y) {
        const auto* from = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y * kStep));
        auto* to = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) to[x] = from[x * kStep] | 0xff000000u;
    }
    return picture;
}

SlideFrames::ThreadTime SlideFrames::threadTime() {
    // Nanoseconds on a CPU, then nanoseconds runnable on a run queue (zero where the kernel keeps none).
    unsigned long long ran = 0, waited = 0;
    if (std::FILE* stat = std::fopen("/proc/thread-self/schedstat", "r")) {
        if (std::fscanf(stat, "%llu %llu", &ran, &waited) != 2) ran = waited = 0;
        std::fclose(stat);
    }
    return {double(ran) / 1e6, double(waited) / 1e6};
}

void SlideFrames::begin() {
    clear();
    before_ = take();
    // Enough for a slide's frames at a frame a refresh, and some to spare, every page touched.
    while (!before_.isNull() && spare_.size() < kSpareFrames) {
        spare_.push_back(mappedPicture(before_.size()));
        spare_.back().fill(0);
    }
    valid_ = !before_.isNull();
    recording_ = valid_;
    startTime_ = threadTime();
}

void SlideFrames::frameEnded(double ms) {
    if (!recording_) return;
    // Before the picture is taken, which is no part of the window's frame.
    const ThreadTime now = threadTime();
    QImage picture = take();
    if (picture.size() != before_.size()) {
        valid_ = recording_ = false;
        return;
    }
    pictures_.push_back(std::move(picture));
    times_.push_back(ms);
    threadTimes_.push_back(now);
}

void SlideFrames::end() {
    if (!recording_) return;
    recording_ = false;
    after_ = take();
    valid_ = valid_ && after_.size() == before_.size();
}

void SlideFrames::clear() {
    recording_ = false;
    valid_ = true;
    before_ = after_ = QImage();
    for (QImage& picture : pictures_)
        if (spare_.size() < kSpareFrames) spare_.push_back(std::move(picture));
    pictures_.clear();
    times_.clear();
    threadTimes_.clear();
}

namespace {

// The sum of the distances between the pixels of two pictures of one size, where `mask` is set.
double distance(const QImage& one, const QImage& other, const std::vector<bool>& mask) {
    double sum = 0;
    const int width = one.width();
    for (int y = 0; y < one.height(); ++y) {
        const auto* a = reinterpret_cast<const std::uint32_t*>(one.constScanLine(y));
        const auto* b = reinterpret_cast<const std::uint32_t*>(other.constScanLine(y));
        for (int x = 0; x < width; ++x)
            if (mask[std::size_t(y) * width + x]) sum += channelDistance(a[x], b[x]);
    }
    return sum;
}

} // namespace

void SlideFrames::save(const QString& folder, const QString& prefix) const {
    before_.save(QStringLiteral("%1/%2-before.png").arg(folder, prefix));
    for (std::size_t i = 0; i < pictures_.size(); ++i)
        pictures_[i].save(QStringLiteral("%1/%2-%3-%4ms.png")
                              .arg(folder, prefix)
                              .arg(i, 2, 10, QLatin1Char('0'))
                              .arg(int(times_[i])));
    after_.save(QStringLiteral("%1/%2-after.png").arg(folder, prefix));
}

std::vector<SlideFrames::Frame> SlideFrames::frames() const {
    std::vector<Frame> shown;
    if (!valid()) return shown;
    const QImage* previous = &before_;
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
        if (pictures_[i] == *previous) continue; // the screen still shows the same picture
        previous = &pictures_[i];
        shown.push_back({times_[i], &pictures_[i]});
    }
    return shown;
}

SlideFrames::Reading SlideFrames::readAgainst(const SlideFrames& byHand) const {
    Reading reading;
    if (!valid() || !byHand.valid() || byHand.before_.size() != before_.size()) return reading;
    const int width = before_.width(), height = before_.height();
    const std::vector<Frame> drawn = byHand.frames();
    if (drawn.empty()) return reading;
    // Which pixels are read. Only those where both slides start and end alike: a view may come
    // back to a tab with state of its own that it did not have the first time (a group unfolded,
    // a key marked), which is no part of the slide. Of those, `changed` are the ones the slide
    // drawn by hand changes at some time, and `moving` the ones it does not change at once, in its
    // first frame, for good: what the slide moves and fades, whose progress is read.
    const auto same = [](std::uint32_t one, std::uint32_t other) { return ((one ^ other) & 0xffffffu) == 0; };
    std::vector<bool> all(std::size_t(width) * std::size_t(height), true), changed(all.size()), moving(all.size());
    for (int y = 0; y < height; ++y) {
        const auto line = [y](const QImage& picture) {
            return reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
        };
        const auto* a = line(before_);
        const auto* b = line(after_);
        const auto* handA = line(byHand.before_);
        const auto* handB = line(byHand.after_);
        for (int x = 0; x < width; ++x) {
            if (!same(a[x], handA[x]) || !same(b[x], handB[x])) continue;
            bool changes = !same(handA[x], handB[x]), atOnce = true;
            for (const Frame& frame : drawn) {
                const std::uint32_t pixel = line(*frame.picture)[x];
                changes = changes || !same(pixel, handA[x]);
                atOnce = atOnce && same(pixel, handB[x]);
            }
            const std::size_t at = std::size_t(y) * width + x;
            changed[at] = changes;
            moving[at] = changes && !atOnce;
        }
    }
    // The same slide when the pixels read hold most of what it changes.
    const double whole = distance(before_, after_, all);
    reading.comparable = whole > 0 && distance(before_, after_, changed) >= whole / 2;
    if (!reading.comparable) return reading;
    const bool moves = distance(before_, after_, moving) > 0;
    // How far a picture has come from the one before towards the one after, in what the slide
    // moves: each pixel the part of the way its distances from both give, weighing as much as the
    // two differ there (0: unchanged, 1: the final picture).
    const auto progress = [&](const QImage& picture) {
        if (!moves) return distance(picture, after_, changed) == 0 ? 1.0 : 0.0;
        double made = 0, way = 0;
        for (int y = 0; y < height; ++y) {
            const auto* a = reinterpret_cast<const std::uint32_t*>(before_.constScanLine(y));
            const auto* b = reinterpret_cast<const std::uint32_t*>(after_.constScanLine(y));
            const auto* f = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                if (!moving[std::size_t(y) * width + x]) continue;
                const int weight = channelDistance(a[x], b[x]);
                if (weight == 0) continue;
                const int fromBefore = channelDistance(f[x], a[x]);
                const int toAfter = channelDistance(f[x], b[x]);
                made += double(weight) * fromBefore / (fromBefore + toAfter);
                way += weight;
            }
        }
        return made / way;
    };
    // The slide drawn by hand: its progress at each time, from the picture before at 0.
    struct Point {
        double ms, progress;
    };
    std::vector<Point> path{{0.0, 0.0}};
    for (const Frame& frame : drawn) path.push_back({frame.ms, progress(*frame.picture)});
    const double firstStep = distance(*drawn.front().picture, byHand.before_, changed);
    // Where the slide is at `ms`, as drawn by hand.
    const auto expected = [&](double ms) {
        std::size_t k = 0;
        while (k + 1 < path.size() && path[k + 1].ms <= ms) ++k;
        if (k + 1 == path.size()) return 1.0;
        const Point& a = path[k];
        const Point& b = path[k + 1];
        return a.progress + (b.progress - a.progress) * (ms - a.ms) / (b.ms - a.ms);
    };
    for (const Frame& frame : frames()) {
        ++reading.frames;
        // The first frame that makes at least half of what the slide's first step does.
        if (reading.firstMs < 0 && 2 * distance(*frame.picture, before_, changed) >= firstStep)
            reading.firstMs = frame.ms;
        const double made = progress(*frame.picture);
        reading.shown.push_back({frame.ms, made, expected(frame.ms)});
        reading.worstLag = std::max(reading.worstLag, reading.shown.back().expected - made);
        if (made >= 1 - kSame && distance(*frame.picture, after_, changed) <= whole * kSame) {
            reading.endMs = frame.ms;
            break;
        }
    }
    // Every frame handed to the screen counts, up to the end: a slide's first steps, faint and
    // beyond their view's edge, may change no pixel.
    double last = 0;
    ThreadTime lastTime = startTime_;
    for (std::size_t i = 0; i < times_.size(); ++i) {
        const double ms = times_[i];
        if (reading.endMs >= 0 && ms > reading.endMs) break;
        if (ms - last > reading.longestGapMs) {
            reading.longestGapMs = ms - last;
            reading.gapRanMs = threadTimes_[i].ranMs - lastTime.ranMs;
            reading.gapWaitedMs = threadTimes_[i].waitedMs - lastTime.waitedMs;
        }
        last = ms;
        lastTime = threadTimes_[i];
    }
    return reading;
}

} // namespace kq::bench
