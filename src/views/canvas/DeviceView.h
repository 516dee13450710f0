#pragma once

// One device plate: a rounded plate with a vertical gradient carrying the device's switched-on
// blocks side by side, one margin apart. In the deviceEdit tab it also carries the block add
// controls, a "minus" button centred on its top-left corner (takes the device out of use) and a
// "gear" button centred on its top-right corner (opens the device popover).

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

#include "model/document/Devices.h"
#include "model/document/SelectedTab.h"
#include "views/canvas/RowsView.h"
#include "views/canvas/core/CanvasGeometry.h"
#include "views/widgets/HoverButtons.h"
#include "views/widgets/PopoverFrame.h"
#include "viewstate/ViewContext.h"

namespace kq {

class DeviceRows;
class HoverSymbolButton;
class OnHoverButtonView;
class RowsAddButtonView;

class DeviceView : public QWidget {
    Q_OBJECT
public:
    DeviceView(const ViewContext& context, Devices device, QWidget* parent = nullptr,
               KeyCellFactory cells = standardKeyCellFactory());

    Devices device() const { return device_; }
    std::shared_ptr<DeviceRows> deviceRows() const;
    const PlateLayout& plateLayout() const { return plate_; }
    // Where the plate lies in the widget (the rest is room for the corner buttons).
    QRectF plateRect() const;

    RowsView* rowsView(Block block) const { return rowsViews_[index(block)]; }
    RowsAddButtonView* addButtons(Block block) const { return addViews_[index(block)]; }
    HoverSymbolButton* minusButton() const { return minus_; }
    HoverSymbolButton* gearButton() const { return gear_; }
    PopoverFrame* popover() const { return popover_; }
    bool showingPopover() const;

    // When the add strips come (made, or shown if made ahead) on entering the deviceEdit tab, and
    // go on leaving it: at once, or once the window has painted the tab (a shown keyboard's tab
    // change: a strip shows only under the pointer, so the tab's first frame looks the same
    // either way, and making, showing or hiding some hundred buttons would hold that frame back).
    enum class StripChange { now, afterPaint };
    // Re-reads the device, the key size and the tab; keeps every cell whose key stays.
    void relayout(StripChange stripChange = StripChange::now);
    // Re-reads the tab only: the add strips and corner buttons of the deviceEdit tab come or go,
    // the keys stay where they are.
    void placeEditingControls(StripChange stripChange = StripChange::now);

    // The minus button: takes the device named by the plate's own section out of use.
    void removeDevice();
    // The gear button: opens the device popover at the gear. With `identifier` ("vendor_id",
    // "product_id", "location_id"), that identifier's group is open and its field has the focus.
    void openDeviceDetail(const QString& identifier = {});

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static std::size_t index(Block block) { return static_cast<std::size_t>(block); }
    bool isDeviceEdit() const;
    // Makes the add strips of the deviceEdit tab, hidden, while another tab is shown.
    void buildEditingControlsAhead();
    void queueEditingControlsAhead();
    // Draws off the screen the keycaps in sight as `tab` shows them (not shown now): what a label's
    // first drawing makes and keeps (its fonts, fitted size, laid out lines and glyphs) is there
    // when the tab comes.
    void drawKeycapsAhead(SelectedTab tab);
    const BlockPlace* blockPlace(Block block) const;
    double padding() const;

    ViewContext context_;
    Devices device_;
    KeyCellFactory factory_;
    PlateLayout plate_;
    std::array<RowsView*, 3> rowsViews_{};
    std::array<RowsAddButtonView*, 3> addViews_{};
    // The corner buttons sit in one overlay the plate's size, masked to them: shown once, it costs
    // one question to the window system for the pointer where two buttons shown alone cost two.
    QWidget* corners_ = nullptr;
    OnHoverButtonView* minus_ = nullptr;
    OnHoverButtonView* gear_ = nullptr;
    double buttonKeySize_ = 0.0;
    QPointer<PopoverFrame> popover_;
    bool editingAheadQueued_ = false;
    bool stripsPosted_ = false; // the add strips are to come or go once the window has painted
};

} // namespace kq
