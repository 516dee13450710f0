#pragma once

// The drawn keyboard: the strip of the three device slots, left to right other, main, mouse. A
// device in use shows its plate; in the deviceEdit tab a device not in use shows a "plus" button
// of one key size that puts it back in use; otherwise its slot takes no space. The view follows
// the configuration in place: an edit repaints, a change of layout, key size or tab moves the
// plates and cells without making them again. Each tab shows the strip from the start of its
// scroll (a strip that fits its row at its usual place, one that does not with its left end in
// sight, beside the combo list where the tab has one), not where another tab left it. The
// selected key is kept in sight as the selection walks.

#include <QScrollArea>

#include <array>
#include <optional>

#include "model/document/Devices.h"
#include "model/document/SelectedTab.h"
#include "views/canvas/RowsView.h"
#include "views/canvas/core/CanvasGeometry.h"
#include "views/widgets/HoverButtons.h"
#include "viewstate/ViewContext.h"

class QLabel;

namespace kq {

class Configuration;
class DeviceView;
class HoverSymbolButton;
class KeyboardFocus;
class OnHoverButtonView;

class AllDeviceView : public QScrollArea {
    Q_OBJECT
public:
    // The standard inset of a slot on every edge.
    static constexpr double kSlotInset = kStripSlotInset;

    explicit AllDeviceView(const ViewContext& context, QWidget* parent = nullptr,
                           KeyCellFactory cells = standardKeyCellFactory());

    // The plate of a device in use, else null.
    DeviceView* deviceView(Devices device) const;
    // The plus button of a device not in use in the deviceEdit tab, else null.
    HoverSymbolButton* plusButton(Devices device) const;
    const StripLayout& stripLayout() const { return strip_; }
    QWidget* strip() const { return stripWidget_; }
    // What the view says where no device is in use (the remap and combo tabs), else null.
    QLabel* emptyHint() const;

    // The left edge, in the parent's coordinates, of the row this view shares with views that
    // some tabs put to its left (the combo list). The keyboard is placed as if the view reached
    // from there to its right edge, so it stays where it is when such a view comes or goes: what
    // that view then covers is scrolled out to the left.
    // `sideRoom` is what such a view takes (with its spacing), also while it is not shown: the
    // keyboard stays clear of it wherever the row is wide enough for both.
    // `heightRoom` is the most height the view can be given (0: its own height); the keys are
    // fitted to it, not to a height the palettes have not given up yet.
    void setRowLeft(int x, int sideRoom, int heightRoom = 0);

    QSize sizeHint() const override;

    // The key size the keyboard is drawn at: the configuration's, or less where the pane is too
    // narrow or low for the whole strip, down to the smallest legible size (below that it scrolls).
    double shownKeySize() const;
    // The key size the keys would have in the whole row, beside no combo list and without the
    // deviceEdit tab's add controls, in a row of `room` (its whole width, its most height): what
    // the row's height is shared by, so the palettes below do not move as the tab changes.
    double rowKeySize(QSize room) const;
    // The least row width that shows the whole strip (no add controls) without scrolling: at the
    // smallest legible key size, or at the configuration's key size where that is smaller.
    static int leastRowWidth(const Configuration& configuration);
    // The key size `tab` would show the keyboard at in this pane (what keycaps drawn ahead for it
    // are drawn at).
    double keySizeIn(SelectedTab tab) const;

    // The plus button's action.
    void addDevice(Devices device);

    // What a layout reads again: everything, or only the tab (the keys stay where they are; the
    // deviceEdit tab's add controls come or go).
    enum class Keys { laidOut, stay };
    void relayout(Keys keys = Keys::laidOut);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void follow();
    // Puts the strip's buttons in the Tab order as they stand, left to right, after the keyboard,
    // rather than in the order they were made (a plate's "−" stands left of its gear, and buttons
    // made anew would come last).
    void orderTabStops();
    // Scrolls the plate asked for into sight once the deviceEdit tab is laid out.
    void revealAsked();
    void onBatch(const ModelWatcher::Batch& batch);
    // Places the strip in the scrolled canvas at the keyboard's place in the row.
    void placeStrip();
    void scrolledSideways(int value);
    void showCarriedRows();
    int takenOnLeft() const;
    // Whether the view has the place its tab gives it in the row (beside the combo list or not).
    bool hasTabsPlace() const;
    // Shows the empty keyboard's hint in the middle of the view, or hides it.
    void placeEmptyHint();
    // The key size the strip fits the pane at as it is now; or, given a height, the whole row's.
    double fittedKeySize(std::optional<QSize> wholeRow = std::nullopt) const;
    double fittedKeySize(SelectedTab tab, std::optional<QSize> wholeRow) const;
    // Lays the keys out again where the room they fit changed their size.
    void refitKeys();
    // The width the strip is laid out in, in `tab`: where it takes two lines rather than scroll (the
    // deviceEdit tab's); 0 for any width.
    double stripWidthRoom(SelectedTab tab) const;

    ViewContext context_;
    KeyCellFactory factory_;
    QWidget* canvas_; // what scrolls: the strip with room on its sides
    KeyboardFocus* focus_ = nullptr;
    SelectedTab shownTab_ = SelectedTab::remap; // the tab the strip was last laid out for
    std::optional<Devices> revealAsked_;        // a plate to bring into sight, waiting for its tab
    QString settingsAsked_;                     // the identifier field to open its settings at, if asked
    QWidget* stripWidget_;
    QLabel* emptyHint_ = nullptr;
    std::optional<int> rowLeft_; // none: the view takes its whole row
    int sideRoom_ = 0;
    int heightRoom_ = 0;
    // The strip's centre in the row's coordinates, for the row width and strip width it was
    // found for; kept while only the part of the row this view takes changes.
    int centre_ = 0;
    int centreRow_ = -1;
    int centreStrip_ = -1;
    bool centreNatural_ = true; // not scrolled by the person nor carried from the other tab
    bool placing_ = false;
    // The part of the keyboard on show when the tab changed between the remap and combo tabs, kept
    // for the new tab: the strip's x at the viewport's left edge, and the rows' scroll.
    struct Carried {
        int first = 0;
        int top = 0;
        bool topShown = false;
    };
    std::optional<Carried> carried_;
    std::array<DeviceView*, 3> plates_{};
    std::array<OnHoverButtonView*, 3> plusButtons_{};
    double plusKeySize_ = 0.0;
    double shownKeySize_ = 0.0; // 0 until the first layout
    double stripAcross_ = 0.0;  // the width the strip was laid out in (stripWidthRoom)
    StripLayout strip_;
    std::optional<DeviceSet> shownSections_; // the devices in use at the last layout
};

// What a batch changes of what the canvas lays out (rows, blocks, devices in use, key widths and
// shapes, the key size or the tab): nothing (only what a key shows), the tab alone, or more.
enum class CanvasChange { none, tab, layout };
CanvasChange canvasChange(const ModelWatcher::Batch& batch);
bool changesCanvasLayout(const ModelWatcher::Batch& batch);

} // namespace kq
