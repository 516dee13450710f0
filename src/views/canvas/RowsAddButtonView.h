#pragma once

// The add controls of one block in the deviceEdit tab: an invisible strip in front of every key,
// one after each row's last key and one on an empty row that has a row in use below it. A hovered
// strip shows a round plus; a click adds a key there; the strips' menus move or switch off the
// arrow cluster, add five keys at once or a key to the next row. The widget's origin lies half a
// gap left of the block's, so each strip straddles the boundary between two cells.

#include <QWidget>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "views/canvas/core/CanvasGeometry.h"
#include "viewstate/ViewContext.h"

class QMenu;

namespace kq {

class HoverSymbolButton;
class Rows;

class RowsAddButtonView : public QWidget {
    Q_OBJECT
public:
    RowsAddButtonView(const ViewContext& context, std::shared_ptr<Rows> rows, QWidget* parent = nullptr);

    const std::shared_ptr<Rows>& rows() const { return rows_; }
    const std::vector<AddStrip>& strips() const { return strips_; }
    // The button of strip i (in strips() order).
    HoverSymbolButton* button(std::size_t i) const { return buttons_[i]; }
    // The strip of one of these buttons.
    std::optional<AddStrip> stripOf(const QWidget* button) const;
    // How far the widget's origin lies left of the block's.
    double originOffset() const;

    void relayout();
    // A strip's context menu (none for an empty-row strip).
    QMenu* buildMenu(const AddStrip& strip, QWidget* parent);

private:
    // Whether the configuration may take `keys` more keys; if not, says so under the strips.
    bool hasRoomFor(std::size_t keys);
    // The strips offer adds only while the configuration has room for a key.
    void showRoom();
    static QString keyLimitText();

    ViewContext context_;
    std::shared_ptr<Rows> rows_;
    std::vector<AddStrip> strips_;
    double builtOffset_ = -1.0; // originOffset() when the buttons were made
    std::vector<HoverSymbolButton*> buttons_;
};

} // namespace kq
