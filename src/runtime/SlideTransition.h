#pragma once

// Views that enter or leave a layout moving from or to one of its edges while they fade.
//
// Neither direction moves a widget: one that enters sits at its final place from the first
// frame and only its picture is drawn offset, so it takes clicks where it ends; one that leaves
// is hidden at once by its caller and a picture of it, which takes no clicks, travels out over
// its parent. The layout is therefore the un-animated one all along. While animations are off,
// nothing is drawn and nothing waits.

#include <QGraphicsEffect>
#include <QImage>
#include <QRegion>

#include "runtime/Animations.h"

#include <functional>
#include <vector>

namespace kq {

enum class SlideEdge { leading, trailing, top, bottom };

// The offset of a widget of `size` that sits fully beyond `edge`.
QPoint slideOffset(SlideEdge edge, QSize size, Qt::LayoutDirection direction);

// Draws its widget moved towards `edge` by `remaining` of its size (1: fully beyond the edge, 0: in
// place) and at `opacity`, clipped to the widget's own rectangle, from one picture of it, drawn
// part by part as the parts come into view. The offset follows the widget's size as it is drawn:
// a widget just shown gets its place from a layout that comes after the slide's first step.
class SlideFadeEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit SlideFadeEffect(SlideEdge edge, QObject* parent = nullptr);
    void setState(qreal remaining, qreal opacity);
    QPointF offset() const;
    qreal opacity() const { return opacity_; }
    // The bytes of the widget's picture made so far (for tests).
    std::size_t pictureBytes() const;

protected:
    void draw(QPainter* painter) override;

private:
    SlideEdge edge_;
    qreal remaining_ = 0.0;
    qreal opacity_ = 1.0;
    // The picture of the widget, in the parts drawn so far (each at its place in the widget).
    struct Part {
        QRect at;
        QImage picture;
    };
    std::vector<Part> parts_;
    QPoint origin_;
    QSize pictureSize_;
    QRegion drawn_; // the part of the picture drawn so far, in the widget's coordinates
};

// How long a slide takes and its curve: the default animation unless told.
struct SlideTiming {
    int durationMs = Animations::kDefaultDurationMs;
    QEasingCurve curve = Animations::defaultCurve();
};

// Brings a shown widget in from `edge`, fading in.
void slideIn(QWidget* widget, SlideEdge edge, const SlideTiming& timing = {});
// Sends a picture of `widget` out to `edge`, fading out, over `over` (its parent when null).
// Call it before the widget is hidden.
void slideOut(QWidget* widget, SlideEdge edge, QWidget* over = nullptr, const SlideTiming& timing = {});
// Readies the memory of the picture a view in `root` takes as it leaves, as large as `root`, so
// that the leaving costs its tab change only the copy: for work ahead, while the window is idle.
// One picture's worth, taken by the next view that leaves.
void prepareSlideOut(const QWidget* root);
// Runs `step` with 0 → 1 over the default animation and `done` at the end, or at once when
// finished early by finishSlides; owned by `owner`. The building block of the slides above, for
// other moves that follow the same rules.
class Transition;
Transition* startSlide(QObject* owner, std::function<void(qreal)> step, std::function<void()> done,
                       const SlideTiming& timing = {});

// Runs `piece` behind the frame of the window already due (not once `owner` is gone); while a slide
// runs, one such piece after each frame: work a change leaves for after its first frame then does
// not hold up the slide's next frame all at once. `beforeOthers`: ahead of the pieces already
// waiting, for what the user would miss most.
void afterFrame(QObject* owner, std::function<void()> piece, bool beforeOthers = false);

// Lays out `root` and everything in it now, the innermost first, after a change of what it shows:
// a transition needs the rectangles where things end before the next event loop pass.
void settleLayouts(QWidget* root);

// Ends every slide in or over `root` at once, in its final state.
void finishSlides(QWidget* root);
// Whether a slide runs in or over `root`.
bool isSliding(const QWidget* root);
// Whether a slide runs anywhere.
bool anySlideRuns();

} // namespace kq
