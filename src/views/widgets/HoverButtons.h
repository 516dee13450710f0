#pragma once

// The editor's bare circular icon buttons. Each shows a symbol image, lights up while the pointer
// is over it, and runs its action once per click; none reads or writes the model.
//
// - OnHoverButtonView: a dimmed (yet legible) symbol on a faint grey disc; hovered, the symbol turns white on a
//   disc of the hover colour and the button grows to 1.1.
// - OnHoverButtonView_replace: the same without the resting disc, showing another symbol while
//   hovered.
// - OnHoverButtonView_appear: invisible until hovered; then a white symbol on a disc of the hover
//   colour, grown to three times its size over its neighbours.
//
// The grown button is painted on a layer above the window's other widgets (FloatingOverlay); the
// space it takes in a layout stays `size`.

#include <QAbstractButton>
#include <QColor>
#include <QSizeF>
#include <QString>

#include <functional>

namespace kq {

class FloatingOverlay;
class Transition;

class HoverSymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    QString symbolName() const { return restSymbol_; }
    QString hoverSymbolName() const { return hoverSymbol_; }
    QColor hoverColor() const { return hoverColor_; }
    QSizeF buttonSize() const { return size_; }

    // Whether the pointer is over the button, and how far its look has gone toward the hovered
    // one (0 at rest, 1 hovered).
    bool isHovered() const { return hovered_; }
    qreal hoverProgress() const;

    // The scale of the fully hovered button.
    qreal hoverScale() const { return style_.hoverScale; }
    // The symbol shown now (the hovered one while hovered).
    QString shownSymbol() const { return hovered_ ? hoverSymbol_ : restSymbol_; }

    // Marks the button as the place a surface's keyboard focus is at (the surface keeps the focus
    // itself): it looks hovered, with the focus ring.
    void setKeyboardMark(bool marked);
    bool hasKeyboardMark() const { return marked_; }

    // The parts of the button at a hover progress, in widget coordinates, before scaling: the
    // symbol's frame and the disc behind it.
    QRectF imageRect() const;
    QRectF discRect() const;
    // The symbol colour, its opacity and the disc colour at a hover progress. A resting symbol in
    // the secondary colour is a faded grey whose strokes still reach 4.5:1 on its disc over the window.
    QColor foregroundAt(qreal progress) const;
    qreal opacityAt(qreal progress) const;
    QColor discAt(qreal progress) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    struct Style {
        qreal imageFraction = 0.6; // the symbol's frame, of each side
        qreal restingOpacity = 0.5;
        bool restingSecondary = true; // resting symbol in the secondary colour (else white)
        QColor restingDisc;           // invalid: no disc at rest
        qreal hoverScale = 1.1;
    };

    HoverSymbolButton(const QString& restSymbol, const QString& hoverSymbol, const QColor& hoverColor, QSizeF size,
                      Action action, Style style, QWidget* parent);
    ~HoverSymbolButton() override;

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setHovered(bool hovered);
    QColor restingInk() const;
    // Marked, or focused from the keyboard: drawn hovered, with the focus ring.
    bool showsRing() const;
    void paintButton(QPainter& painter, qreal progress) const;
    void progressChanged();

    QString restSymbol_;
    QString hoverSymbol_;
    QColor hoverColor_;
    QSizeF size_;
    Action action_;
    Style style_;
    bool hovered_ = false;
    bool focusRing_ = false;     // focus that came from the keyboard
    bool ringWhileAway_ = false; // the focus went to a popover or another window with the ring on
    bool marked_ = false;        // see setKeyboardMark
    Transition* hover_;
    FloatingOverlay* overlay_;
};

class OnHoverButtonView : public HoverSymbolButton {
    Q_OBJECT
public:
    OnHoverButtonView(const QString& symbolName, const QColor& hoverColor, QSizeF size, Action action,
                      QWidget* parent = nullptr);
};

class OnHoverButtonView_replace : public HoverSymbolButton {
    Q_OBJECT
public:
    OnHoverButtonView_replace(const QString& nonHoverSymbolName, const QString& hoverSymbolName,
                              const QColor& hoverColor, QSizeF size, Action action, QWidget* parent = nullptr);
};

class OnHoverButtonView_appear : public HoverSymbolButton {
    Q_OBJECT
public:
    OnHoverButtonView_appear(const QString& symbolName, const QColor& hoverColor, QSizeF size, Action action,
                             QWidget* parent = nullptr);
};

} // namespace kq
