#include "views/widgets/SegmentedControl.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

#include "model/Contrast.h"
#include "platform/AccessibleFocus.h"
#include "platform/PixelPlacement.h"
#include "platform/RgbColor.h"

namespace kq {
namespace {

constexpr int kHeight = 26;
constexpr int kPadding = 14;   // beside each label
constexpr int kMinPadding = 5; // beside each label, at the smallest
constexpr int kInset = 2;      // between the frame and the raised segment
constexpr qreal kRadius = 7.0;
constexpr int kTextMargin = 3; // between a label and its segment's edge, at the least

// The bold font the chosen segment is drawn in; every segment is measured in it.
QFont boldFont(QFont font) {
    font.setWeight(QFont::DemiBold);
    return font;
}

// One segment as screen readers see it: a page tab named by its whole label.
class SegmentAccessible : public DrawnItemAccessible {
public:
    SegmentAccessible(SegmentedControl* control, int index)
        : DrawnItemAccessible(control), control_(control), index_(index) {}

    bool isValid() const override { return control_ && index_ < control_->count(); }
    QString text(QAccessible::Text t) const override {
        return isValid() && t == QAccessible::Name ? control_->label(index_) : QString();
    }
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect segment = control_->segmentRect(index_);
        return QRect(control_->mapToGlobal(segment.topLeft()), segment.size());
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) return state;
        const bool chosen = control_->currentIndex() == index_;
        state.focusable = control_->focusPolicy() != Qt::NoFocus;
        state.focused = chosen && control_->hasFocus();
        state.selectable = true;
        state.selected = chosen;
        state.checkable = true;
        state.checked = chosen;
        state.disabled = !control_->isEnabled();
        state.invisible = !control_->isVisible();
        return state;
    }

private:
    QPointer<SegmentedControl> control_;
    int index_;
};

class SegmentedControlAccessible : public QAccessibleWidget {
public:
    explicit SegmentedControlAccessible(SegmentedControl* control)
        : QAccessibleWidget(control, QAccessible::PageTabList) {}

    int childCount() const override { return control()->count(); }
    QAccessibleInterface* child(int index) const override { return control()->accessibleSegment(index); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < childCount(); ++i)
            if (control()->accessibleSegment(i) == child) return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint at = control()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < childCount(); ++i)
            if (control()->segmentRect(i).contains(at)) return control()->accessibleSegment(i);
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        if (!control()->hasFocus()) return nullptr;
        return control()->accessibleSegment(control()->currentIndex());
    }

private:
    SegmentedControl* control() const { return static_cast<SegmentedControl*>(widget()); }
};

QAccessibleInterface* segmentedControlAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("kq::SegmentedControl") && object && object->isWidgetType())
        return new SegmentedControlAccessible(static_cast<SegmentedControl*>(object));
    return nullptr;
}

} // namespace

SegmentColors segmentColors(const QPalette& palette) {
    const QColor groove = palette.color(QPalette::Active, QPalette::Window).darker(108);
    const Rgb ground = toRgb(groove);
    // The accent, as far toward black or white as it takes to stand out from the groove; darker
    // (or lighter) still where its text would not stand out from it, while it stands out from the
    // groove all the same.
    Rgb chosen = legibleOn(toRgb(palette.color(QPalette::Active, QPalette::Highlight)), ground, kControlContrast);
    Rgb chosenText = toRgb(palette.color(QPalette::Active, QPalette::HighlightedText));
    if (contrastRatio(chosenText, chosen) < kTextContrast) {
        const Rgb deeper = legibleOn(chosen, chosenText, kTextContrast);
        if (contrastRatio(deeper, ground) >= kControlContrast && contrastRatio(deeper, chosenText) >= kTextContrast)
            chosen = deeper;
        else chosenText = legibleOn(chosenText, chosen, kTextContrast);
    }
    // The unchosen labels: the text colour a little faded, no fainter than legible on the groove,
    // hovered or pressed.
    const QColor shade(0, 0, 0);
    const Rgb hovered = blend(toRgb(shade), ground, 12 / 255.0);
    const Rgb pressed = blend(toRgb(shade), ground, 26 / 255.0);
    const Rgb grounds[] = {ground, hovered, pressed};
    const Rgb text =
        legibleOn(blend(toRgb(palette.color(QPalette::Active, QPalette::WindowText)), ground, 0.78), grounds, 3);
    return {groove, toQColor(chosen), toQColor(chosenText), toQColor(text), toQColor(hovered), toQColor(pressed)};
}

SegmentedControl::SegmentedControl(QWidget* parent)
    : QWidget(parent),
      accessibleSegments_(std::make_unique<ItemInterfaces>(
          [this](std::size_t index) -> QAccessibleInterface* { return new SegmentAccessible(this, int(index)); })),
      announcer_(std::make_unique<FocusedItemAnnouncer>(this, [this] { return accessibleSegment(current_); })) {
    static const bool installed = [] {
        QAccessible::installFactory(segmentedControlAccessibleFactory);
        return true;
    }();
    (void)installed;
    // Reached by Tab; a click chooses without taking the focus (and its ring).
    setFocusPolicy(Qt::TabFocus);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

SegmentedControl::~SegmentedControl() = default;

QAccessibleInterface* SegmentedControl::accessibleSegment(int index) {
    return index >= 0 && index < count() ? accessibleSegments_->at(std::size_t(index)) : nullptr;
}

void SegmentedControl::addSegment(const QString& label, int tag) {
    segments_.push_back({label, tag});
    measures_.reset();
    updateGeometry();
    update();
}

QString SegmentedControl::label(int index) const {
    return index >= 0 && index < count() ? segments_[index].label : QString();
}

int SegmentedControl::tag(int index) const { return index >= 0 && index < count() ? segments_[index].tag : -1; }

void SegmentedControl::setCurrentIndex(int index) {
    if (index < -1 || index >= count()) index = -1;
    if (index == current_) return;
    const int before = std::exchange(current_, index);
    update();
    announceChoice(before);
}

void SegmentedControl::announceChoice(int before) {
    if (!QAccessible::isActive()) return;
    announceStateChange(accessibleSegment(before), true, true);
    announceStateChange(accessibleSegment(current_), true, true);
    announcer_->announce();
}

void SegmentedControl::setCurrentTag(int tag) {
    for (int i = 0; i < count(); ++i) {
        if (segments_[i].tag == tag) {
            setCurrentIndex(i);
            return;
        }
    }
    setCurrentIndex(-1);
}

const SegmentedControl::Measures& SegmentedControl::measures() const {
    // Measured once per font: layouts ask for the sizes and a paint for every segment's place,
    // each from all the widths, and a label's width is its text shaped anew every time.
    if (!measures_) {
        Measures made;
        const QFontMetrics metrics = fontMetrics();
        const QFontMetrics bold(boldFont(font()));
        for (const Segment& segment : segments_) {
            made.widest = std::max(made.widest, metrics.horizontalAdvance(segment.label) + 2 * kPadding);
            made.needs.push_back(bold.horizontalAdvance(segment.label) + 2 * kMinPadding);
        }
        made.height = std::max(kHeight, metrics.height() + 10);
        measures_ = std::move(made);
    }
    return *measures_;
}

QSize SegmentedControl::sizeHint() const {
    return {std::max(1, count()) * measures().widest + 2 * kInset, measures().height};
}

// In a narrow column the segments give up most of their padding, and the short ones their share
// of the room, before a label elides: the least width shows every label whole.
QSize SegmentedControl::minimumSizeHint() const {
    int sum = 0;
    for (int need : labelNeeds()) sum += need;
    return {std::max(1, sum) + 2 * kInset, sizeHint().height()};
}

// The segments are as wide as each other while the room allows; below that a segment whose label
// needs more keeps what it needs and the others share the rest evenly; below the sum of what the
// labels need, the short labels stay whole and the long ones share the rest and elide.
std::vector<int> SegmentedControl::segmentWidths(int room) const {
    const int n = count();
    const std::vector<int>& needs = labelNeeds();
    int sum = 0;
    for (int need : needs) sum += need;
    // The level the widths are filled up to (room ≥ sum) or cut down to (room < sum): the segments
    // furthest from it keep their own need, the others share what is left evenly.
    const bool fill = room >= sum;
    std::vector<int> order = needs;
    std::sort(order.begin(), order.end(), [fill](int a, int b) { return fill ? a > b : a < b; });
    double level = 0.0;
    int kept = 0;
    for (int k = 0; k < n; ++k) {
        level = double(room - kept) / (n - k);
        const int next = order[std::size_t(k)];
        if (fill ? level >= next : level <= next) break;
        kept += next;
    }
    std::vector<double> widths(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double need = needs[std::size_t(i)];
        widths[std::size_t(i)] = fill ? std::max(need, level) : std::min(need, level);
    }
    // Whole pixels that add up to the room.
    std::vector<int> out(static_cast<std::size_t>(n));
    double edge = 0.0;
    int left = 0;
    for (int i = 0; i < n; ++i) {
        edge += widths[std::size_t(i)];
        const int right = i == n - 1 ? room : int(std::lround(edge));
        out[std::size_t(i)] = std::max(0, right - left);
        left = right;
    }
    return out;
}

const std::vector<int>& SegmentedControl::labelNeeds() const { return measures().needs; }

QRect SegmentedControl::segmentRect(int index) const {
    if (index < 0 || index >= count()) return {};
    const QRect inner = rect().adjusted(kInset, kInset, -kInset, -kInset);
    const std::vector<int> widths = segmentWidths(inner.width());
    int left = inner.left();
    for (int i = 0; i < index; ++i) left += widths[std::size_t(i)];
    return {left, inner.top(), widths[std::size_t(index)], inner.height()};
}

QFont SegmentedControl::segmentFont(int index) const { return index == current_ ? boldFont(font()) : font(); }

QString SegmentedControl::shownLabel(int index) const {
    const QRect r = segmentRect(index);
    return QFontMetrics(segmentFont(index))
        .elidedText(segments_[index].label, Qt::ElideRight, r.width() - 2 * kTextMargin);
}

bool SegmentedControl::isElided(int index) const {
    return index >= 0 && index < count() && shownLabel(index) != segments_[index].label;
}

bool SegmentedControl::event(QEvent* event) {
    if (event->type() == QEvent::FontChange) measures_.reset();
    // A label cut short shows its whole text when the pointer rests on it.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int at = segmentAt(help->pos());
        if (at >= 0 && isElided(at)) QToolTip::showText(help->globalPos(), segments_[at].label, this, segmentRect(at));
        else QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

int SegmentedControl::segmentAt(const QPoint& pos) const {
    for (int i = 0; i < count(); ++i) {
        if (segmentRect(i).contains(pos)) return i;
    }
    return -1;
}

void SegmentedControl::choose(int index) {
    if (index < 0 || index >= count()) return;
    const int before = std::exchange(current_, index);
    update();
    if (before == index) return;
    announceChoice(before);
    emit activated(index);
}

void SegmentedControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Every tab switch shows new controls in one of a few looks: each look is drawn once and
    // blitted (the groove's outline is long enough for Qt to hand its fill to its thread pool).
    QString key = QStringLiteral("kq-segments-%1x%2-%3-%4-%5-%6-%7-%8-%9")
                      .arg(width())
                      .arg(height())
                      .arg(current_)
                      .arg(hovered_)
                      .arg(pressed_)
                      .arg(int(isEnabled()))
                      .arg(int(hasFocus()))
                      .arg(palette().cacheKey())
                      .arg(font().key());
    for (const Segment& segment : segments_) key += QLatin1Char('|') + segment.label;
    const bool kept = drawKeptPicture(painter, rect(), key, [this](QPainter& inPicture) {
        inPicture.setFont(font());
        paintFace(inPicture);
    });
    if (!kept) paintFace(painter);
}

void SegmentedControl::paintFace(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette pal = palette();
    const bool enabled = isEnabled();
    const SegmentColors colors = segmentColors(pal);

    // The groove.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(pal.color(QPalette::Mid).lighter(125), 1));
    p.setBrush(colors.groove);
    p.drawRoundedRect(frame, kRadius, kRadius);

    // Dividers between segments that are neither chosen nor next to the chosen one.
    p.setPen(QPen(pal.color(QPalette::Mid).lighter(115), 1));
    for (int i = 1; i < count(); ++i) {
        if (i == current_ || i - 1 == current_) continue;
        const QRect r = segmentRect(i);
        p.drawLine(QPointF(r.left() + 0.5, r.top() + 5), QPointF(r.left() + 0.5, r.bottom() - 4));
    }

    for (int i = 0; i < count(); ++i) {
        const QRect r = segmentRect(i);
        const bool chosen = i == current_;
        QColor text = chosen ? colors.chosenText : colors.text;
        if (chosen) {
            // A disabled picker still shows its choice, in a faded accent.
            QColor fill = colors.chosen;
            if (!enabled) fill.setAlphaF(0.45F);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 28)); // a soft shadow under it
            p.drawRoundedRect(QRectF(r).adjusted(0, 1, 0, 1), kRadius - 2, kRadius - 2);
            p.setBrush(fill);
            p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 2, kRadius - 2);
        } else if (enabled && (i == hovered_ || i == pressed_)) {
            p.setPen(Qt::NoPen);
            p.setBrush(i == pressed_ ? colors.pressed : colors.hovered);
            p.drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), kRadius - 2, kRadius - 2);
        }
        if (!enabled && !chosen) text = pal.color(QPalette::Disabled, QPalette::WindowText);
        p.setFont(segmentFont(i));
        p.setPen(text);
        p.drawText(r, Qt::AlignCenter, shownLabel(i));
    }

    if (hasFocus()) {
        // Around the chosen segment, in its text colour (the accent would not show on the accent);
        // around the whole control while none is chosen.
        p.setBrush(Qt::NoBrush);
        if (current_ >= 0) {
            p.setPen(QPen(colors.chosenText, 1.5));
            p.drawRoundedRect(QRectF(segmentRect(current_)).adjusted(2.5, 2.5, -2.5, -2.5), kRadius - 4, kRadius - 4);
        } else {
            QColor ring = pal.color(QPalette::Highlight);
            ring.setAlphaF(0.6F);
            p.setPen(QPen(ring, 2));
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius, kRadius);
        }
    }
}

void SegmentedControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = segmentAt(event->position().toPoint());
    update();
}

void SegmentedControl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int at = segmentAt(event->position().toPoint());
    const int pressed = std::exchange(pressed_, -1);
    update();
    if (at >= 0 && at == pressed) choose(at);
}

void SegmentedControl::mouseMoveEvent(QMouseEvent* event) {
    const int at = segmentAt(event->position().toPoint());
    if (at != hovered_) {
        hovered_ = at;
        update();
    }
}

void SegmentedControl::leaveEvent(QEvent*) {
    hovered_ = -1;
    update();
}

void SegmentedControl::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left: choose(std::max(0, current_ - 1)); break;
    case Qt::Key_Right: choose(std::min(count() - 1, current_ + 1)); break;
    case Qt::Key_Home: choose(0); break;
    case Qt::Key_End: choose(count() - 1); break;
    default: QWidget::keyPressEvent(event);
    }
}

void SegmentedControl::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    announcer_->announceSoon();
}

} // namespace kq
