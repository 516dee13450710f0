#include "views/keycap/core/KeycapGeometry.h"

#include <algorithm>

namespace kq {

Rect align(Size size, Rect frame, Alignment alignment) {
    double x = frame.x + (frame.width - size.width) / 2;
    double y = frame.y + (frame.height - size.height) / 2;
    switch (alignment) {
    case Alignment::topLeading:
    case Alignment::leading:
    case Alignment::bottomLeading: x = frame.x; break;
    case Alignment::topTrailing:
    case Alignment::trailing:
    case Alignment::bottomTrailing: x = frame.right() - size.width; break;
    case Alignment::center:
    case Alignment::top:
    case Alignment::bottom: break;
    }
    switch (alignment) {
    case Alignment::topLeading:
    case Alignment::top:
    case Alignment::topTrailing: y = frame.y; break;
    case Alignment::bottomLeading:
    case Alignment::bottom:
    case Alignment::bottomTrailing: y = frame.bottom() - size.height; break;
    case Alignment::center:
    case Alignment::leading:
    case Alignment::trailing: break;
    }
    return {x, y, size.width, size.height};
}

KeyCellLayout keyCellLayout(KeyShape shape, const KeyMetrics& metrics, Point origin) {
    const Rect cell = Rect::at(origin, cellSize(shape, metrics));
    const Size labelExtent = labelSize(shape, metrics);
    const Alignment labelAlignment = shape == KeyShape::arrow_Up     ? Alignment::bottom
                                     : shape == KeyShape::arrow_Down ? Alignment::top
                                                                     : Alignment::center;
    const Rect label = align(labelExtent, cell, labelAlignment);
    return {cell, label, Rect::centered(label.center(), keytopSize(shape, metrics))};
}

Rect keytopFrame(KeyShape shape, const KeyMetrics& metrics, Rect container) {
    return Rect::centered(container.center(), keytopSize(shape, metrics));
}

std::optional<Rect> cautionBadgeRect(bool caution, KeyShape shape, const KeyMetrics& metrics) {
    if (!caution) return std::nullopt;
    const KeycapScale scale(metrics);
    const Size keytop = keytopSize(shape, metrics);
    const double side = scale.cautionSymbolSize();
    const double inset = scale.cautionInset();
    return Rect{keytop.width - inset - side, inset, side, side};
}

Rect recordingMarkerRect(KeyShape shape, const KeyMetrics& metrics) {
    const KeycapScale scale(metrics);
    const Size keytop = keytopSize(shape, metrics);
    const double d = scale.markerDiameter();
    return {scale.markerInset(), keytop.height / 2 - d / 2, d, d};
}

Rect legendRect(Size size, KeyShape shape, const KeyMetrics& metrics, Alignment alignment, double padding) {
    const Rect frame = Rect::at({0, 0}, keytopSize(shape, metrics)).inset(padding);
    return align(size, frame, alignment);
}

namespace {

// How high the line of a small legend is, and how wide a side label of the overview may be, in
// small legend sizes.
constexpr double kSmallLine = 1.5;
constexpr double kSideWidth = 2.0;
// At most this share of the keytop's width goes to either side of the middle, so the main legend
// keeps room.
constexpr double kSideShare = 0.3;
// The main legend's line over a hold legend, in main legend sizes, and its share of the middle at
// most.
constexpr double kMainLine = 1.3;
constexpr double kMainShare = 0.6;

Rect clampedRect(double x, double y, double width, double height) {
    return {x, y, std::max(0.0, width), std::max(0.0, height)};
}

// The places of up to three labels of a band: leading, centre and trailing, as many as show.
std::array<Rect, 3> bandColumns(Rect band, std::array<bool, 3> shown, double gap) {
    std::array<Rect, 3> places{};
    const int count = int(shown[0]) + int(shown[1]) + int(shown[2]);
    if (count == 0) return places;
    if (count == 1) {
        for (std::size_t i = 0; i < 3; ++i)
            if (shown[i]) places[i] = band;
        return places;
    }
    if (!shown[1]) {
        // Leading and trailing: halves.
        const double half = (band.width - gap) / 2;
        places[0] = clampedRect(band.x, band.y, half, band.height);
        places[2] = clampedRect(band.right() - half, band.y, half, band.height);
        return places;
    }
    // With the centre label: thirds, the centre one in the middle of the band.
    const double third = (band.width - 2 * gap) / 3;
    places[0] = clampedRect(band.x, band.y, third, band.height);
    places[1] = clampedRect(band.x + third + gap, band.y, third, band.height);
    places[2] = clampedRect(band.right() - third, band.y, third, band.height);
    if (!shown[0]) places[0] = {};
    if (!shown[2]) places[2] = {};
    return places;
}

} // namespace

KeyCellLegendPlaces keyCellLegendPlaces(KeyShape shape, const KeyMetrics& metrics, const KeyCellLegendNeeds& needs) {
    const KeyMetrics clamped = metrics.clamped();
    const KeycapScale scale(clamped);
    const Size keytop = keytopSize(shape, clamped);
    const double w = keytop.width;
    const double h = keytop.height;
    const double pad = scale.overviewPadding();
    const double gap = pad;
    const double small = scale.smallLegendSize();
    const double inset = scale.design(key_design::kLabelMargin);
    const auto& o = needs.overview;
    const Rect marker = recordingMarkerRect(shape, clamped);
    const std::optional<Rect> caution = cautionBadgeRect(needs.caution, shape, clamped);

    // The bands: a small line each, within the keytop with a gap between them, and clear of the
    // marker at the middle of the leading edge.
    const bool top = o[1] || o[5] || o[2];
    const bool bottom = o[3] || o[8] || o[4] || needs.corner;
    double line = small * kSmallLine;
    if (top && bottom) line = std::min(line, (h - 2 * pad - gap) / 2);
    else if (top || bottom) line = std::min(line, h - 2 * pad);
    if (needs.marker && (top || bottom)) line = std::min(line, marker.top() - gap - pad);
    line = std::max(0.0, line);
    Rect topBand = clampedRect(pad, pad, w - 2 * pad, line);
    // The badge keeps the band's trailing end.
    if (caution) topBand.width = std::max(0.0, std::min(topBand.width, caution->left() - gap - pad));
    Rect bottomBand = clampedRect(pad, h - pad - line, w - 2 * pad, line);
    // On a low keytop the badge may reach down to the bottom band too.
    if (caution && bottomBand.top() < caution->bottom() + gap)
        bottomBand.width = std::max(0.0, std::min(bottomBand.width, caution->left() - gap - pad));

    KeyCellLegendPlaces places;
    if (top) {
        const auto columns = bandColumns(topBand, {o[1], o[5], o[2]}, gap);
        places.overview[1] = columns[0];
        places.overview[5] = columns[1];
        places.overview[2] = columns[2];
    }
    if (bottom) {
        const auto columns = bandColumns(bottomBand, {o[3], o[8], o[4] || needs.corner}, gap);
        places.overview[3] = columns[0];
        places.overview[8] = columns[1];
        if (o[4]) places.overview[4] = columns[2];
        if (needs.corner) places.corner = columns[2];
    }

    // The middle, as far in from the top as from the bottom and from either side.
    double fromTop = top ? pad + line + gap : 0.0;
    const double fromBottom = bottom ? pad + line + gap : 0.0;
    if (caution) fromTop = std::max(fromTop, caution->bottom() + gap);
    const double across = std::max({inset, fromTop, fromBottom});
    const double leadStart = needs.marker ? marker.right() + gap : pad;
    const double room = kSideShare * w;
    const double side = std::max(0.0, std::min(small * kSideWidth, room - leadStart - gap));
    double lead = needs.marker ? leadStart : 0.0;
    if (o[6]) lead = leadStart + side + gap;
    const double trail = o[7] ? pad + side + gap : 0.0;
    const double along = std::max({inset, lead, trail});
    Rect middle = clampedRect(along, across, w - 2 * along, h - 2 * across);
    // A low keytop (a half-height arrow), or a middle shared by the tap and hold legends, has no
    // room for the middle as far in from both edges: the middle then keeps clear of each band
    // alone, and where that is too low still, the key's own name gives up its corner to what the
    // key sends.
    const double least = scale.mainLegendSize() * 0.6 * (needs.middle && needs.hold ? 2 : 1);
    // The hold legend, below the tap legend, takes what the tap legend leaves: no less than a
    // small line.
    const bool lowHold = needs.middle && needs.hold && (middle.height - gap) * (1 - kMainShare) < small * kSmallLine;
    if ((middle.height < least || lowHold) && !o[6] && !o[7]) {
        const double upper = std::max(inset, fromTop);
        double lower = std::max(inset, fromBottom);
        if (h - upper - lower < least && !needs.hold && needs.corner && !o[3] && !o[8] && !o[4]) {
            lower = inset;
            places.corner = Rect{};
        }
        middle = clampedRect(along, upper, w - 2 * along, h - upper - lower);
    }
    if (o[6]) places.overview[6] = clampedRect(leadStart, across, side, middle.height);
    if (o[7]) places.overview[7] = clampedRect(w - pad - side, across, side, middle.height);

    if (needs.middle && needs.hold) {
        // The main legend above, the hold legend below it in what is left.
        const double mainHeight =
            std::min(scale.mainLegendSize() * kMainLine, std::max(0.0, middle.height - gap) * kMainShare);
        places.middle = clampedRect(middle.x, middle.y, middle.width, mainHeight);
        places.hold =
            clampedRect(middle.x, middle.y + mainHeight + gap, middle.width, middle.height - mainHeight - gap);
    } else if (needs.middle) {
        places.middle = middle;
    } else if (needs.hold) {
        places.hold = middle;
    }
    return places;
}

} // namespace kq
