#pragma once

// The target-key cell and the painted surface that holds many of them.
//
// CustomizeKeyView_to is one cell: a palette item, its drag payload (the same item) and the key
// size it is drawn at; it paints itself into a frame of the surface. TargetKeySurface is one
// widget for a whole palette: it paints its section titles and cells, grows the hovered cell to
// 1.1 over its neighbours (which stay in place), shows the help text, and turns the pointer into
// the cell's actions: a click fills the selection and walks on, a press held 0.5 s within 10 px
// fills the hold half (remap and combo tabs only; elsewhere it stays a click), and a drag carries
// the payload. A long press never also clicks.

#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/ViewContext.h"
#include "model/actions/DragClass.h"

class QDrag;

namespace kq {

class CustomizeKey_to;
class Transition;

struct CustomizeKeyView_to {
    std::shared_ptr<CustomizeKey_to> customizeKey_to;
    DragClass drag;              // customizeKey is the cell's own item
    double displayKeySize = 65.0;
    QPointF origin;              // the cell frame's top-left corner in the surface

    // A cell for an item, its payload carrying that same item.
    static CustomizeKeyView_to make(std::shared_ptr<CustomizeKey_to> item, double displayKeySize = 65.0);

    // The cell frame (the key's cell size at displayKeySize) and the keytop inside it, in surface
    // coordinates.
    QRectF cellRect() const;
    QRectF keytopRect() const;
    bool hits(QPointF point) const;

    QString toolTip() const;
    QString accessibleName() const;

    // The keytop and legend, grown by `scale` about the cell's centre.
    void paint(QPainter& painter, qreal scale = 1.0) const;
    // The image under the pointer while dragging: one unit wide at the configuration's key size
    // (kept within 30…65).
    QPixmap dragPreview(double configurationKeySize, qreal dpr = 1.0) const;
};

// A title painted above a section's cells.
struct SurfaceHeader {
    QString title;
    QRectF rect;
};

class TargetKeySurface : public QWidget {
    Q_OBJECT
public:
    explicit TargetKeySurface(const ViewContext& context, QWidget* parent = nullptr);
    ~TargetKeySurface() override;

    void setContent(std::vector<SurfaceHeader> headers, std::vector<CustomizeKeyView_to> cells, QSize size);
    const std::vector<CustomizeKeyView_to>& cells() const { return cells_; }
    const std::vector<SurfaceHeader>& headers() const { return headers_; }

    // The cell under a point, if any.
    std::optional<std::size_t> cellAt(QPointF point) const;
    // The hovered cell's index and its current growth (1.0 for every other cell).
    std::optional<std::size_t> hoveredCell() const { return hovered_; }
    qreal scaleOf(std::size_t cell) const;

    QSize sizeHint() const override { return contentSize_; }
    QSize minimumSizeHint() const override { return contentSize_; }

    // How a drag is run once it starts; by default QDrag::exec. Tests replace it so that no real
    // drag loop starts. Returns the previous runner.
    using DragRunner = std::function<void(QDrag&)>;
    static DragRunner setDragRunner(DragRunner runner);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setHovered(std::optional<std::size_t> cell);
    Transition& growth(std::size_t cell);
    void longPressed();
    void startDrag(std::size_t cell);
    void resetPress();

    ViewContext context_;
    std::vector<SurfaceHeader> headers_;
    std::vector<CustomizeKeyView_to> cells_;
    QSize contentSize_;

    std::optional<std::size_t> hovered_;
    std::map<std::size_t, Transition*> growth_;

    // The press in progress.
    std::optional<std::size_t> pressed_;
    QPointF pressPoint_;
    bool longPressFired_ = false;
    bool pressCancelled_ = false;
    QTimer longPressTimer_;
};

} // namespace kq
