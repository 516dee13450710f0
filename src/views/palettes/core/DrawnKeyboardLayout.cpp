/*
 * Measures and places a tree of keys, gaps and stacks. Placer walks the tree twice: size() adds up
 * extents from the leaves, and place() hands origins down from the root, asking size() again
 * wherever a child must be aligned or the next one moved along. The resulting layout holds placed
 * keys and hit shapes as parallel lists, in drawing order. Fitting to a width works on finished
 * layouts: it compares the plain one with a wrapped one, then shrinks the better.
 */
#include "views/palettes/core/DrawnKeyboardLayout.h"

#include <algorithm>
#include <utility>

namespace kq {

// The index is stored unchecked; one outside the key table takes no room and draws nothing when
// laid out.
DrawnNode DrawnNode::keyAt(std::size_t index) {
    DrawnNode node;
    node.kind = Kind::key;
    node.key = index;
    return node;
}

DrawnNode DrawnNode::gap(double width, double height) {
    DrawnNode node;
    node.kind = Kind::gap;
    node.gapSize = {width, height};
    return node;
}

DrawnNode DrawnNode::row(std::vector<DrawnNode> children, StackAlignment alignment) {
    DrawnNode node;
    node.kind = Kind::row;
    node.alignment = alignment;
    node.children = std::move(children);
    return node;
}

DrawnNode DrawnNode::column(std::vector<DrawnNode> children, StackAlignment alignment) {
    DrawnNode node;
    node.kind = Kind::column;
    node.alignment = alignment;
    node.children = std::move(children);
    return node;
}

// The alignment field keeps its default here, as placing an overlay does not read it.
DrawnNode DrawnNode::overlay(std::vector<DrawnNode> children) {
    DrawnNode node;
    node.kind = Kind::overlay;
    node.children = std::move(children);
    return node;
}

DrawnNode DrawnNode::padded(double padding, DrawnNode child) {
    DrawnNode node;
    node.kind = Kind::padding;
    node.padding = padding;
    node.children.push_back(std::move(child));
    return node;
}

namespace {

KeyMetrics metricsOf(const DrawnKeyGeometry& key, double keySize) { return {key.unitSize, keySize}; }

// Offset of a child of length `inner` in a stack of cross length `outer`.
double crossOffset(StackAlignment alignment, double outer, double inner) {
    // With an outer length of 100 and an inner one of 60, start gives 0, center 20 and end 40. The
    // outer length is the largest child's, so the offset is not negative.
    switch (alignment) {
    case StackAlignment::start: return 0.0;
    case StackAlignment::center: return (outer - inner) / 2;
    case StackAlignment::end: return outer - inner;
    }
    return 0.0;
}

// Holds references to the key table and the output layout, so both must outlive it; size() only
// reads, place() appends to the output.
class Placer {
public:
    Placer(const std::vector<DrawnKeyGeometry>& keys, double keySize, DrawnLayout& out)
        : keys_(keys), b_(keySize), out_(out) {}

    Size size(const DrawnNode& node) const {
        switch (node.kind) {
        case DrawnNode::Kind::key:
            // A key outside the table measures zero, in step with place(), which skips it, so its
            // neighbours close up.
            return node.key < keys_.size() ? cellSize(keys_[node.key].shape, metricsOf(keys_[node.key], b_)) : Size{};
        case DrawnNode::Kind::gap: return node.gapSize;
        // Widths add up and the tallest child sets the height: cells of 50 by 60 and 75 by 60 make
        // a row of 125 by 60.
        case DrawnNode::Kind::row: {
            Size s;
            for (const auto& child : node.children) {
                const Size c = size(child);
                s.width += c.width;
                s.height = std::max(s.height, c.height);
            }
            return s;
        }
        case DrawnNode::Kind::column: {
            Size s;
            for (const auto& child : node.children) {
                const Size c = size(child);
                s.height += c.height;
                s.width = std::max(s.width, c.width);
            }
            return s;
        }
        case DrawnNode::Kind::overlay: {
            Size s;
            for (const auto& child : node.children) {
                const Size c = size(child);
                s.width = std::max(s.width, c.width);
                s.height = std::max(s.height, c.height);
            }
            return s;
        }
        case DrawnNode::Kind::padding: {
            // Without a child the padding still counts: 10 on each edge gives an empty frame of 20
            // by 20.
            const Size c = node.children.empty() ? Size{} : size(node.children.front());
            return {c.width + 2 * node.padding, c.height + 2 * node.padding};
        }
        }
        return {};
    }

    void place(const DrawnNode& node, Point origin) {
        switch (node.kind) {
        case DrawnNode::Kind::key: {
            if (node.key >= keys_.size()) return;
            const DrawnKeyGeometry& key = keys_[node.key];
            const KeyCellLayout cell = keyCellLayout(key.shape, metricsOf(key, b_), origin);
            // Appending in tree order is what makes the list a drawing order: a later key lies in
            // front, and hit() relies on that.
            out_.keys.push_back({node.key, cell.cell, cell.keytop});
            return;
        }
        case DrawnNode::Kind::gap: return;
        case DrawnNode::Kind::row: {
            // Each child is aligned against the height of the whole row, so that must be known
            // before the first one is placed.
            const Size whole = size(node);
            double x = origin.x;
            for (const auto& child : node.children) {
                const Size c = size(child);
                place(child, {x, origin.y + crossOffset(node.alignment, whole.height, c.height)});
                // Advances by the measured size, not by what was drawn, so gaps and skipped keys
                // keep the positions consistent with size().
                x += c.width;
            }
            return;
        }
        case DrawnNode::Kind::column: {
            const Size whole = size(node);
            double y = origin.y;
            for (const auto& child : node.children) {
                const Size c = size(child);
                place(child, {origin.x + crossOffset(node.alignment, whole.width, c.width), y});
                y += c.height;
            }
            return;
        }
        case DrawnNode::Kind::overlay: {
            const Size whole = size(node);
            for (const auto& child : node.children) {
                const Size c = size(child);
                // Each child starts at the left edge and is centred on its own: in an overlay 120
                // high, a child of 60 starts 30 down.
                place(child, {origin.x, origin.y + (whole.height - c.height) / 2});
            }
            return;
        }
        case DrawnNode::Kind::padding:
            if (!node.children.empty())
                place(node.children.front(), {origin.x + node.padding, origin.y + node.padding});
            return;
        }
    }

private:
    const std::vector<DrawnKeyGeometry>& keys_;
    double b_;
    DrawnLayout& out_;
};

} // namespace

DrawnLayout layOut(const DrawnNode& root, const std::vector<DrawnKeyGeometry>& keys, double keySize) {
    DrawnLayout layout;
    layout.keySize = keySize;
    Placer placer(keys, keySize, layout);
    layout.size = placer.size(root);
    placer.place(root, {0.0, 0.0});
    layout.hitShapes.reserve(layout.keys.size());
    for (const PlacedKey& placed : layout.keys) {
        // The lookup needs no range check, because place() has already left out indices beyond the
        // table.
        const DrawnKeyGeometry& key = keys[placed.key];
        layout.hitShapes.emplace_back(key.shape, metricsOf(key, keySize), placed.keytop);
    }
    return layout;
}

std::optional<std::size_t> DrawnLayout::hit(Point point) const {
    // Walks from the last placed key to the first, so the frontmost outline wins. The decrement
    // sits in the test, which lets the unsigned index reach 0 and stop without wrapping round.
    for (std::size_t i = hitShapes.size(); i-- > 0;) {
        // Returns the index into the key table, not the position in drawing order; the two can
        // differ.
        if (hitShapes[i].contains(point)) return keys[i].key;
    }
    return std::nullopt;
}

const PlacedKey* DrawnLayout::placement(std::size_t key) const {
    for (const PlacedKey& placed : keys) {
        // Points into this layout's own list, so the pointer is good only while that list is
        // neither changed nor destroyed.
        if (placed.key == key) return &placed;
    }
    return nullptr;
}

// Needs the same key table the layout was made from, since the placed indices are looked up in it
// again.
DrawnLayout scaled(const DrawnLayout& layout, const std::vector<DrawnKeyGeometry>& keys, double factor) {
    const auto times = [factor](const Rect& r) {
        return Rect{r.x * factor, r.y * factor, r.width * factor, r.height * factor};
    };
    DrawnLayout out;
    out.keySize = layout.keySize * factor;
    out.size = {layout.size.width * factor, layout.size.height * factor};
    out.keys.reserve(layout.keys.size());
    out.hitShapes.reserve(layout.keys.size());
    for (const PlacedKey& placed : layout.keys) {
        out.keys.push_back({placed.key, times(placed.cell), times(placed.keytop)});
        const DrawnKeyGeometry& key = keys[placed.key];
        // Outlines are rebuilt from the scaled key size and keytop instead of being multiplied, so
        // they match the rectangles just stored.
        out.hitShapes.emplace_back(key.shape, metricsOf(key, out.keySize), out.keys.back().keytop);
    }
    return out;
}

DrawnLayout layOutToFit(const DrawnNode& root, const std::vector<DrawnKeyGeometry>& keys, double keySize,
                        double width) {
    DrawnLayout best = layOut(root, keys, keySize);
    const auto scaleOf = [width](const DrawnLayout& layout) {
        // Capped at 1, so a keyboard is never enlarged: 1000 points in a width of 600 give 0.6, in
        // 1200 they give 1. A negative width counts as 0, and an empty layout gives 1 instead of
        // dividing by zero.
        return layout.size.width > 0.0 ? std::min(1.0, std::max(0.0, width) / layout.size.width) : 1.0;
    };
    if (scaleOf(best) < kLeastUnwrappedKeyboardScale && root.kind == DrawnNode::Kind::row && root.children.size() > 1) {
        // The blocks in lines, each as many as fit beside the first of its line.
        std::vector<DrawnNode> lines;
        // Blocks are measured at full key size. With blocks of 600, 150 and 250 in a width of 600,
        // the first fills a line and the others share the next; the widest line is 600, so the
        // scale rises from 0.6 to 1.
        std::vector<DrawnNode> line;
        double lineWidth = 0.0;
        for (const DrawnNode& block : root.children) {
            const double blockWidth = layOut(block, keys, keySize).size.width;
            // A block wider than the whole width still gets a line to itself, and no empty line is
            // ever added.
            if (!line.empty() && lineWidth + blockWidth > width) {
                lines.push_back(DrawnNode::row(std::move(line), root.alignment));
                // A moved-from vector has unspecified contents, so it is emptied before the next
                // line starts.
                line.clear();
                lineWidth = 0.0;
            }
            line.push_back(block);
            lineWidth += blockWidth;
        }
        // The last line is still open after the loop and holds at least one block.
        lines.push_back(DrawnNode::row(std::move(line), root.alignment));
        if (lines.size() > 1) {
            DrawnLayout wrapped = layOut(DrawnNode::column(std::move(lines)), keys, keySize);
            // Wrapping must win outright; on a tie, as when the first block alone sets the scale,
            // the single row stays.
            if (scaleOf(wrapped) > scaleOf(best)) best = std::move(wrapped);
        }
    }
    const double factor = scaleOf(best);
    return factor < 1.0 ? scaled(best, keys, factor) : best;
}

} // namespace kq
