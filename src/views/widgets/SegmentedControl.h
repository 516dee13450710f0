#pragma once

// A segmented picker: a row of mutually exclusive segments in one rounded frame, the chosen one
// filled with the accent colour. Used wherever a small fixed set of choices is picked (editor
// tabs, regions, palette tabs). Each segment carries an integer tag, so callers map their own
// enumerations onto it.
// It is one focus stop: Left and Right (Home, End) choose the segment before or after.
// Screen readers see a list of page tabs named by the picker's accessible name, the chosen one
// selected; the one the keyboard chooses is announced as focused.

#include <QColor>
#include <QPalette>
#include <QString>
#include <QVector>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QAccessibleInterface;

namespace kq {

class FocusedItemAnnouncer;
class ItemInterfaces;

// The picker's colours on a palette. The chosen segment stands out from the groove the others lie
// in (3:1 at least) and every label from what it is drawn on (4.5:1), the unchosen ones also under
// the pointer and pressed.
struct SegmentColors {
    QColor groove;
    QColor chosen;
    QColor chosenText;
    QColor text;
    QColor hovered; // an unchosen segment under the pointer
    QColor pressed;
};
SegmentColors segmentColors(const QPalette& palette);

class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedControl(QWidget* parent = nullptr);
    ~SegmentedControl() override;

    void addSegment(const QString& label, int tag);
    int count() const { return int(segments_.size()); }
    QString label(int index) const;
    int tag(int index) const;

    // -1 while no segment is chosen.
    int currentIndex() const { return current_; }
    int currentTag() const { return current_ < 0 ? -1 : tag(current_); }
    // Chooses a segment without emitting activated().
    void setCurrentIndex(int index);
    void setCurrentTag(int tag);

    // Where a segment is drawn, in widget coordinates.
    QRect segmentRect(int index) const;
    // Whether a segment's label is cut short (its whole text is then its tooltip).
    bool isElided(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // A segment as screen readers see it (a page tab), made on first use.
    QAccessibleInterface* accessibleSegment(int index);

signals:
    // The user chose a segment (mouse or keyboard); not emitted by setCurrentIndex().
    void activated(int index);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void paintFace(QPainter& painter) const;

    struct Segment {
        QString label;
        int tag;
    };
    int segmentAt(const QPoint& pos) const;
    void choose(int index);
    // Tells screen readers which segment is chosen now, and `before` no more.
    void announceChoice(int before);
    QFont segmentFont(int index) const;
    QString shownLabel(int index) const;
    std::vector<int> segmentWidths(int room) const;
    // Each label's width in the chosen segment's font with its least padding.
    const std::vector<int>& labelNeeds() const;

    QVector<Segment> segments_;
    int current_ = -1;
    int pressed_ = -1;
    int hovered_ = -1;
    // What the sizes and places come from, for the font and segments as they are.
    struct Measures {
        int widest = 0; // the widest label with its full padding
        std::vector<int> needs;
        int height = 0;
    };
    const Measures& measures() const;
    mutable std::optional<Measures> measures_;
    std::unique_ptr<ItemInterfaces> accessibleSegments_;
    std::unique_ptr<FocusedItemAnnouncer> announcer_;
};

} // namespace kq
