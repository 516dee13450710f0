/*
 * Turns a key's shape into path data and polygons, and tests points against them. An outline is
 * either a list of path elements or a rounded rectangle, which is first rewritten as four arcs;
 * flattening then replaces arcs by chords, and a winding sum over the polygon edges decides what
 * is inside. Polygons stay in outline coordinates, with the origin at the keytop's top-left
 * corner, so a placed keytop shifts the point rather than the polygons.
 */
#include "views/keycap/core/KeytopOutline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kq {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

Point arcPoint(const PathElement& arc, double degrees) {
    return {arc.center.x + arc.radius * std::cos(degrees * kDegree),
            arc.center.y + arc.radius * std::sin(degrees * kDegree)};
}

// The number of chords for an arc so that none strays more than `tolerance` from it.
int chordCount(double radius, double sweepDegrees, double tolerance) {
    const double sweep = std::abs(sweepDegrees) * kDegree;
    // This also keeps a zero radius out of the division below. For radius 10, a quarter turn and
    // tolerance 0.05, the step is about 0.2 radians and 1.571 / 0.2 rounds up to 8 chords.
    if (radius <= tolerance || sweep <= 0.0) return 1;
    // A chord of angle a strays r·(1 − cos(a/2)) from its arc.
    const double step = 2.0 * std::acos(std::clamp(1.0 - tolerance / radius, -1.0, 1.0));
    return std::clamp(static_cast<int>(std::ceil(sweep / std::max(step, 1e-3))), 1, 256);
}

// Winding number contribution of the edge a→b around p.
int winding(Point a, Point b, Point p) {
    // Only edges at larger x than p count, +1 where y grows and -1 where it falls. An edge owns
    // its lower y but not its higher one, so a corner level with p is not counted twice and
    // horizontal edges add nothing.
    const double cross = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
    if (a.y <= p.y) {
        if (b.y > p.y && cross > 0) return 1;
    } else if (b.y <= p.y && cross < 0) {
        return -1;
    }
    return 0;
}

bool polygonsContain(const std::vector<std::vector<Point>>& polygons, Point p) {
    int total = 0;
    for (const auto& polygon : polygons) {
        const std::size_t n = polygon.size();
        // The modulo joins the last point to the first, so polygons need not repeat their starting
        // point.
        for (std::size_t i = 0; i < n; ++i) total += winding(polygon[i], polygon[(i + 1) % n], p);
    }
    return total != 0;
}

} // namespace

KeyOutline keytopOutline(KeyShape shape, const KeyMetrics& metrics, Rect rect) {
    // The parameter `shape` hides the function of that name, hence the qualification.
    return kq::shape(shape, metrics).path(rect.size());
}

KeyOutline keytopOutline(KeyShape shape, const KeyMetrics& metrics) { return kq::shape(shape, metrics).path(); }

std::vector<PathElement> outlineElements(const KeyOutline& outline) {
    if (outline.kind == KeyOutline::Kind::path) return outline.elements;
    const double w = outline.size.width;
    const double h = outline.size.height;
    // The inner maximum keeps the clamp's upper bound from falling below 0 for a negative size. A
    // 40 by 20 outline with radius 15 gets radius 10.
    const double r = std::clamp(outline.cornerRadius, 0.0, std::max(0.0, std::min(w, h) / 2));
    // The straight sides have no elements of their own: they arise where one arc's last point is
    // joined to the next arc's first. With y pointing down, growing angles run clockwise.
    return {
        PathElement::arc({r, r}, r, 180, 270),
        PathElement::arc({w - r, r}, r, 270, 360),
        PathElement::arc({w - r, h - r}, r, 0, 90),
        PathElement::arc({r, h - r}, r, 90, 180),
    };
}

std::vector<std::vector<Point>> flattenOutline(const KeyOutline& outline, double tolerance) {
    tolerance = tolerance > 0 ? tolerance : 0.05;
    std::vector<std::vector<Point>> polygons;
    for (const PathElement& element : outlineElements(outline)) {
        switch (element.kind) {
        case PathElement::Kind::moveTo: polygons.push_back({element.point}); break;
        case PathElement::Kind::lineTo:
            if (polygons.empty()) polygons.emplace_back();
            polygons.back().push_back(element.point);
            break;
        case PathElement::Kind::arc: {
            if (polygons.empty()) polygons.emplace_back();
            const double sweep = element.endAngle - element.startAngle;
            const int chords = chordCount(element.radius, sweep, tolerance);
            // Both ends are included, so 8 chords give 9 points.
            for (int i = 0; i <= chords; ++i)
                polygons.back().push_back(arcPoint(element, element.startAngle + sweep * i / chords));
            break;
        }
        }
    }
    std::erase_if(polygons, [](const std::vector<Point>& polygon) { return polygon.size() < 3; });
    return polygons;
}

bool outlineContains(const KeyOutline& outline, Point point) {
    // Written as a negated test so that NaN coordinates are rejected too, before the outline is
    // flattened.
    if (!(point.x >= 0 && point.y >= 0 && point.x <= outline.size.width && point.y <= outline.size.height))
        return false;
    return polygonsContain(flattenOutline(outline), point);
}

KeytopHitShape::KeytopHitShape(KeyShape shape, const KeyMetrics& metrics, Rect keytop)
    : frame_(keytop), polygons_(flattenOutline(keytopOutline(shape, metrics, keytop))) {}

bool KeytopHitShape::contains(Point point) const {
    if (!frame_.contains(point)) return false;
    // A default-made shape has no polygons, so its sum is 0 and no point is inside.
    return polygonsContain(polygons_, {point.x - frame_.x, point.y - frame_.y});
}

} // namespace kq
