#include "model/Contrast.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace kq {
namespace {

double linear(double channel) {
    const double c = std::clamp(channel, 0.0, 255.0) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The least ratio of `ink` on any of the grounds.
double leastRatio(Rgb ink, const Rgb* grounds, int count) {
    double least = 21.0;
    for (int i = 0; i < count; ++i) least = std::min(least, contrastRatio(ink, grounds[i]));
    return least;
}

} // namespace

double relativeLuminance(Rgb color) {
    return 0.2126 * linear(color.r) + 0.7152 * linear(color.g) + 0.0722 * linear(color.b);
}

double contrastRatio(Rgb a, Rgb b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb blend(Rgb over, Rgb under, double alpha) {
    const double a = std::clamp(alpha, 0.0, 1.0);
    return {over.r * a + under.r * (1 - a), over.g * a + under.g * (1 - a), over.b * a + under.b * (1 - a)};
}

namespace {

Rgb searchLegible(Rgb ink, const Rgb* grounds, int count, double ratio) {
    if (count <= 0 || leastRatio(ink, grounds, count) >= ratio) return ink;
    const Rgb white{255, 255, 255};
    const Rgb black{0, 0, 0};
    // Toward the end that stands out more from the grounds.
    const bool onDark = leastRatio(white, grounds, count) >= leastRatio(black, grounds, count);
    const Rgb end = onDark ? white : black;
    if (leastRatio(end, grounds, count) < ratio) return end;
    // The least mix toward the end that reaches the ratio.
    double low = 0.0, high = 1.0;
    for (int step = 0; step < 40; ++step) {
        const double mid = (low + high) / 2;
        if (leastRatio(blend(end, ink, mid), grounds, count) >= ratio) high = mid;
        else low = mid;
    }
    // Whole channel values, rounded toward the end, so a colour of 8 bits a channel still reaches
    // the ratio.
    const Rgb mixed = blend(end, ink, high);
    const auto whole = [onDark](double channel) { return onDark ? std::ceil(channel) : std::floor(channel); };
    return {whole(mixed.r), whole(mixed.g), whole(mixed.b)};
}

// A question to legibleOn, with up to this many grounds.
constexpr int kAnsweredGrounds = 4;
struct LegibleQuestion {
    Rgb ink;
    std::array<Rgb, kAnsweredGrounds> grounds{};
    int count = 0;
    double ratio = 0.0;
    friend bool operator==(const LegibleQuestion&, const LegibleQuestion&) = default;
};

} // namespace

Rgb legibleOn(Rgb ink, const Rgb* grounds, int count, double ratio) {
    // The search costs a few hundred powers, and the views ask the same few questions for each new
    // picture of a control, several in a frame: the answers are kept (per thread, the latest few).
    constexpr std::size_t kKept = 32;
    thread_local std::vector<std::pair<LegibleQuestion, Rgb>> answers;
    if (count < 0 || count > kAnsweredGrounds) return searchLegible(ink, grounds, count, ratio);
    LegibleQuestion question{ink, {}, count, ratio};
    std::copy(grounds, grounds + count, question.grounds.begin());
    for (const auto& [asked, answer] : answers)
        if (asked == question) return answer;
    const Rgb answer = searchLegible(ink, grounds, count, ratio);
    if (answers.size() == kKept) answers.erase(answers.begin());
    answers.emplace_back(question, answer);
    return answer;
}

} // namespace kq
