#pragma once

// The row of nine slanted layer buttons. A click stores its layer as the configuration's selected
// layer; the selected layer's button is filled with the layer's colour, every other one grey, and
// the fill follows the selection whoever changes it. The row is one focus stop: Left and Right
// (Home, End) choose the layer before or after, and the chosen layer's button shows the ring.

#include <QAbstractButton>
#include <QWidget>

#include <array>

#include "keycodes/Layer.h"
#include "platform/AccessibleFocus.h"
#include "viewstate/ViewContext.h"

namespace kq {

class LayerSelectButton : public QAbstractButton {
    Q_OBJECT
public:
    LayerSelectButton(const ViewContext& context, Layer layer, QWidget* parent = nullptr);

    Layer layer() const { return layer_; }
    // The fill the button is drawn with now.
    QColor fill() const;
    // The press feedback: scale 0.95 and a flatter shadow while pressed.
    qreal pressScale() const { return isDown() ? 0.95 : 1.0; }
    // Whether the row has the focus and this is the chosen layer.
    bool showsFocus() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The chosen layer follows the selection, not the clicks.
    void nextCheckState() override {}

private:
    ViewContext context_;
    Layer layer_;
};

class SelectLayerButtonViews : public QWidget {
    Q_OBJECT
public:
    explicit SelectLayerButtonViews(const ViewContext& context, QWidget* parent = nullptr);

    LayerSelectButton* button(Layer layer) const { return buttons_[static_cast<std::size_t>(layer)]; }
    // The chosen layer's button.
    LayerSelectButton* chosenButton() const;

    // The buttons stand side by side, all equally wide: as wide as they like when there is room,
    // narrower (down to their least width) when there is not.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();
    // Checks the chosen layer's button only.
    void showChosen();
    void placeButtons();

    ViewContext context_;
    std::array<LayerSelectButton*, kLayerCount> buttons_{};
    FocusedItemAnnouncer announcer_{this, [this] { return accessibleOf(chosenButton()); }};
};

} // namespace kq
