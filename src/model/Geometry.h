#pragma once

// Plain geometry records that core computes and the views draw: sizes in points and outlines as
// lists of path elements. Coordinates have (0, 0) at the top left, x to the right, y downward.

#include <vector>

namespace kq {

struct Size {
    double width = 0.0;
    double height = 0.0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Point {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const Point&, const Point&) = default;
};

// One element of an outline. Angles are in degrees from +x toward +y, so increasing angles run
// clockwise on screen. An arc that is not the first element is joined to the current point by a
// straight line to its start point; the first element starts the path.
struct PathElement {
    enum class Kind { moveTo, lineTo, arc };

    Kind kind = Kind::moveTo;
    Point point;         // moveTo, lineTo: the target point
    Point center;        // arc
    double radius = 0.0; // arc
    double startAngle = 0.0;
    double endAngle = 0.0;

    static PathElement moveTo(Point p) { return {Kind::moveTo, p, {}, 0, 0, 0}; }
    static PathElement lineTo(Point p) { return {Kind::lineTo, p, {}, 0, 0, 0}; }
    static PathElement arc(Point center, double radius, double startAngle, double endAngle) {
        return {Kind::arc, {}, center, radius, startAngle, endAngle};
    }

    friend bool operator==(const PathElement&, const PathElement&) = default;
};

// The outline of a keytop inside a rectangle of `size` whose top left is (0, 0). Either a rounded
// rectangle with the corner radius `cornerRadius`, or the open path `elements`, which filling
// closes with a straight edge back to its first point.
struct KeyOutline {
    enum class Kind { roundedRect, path };

    Kind kind = Kind::roundedRect;
    Size size;
    double cornerRadius = 0.0;         // roundedRect
    std::vector<PathElement> elements; // path

    friend bool operator==(const KeyOutline&, const KeyOutline&) = default;
};

} // namespace kq
