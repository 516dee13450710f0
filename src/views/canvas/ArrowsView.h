#pragma once

// The four arrow keys of a keyboard block as an inverted T: left, a column of up above down, and
// right, with no spacing between the cells; left and right sit on the cluster's lower edge. Each
// is an ordinary key cell, except that its menu has no "delete". A right click that no cell takes
// (its menu would be empty) reaches this widget's parent, so the block's own menu stays reachable.

#include <QWidget>

#include <memory>

#include "viewstate/ViewContext.h"

namespace kq {

class KeyboardKey;
class KeyboardKeyView;

class ArrowsView : public QWidget {
    Q_OBJECT
public:
    ArrowsView(const ViewContext& context, std::shared_ptr<KeyboardKey> left, std::shared_ptr<KeyboardKey> right,
               std::shared_ptr<KeyboardKey> up, std::shared_ptr<KeyboardKey> down, QWidget* parent = nullptr);

    KeyboardKeyView* left() const { return left_; }
    KeyboardKeyView* right() const { return right_; }
    KeyboardKeyView* up() const { return up_; }
    KeyboardKeyView* down() const { return down_; }

private:
    KeyboardKeyView* left_;
    KeyboardKeyView* right_;
    KeyboardKeyView* up_;
    KeyboardKeyView* down_;
};

} // namespace kq
