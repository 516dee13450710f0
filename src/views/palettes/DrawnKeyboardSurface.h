#pragma once

// One painted widget for a whole drawn keyboard: it paints the laid-out keycaps, hit-tests on
// their keytop outlines, grows the hovered key (painted last, over its neighbours), and reports
// taps, long presses and drags by key index. What a pick does is the owner's business.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "views/palettes/core/DrawnKeyboardLayout.h"

class QMimeData;
class QTimer;

namespace kq {

class Transition;

class DrawnKeyboardSurface : public QWidget {
    Q_OBJECT
public:
    // What a key shows.
    struct Face {
        KeyShape shape = KeyShape::square;
        double unitSize = 1.0;
        std::string display;
        bool isSymbol = false;
        QString helpText;
    };

    // Hover growth and its timing.
    static constexpr qreal kHoverScale = 1.1;
    static constexpr int kHoverMs = 200;
    static constexpr int kLongPressMs = 500;
    static constexpr int kLongPressSlop = 10; // pixels the pointer may move during a long press

    explicit DrawnKeyboardSurface(QWidget* parent = nullptr);
    ~DrawnKeyboardSurface() override;

    // A new keyboard: the layout and one face per key-table index. Hover and any press end.
    void setKeyboard(DrawnLayout layout, std::vector<Face> faces);
    const DrawnLayout& layout() const { return layout_; }
    std::size_t keyCount() const { return faces_.size(); }

    // The data a drag of a key carries (the owner builds the payload); no drag without it.
    void setDragData(std::function<QMimeData*(std::size_t key)> dragData) { dragData_ = std::move(dragData); }
    // Whether holding a key reports longPressed instead of a tap.
    void setLongPressEnabled(bool on) { longPressEnabled_ = on; }

    std::optional<std::size_t> hoveredKey() const { return hovered_; }
    // The key whose keytop is under a widget point (the lower row wins where rows overlap).
    std::optional<std::size_t> keyAt(const QPointF& point) const;
    // The keytop frame of a key in widget coordinates (empty for an unknown index).
    QRectF keytopRect(std::size_t key) const;
    QRectF cellRect(std::size_t key) const;
    QString helpText(std::size_t key) const;
    QString accessibleKeyName(std::size_t key) const;
    // The current growth of a key (1 when not hovered).
    qreal scaleOf(std::size_t key) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void keyTapped(std::size_t key);
    void keyLongPressed(std::size_t key);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovered(std::optional<std::size_t> key);
    Transition* growth(std::size_t key);
    void startDrag(std::size_t key);
    void paintKey(QPainter& painter, std::size_t placedIndex) const;

    DrawnLayout layout_;
    std::vector<Face> faces_;
    std::function<QMimeData*(std::size_t)> dragData_;
    bool longPressEnabled_ = false;

    std::optional<std::size_t> hovered_;
    std::map<std::size_t, Transition*> growth_;

    std::optional<std::size_t> pressed_;
    QPoint pressPos_;
    bool longPressFired_ = false;
    QTimer* longPress_;
};

} // namespace kq
