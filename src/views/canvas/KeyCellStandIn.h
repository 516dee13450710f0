#pragma once

// A plain key cell: the keycap with its source label (or, in the remap tab, its customised tap
// label), selected by a click, with "delete" in its menu in the deviceEdit tab. The canvas draws
// with it where no richer cell is plugged in.

#include <QWidget>

#include <functional>
#include <memory>

#include "app/ViewContext.h"
#include "views/keycap/core/KeycapLegends.h"

class QMenu;

namespace kq {

class KeyboardKey;

class KeyCellStandIn : public QWidget {
    Q_OBJECT
public:
    KeyCellStandIn(const ViewContext& context, std::shared_ptr<KeyboardKey> key, bool isArrowKeys,
                   std::function<void()> deleteAction, QWidget* parent = nullptr);

    const std::shared_ptr<KeyboardKey>& keyboardKey() const { return key_; }
    KeycapPlan plan() const;
    // The menu's items for the current tab; how many were added.
    int buildContextMenu(QMenu& menu);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ViewContext context_;
    std::shared_ptr<KeyboardKey> key_;
    bool isArrowKeys_;
    std::function<void()> deleteAction_;
};

} // namespace kq
