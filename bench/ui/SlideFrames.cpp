#include "SlideFrames.h"

#include <QBackingStore>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace kq::bench {
namespace {

// Every other pixel of every other row: the picture's changes at a quarter of the copying.
constexpr int kStep = 2;

int channelDistance(std::uint32_t a, std::uint32_t b) {
    return std::abs(int((a >> 16) & 0xff) - int((b >> 16) & 0xff)) + std::abs(int((a >> 8) & 0xff) - int((b >> 8) & 0xff)) +
           std::abs(int(a & 0xff) - int(b & 0xff));
}

} // namespace

QImage SlideFrames::take() const {
    QBackingStore* store = window_->backingStore();
    const QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return {};
    const auto& image = *static_cast<const QImage*>(device);
    if (image.depth() != 32) return {};
    QImage picture(image.width() / kStep, image.height() / kStep, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        const auto* from = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y * kStep));
        auto* to = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) to[x] = from[x * kStep] | 0xff000000u;
    }
    return picture;
}

void SlideFrames::begin() {
    clear();
    before_ = take();
    valid_ = !before_.isNull();
    recording_ = valid_;
}

void SlideFrames::frameEnded(double ms) {
    if (!recording_) return;
    QImage picture = take();
    if (picture.size() != before_.size()) {
        valid_ = recording_ = false;
        return;
    }
    pictures_.push_back(std::move(picture));
    times_.push_back(ms);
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
    pictures_.clear();
    pictures_.shrink_to_fit();
    times_.clear();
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
        pictures_[i].save(QStringLiteral("%1/%2-%3-%4ms.png").arg(folder, prefix).arg(i, 2, 10, QLatin1Char('0')).arg(int(times_[i])));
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

SlideFrames::Reading SlideFrames::readAgainst(const SlideFrames& byHand, const SlideTiming& timing) const {
    Reading reading;
    if (!valid() || !byHand.valid() || byHand.before_.size() != before_.size()) return reading;
    // Only the pixels where both slides start and end alike are read: a view may come back to a tab
    // with state of its own that it did not have the first time (a group unfolded, a key marked),
    // which is no part of the slide. The two are the same slide when those pixels hold most of
    // what it changes.
    const int width = before_.width();
    std::vector<bool> all(std::size_t(width) * std::size_t(before_.height()), true), alike(all.size());
    for (int y = 0; y < before_.height(); ++y) {
        const auto* a = reinterpret_cast<const std::uint32_t*>(before_.constScanLine(y));
        const auto* b = reinterpret_cast<const std::uint32_t*>(after_.constScanLine(y));
        const auto* handA = reinterpret_cast<const std::uint32_t*>(byHand.before_.constScanLine(y));
        const auto* handB = reinterpret_cast<const std::uint32_t*>(byHand.after_.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alike[std::size_t(y) * width + x] = ((a[x] ^ handA[x]) & 0xffffffu) == 0 && ((b[x] ^ handB[x]) & 0xffffffu) == 0;
    }
    const double whole = distance(before_, after_, all);
    reading.comparable = whole > 0 && distance(before_, after_, alike) >= whole / 2;
    if (!reading.comparable) return reading;
    // The slide drawn by hand, from the picture before at 0 to the picture after.
    std::vector<Frame> path{{0.0, &byHand.before_}};
    for (const Frame& frame : byHand.frames()) path.push_back(frame);
    if (path.size() < 2) return reading;
    const double firstStep = path[1].ms;
    const double end = path.back().ms;
    path.push_back({end, &byHand.after_});
    // The time of the slide a picture shows: that of the frame drawn by hand nearest to it, moved
    // towards its nearer neighbour by the part of the way the distances give.
    const auto shownAt = [&](const QImage& picture) {
        std::vector<double> apart;
        for (const Frame& step : path) apart.push_back(distance(picture, *step.picture, alike));
        const std::size_t k = std::size_t(std::min_element(apart.begin(), apart.end()) - apart.begin());
        if (apart[k] == 0) return path[k].ms;
        std::size_t other = k;
        if (k > 0) other = k - 1;
        if (k + 1 < path.size() && (other == k || apart[k + 1] < apart[other])) other = k + 1;
        if (other == k) return path[k].ms;
        return path[k].ms + (path[other].ms - path[k].ms) * apart[k] / (apart[k] + apart[other]);
    };
    const auto curve = [&](double ms) { return timing.curve.valueForProgress(std::clamp(ms / timing.durationMs, 0.0, 1.0)); };
    double last = 0;
    for (const Frame& frame : frames()) {
        ++reading.frames;
        reading.longestGapMs = std::max(reading.longestGapMs, frame.ms - last);
        last = frame.ms;
        const double shown = shownAt(*frame.picture);
        reading.shown.emplace_back(frame.ms, shown);
        if (reading.firstMs < 0 && shown >= firstStep / 2) reading.firstMs = frame.ms;
        reading.worstLag = std::max(reading.worstLag, curve(frame.ms) - curve(shown));
        reading.worstBehindMs = std::max(reading.worstBehindMs, frame.ms - shown);
        if (distance(*frame.picture, after_, alike) == 0 || shown >= end) {
            reading.endMs = frame.ms;
            break;
        }
    }
    return reading;
}

} // namespace kq::bench
