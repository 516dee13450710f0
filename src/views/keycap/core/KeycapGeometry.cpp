#include "views/keycap/core/KeycapGeometry.h"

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
    if (!caution)
        return std::nullopt;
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

} // namespace kq
