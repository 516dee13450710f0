#pragma once

// Painting over the neighbours of a widget: a see-through layer on top of the widget's window
// that paints an area around the widget (which may reach beyond it) and lets every pointer event
// through. Hover growth of buttons and keys draws itself here, so it is neither clipped by the
// widget's own bounds nor hidden under the widgets beside it.

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

namespace kq {

class FloatingOverlay : public QObject {
    Q_OBJECT
public:
    // The painter is handed a QPainter whose origin is the owner's top-left corner.
    using PaintFunction = std::function<void(QPainter&)>;

    // A child object of the owner, deleted with it (and its layer with it).
    FloatingOverlay(QWidget* owner, PaintFunction paint);
    ~FloatingOverlay() override;

    // Shows the layer over `area`, a rectangle in the owner's coordinates, and repaints it.
    void showOver(const QRectF& area);
    void hideOverlay();
    bool isShown() const;

    // The layer itself, a child of the owner's window (for tests).
    QWidget* layer() const { return layer_; }

private:
    class Layer;
    QPointer<QWidget> owner_;
    PaintFunction paint_;
    QPointer<QWidget> layer_;
};

} // namespace kq
