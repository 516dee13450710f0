#pragma once

// The inspector column (the design's inspector frame, SidebarView): the inspector of the current
// configuration's editor tab, or the hint "select Configuration" while none is selected. A tab's
// inspector is made when its tab first enters the column and kept from then on: hidden while
// another tab shows, kept also when another configuration is chosen; only the placeholder drops
// them all.

#include <QWidget>

#include <array>
#include <optional>

#include "app/HostedViews.h"
#include "model/document/SelectedTab.h"
#include "viewstate/ViewContext.h"

class QLabel;
class QStackedLayout;

namespace kq {

class SidebarColumn : public QWidget {
    Q_OBJECT
public:
    SidebarColumn(const ViewContext& context, const HostedViews& views, QWidget* parent = nullptr);

    // The inspector shown now; null while the hint is shown.
    QWidget* inspector() const { return inspector_; }
    // The tab whose inspector is shown; nothing while the hint is shown.
    std::optional<SelectedTab> inspectorTab() const { return inspectorTab_; }
    bool showsHint() const { return !inspector_; }

private:
    void configurationChanged();
    // Shows the current tab's inspector; one still to be made while a slide runs comes after the
    // frame due unless `waitForFrame` is false.
    void refresh(bool waitForFrame = true);
    QWidget* make(SelectedTab tab);
    void makeOtherTabsAhead();

    ViewContext context_;
    const HostedViews& views_;
    QStackedLayout* stack_ = nullptr;
    QLabel* hint_ = nullptr;
    QWidget* host_ = nullptr;
    QWidget* inspector_ = nullptr;
    std::array<QWidget*, 4> made_{}; // the inspectors made so far, by tab
    std::optional<SelectedTab> inspectorTab_;
    bool aheadQueued_ = false;  // the missing inspectors are queued to be made while idle
    bool inspectorDue_ = false; // the current tab's inspector comes after the frame due
};

} // namespace kq
