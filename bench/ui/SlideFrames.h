#pragma once

// A slide as the user sees it. The window's frames are copied from its backing store as each ends
// (the pixels it hands to the screen) and read for how far each has come from the picture before
// the change towards the picture after it, in what the slide moves and fades (what a change shows
// at once, a tab picker's segment, an inspector, is left out). That progress is no simple function
// of the curve (a view that fades in while it moves changes few pixels at first and many later),
// so the frames are read against the same slide drawn again with the animation clock stepped by
// hand, one frame at a time: a frame is behind by the progress the slide drawn by hand has at the
// frame's time less its own.

#include <QImage>

#include <utility>
#include <vector>

class QWidget;

namespace kq::bench {

class SlideFrames {
public:
    // Frames of `window`, whose backing store is an image (xcb and offscreen alike).
    explicit SlideFrames(const QWidget& window) : window_(&window) {}

    // Takes the picture before the change; frames are kept from now on.
    void begin();
    // Keeps the frame that ended `ms` after the change (for a slide drawn by hand, the time of the
    // slide it shows).
    void frameEnded(double ms);
    // Takes the picture after the change (the window's once the slide ended and it painted every
    // update) and stops keeping frames.
    void end();
    bool recording() const { return recording_; }
    // Whether the pictures could be taken: a backing store that is an image of 32 bits, of one size.
    bool valid() const { return valid_ && !after_.isNull(); }

    // One frame that changed the picture on the screen: when it ended (ms from the change) and its
    // picture (one pixel in nine).
    struct Frame {
        double ms = 0;
        const QImage* picture = nullptr;
    };
    std::vector<Frame> frames() const;

    // What the frames say of a slide against `byHand`, the same slide drawn frame by frame, each
    // frame kept with the time of the slide it shows: the first frame that makes at least half the
    // change the slide's first step makes; the most any frame is behind (the progress the slide
    // drawn by hand has at the frame's time less the frame's, 0 when none is behind); the longest
    // time without a frame (from the change to the first, between two, up to the one with the final
    // picture); and when the frame with the final picture ended. -1 where no frame showed it; `comparable` is false
    // when the two slides do not go between the same pictures.
    struct Reading {
        double firstMs = -1;
        double worstLag = 0;
        double longestGapMs = 0;
        double endMs = -1;
        int frames = 0;
        bool comparable = false;
        // Of the longest time without a frame: how long the window's thread ran on a CPU, and how
        // long it was ready to run with none free (the rest it slept: till the next frame was due,
        // or for the X server). A gap that other work on a busy machine made shows as waiting.
        double gapRanMs = 0, gapWaitedMs = 0;
        // Each frame read: when it ended (ms from the change), its progress, and the progress of the
        // slide drawn by hand at that time.
        struct Shown {
            double ms, made, expected;
        };
        std::vector<Shown> shown;
    };
    Reading readAgainst(const SlideFrames& byHand) const;

    const std::vector<QImage>& pictures() const { return pictures_; }
    const QImage& before() const { return before_; }
    const QImage& after() const { return after_; }
    // Drops the pictures (their memory is kept for the next slide).
    void clear();
    // Writes the pictures as PNG files into `folder`, named from `prefix`: before, each frame with
    // its time, after.
    void save(const QString& folder, const QString& prefix) const;

private:
    QImage take();

    const QWidget* window_;
    bool recording_ = false;
    bool valid_ = true;
    QImage before_, after_;
    std::vector<QImage> pictures_;
    std::vector<double> times_;
    // The window's thread as the kernel counts it: at the change, and as each frame ended.
    struct ThreadTime {
        double ranMs = 0, waitedMs = 0;
    };
    static ThreadTime threadTime();
    ThreadTime startTime_;
    std::vector<ThreadTime> threadTimes_;
    std::vector<QImage> spare_; // pictures made ahead, for the frames to come
};

} // namespace kq::bench
