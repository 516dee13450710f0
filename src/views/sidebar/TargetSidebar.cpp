/*
 * Assembles the target page of an inspector in stages and keeps it in step with target_. The
 * stages build on each other: startContent() creates the layouts, addTapHoldGroups() appends to
 * the list, and finishContent() closes the list, puts the page on the stack and starts following
 * the configuration. Switches and label fields read target_ when used, whereas the option views
 * hold their own pointer, which refreshTarget() replaces when it differs.
 */
#include "views/sidebar/TargetSidebar.h"

#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "model/actions/ToDetail.h"
#include "views/sidebar/CustomJSONGroup.h"
#include "views/sidebar/MultiActionsView.h"
#include "views/sidebar/SidebarStyle.h"
#include "views/sidebar/TapHoldOptionsView.h"
#include "views/widgets/DisclosureGroup.h"
#include "views/widgets/DisplayTextFieldView.h"

namespace kq {

TargetSidebar::TargetSidebar(const ViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context), pages_(new QStackedLayout(this)) {}

QWidget* TargetSidebar::startContent() {
    content_ = new QWidget(this);
    contentLayout_ = new QVBoxLayout(content_);
    contentLayout_->setContentsMargins(0, 8, 0, 0); // the column has its own margins
    const KeyMetrics metrics = context_.viewModel.keyMetrics();

    halves_ = new TargetHalvesView(context_, target_, metrics, content_);
    contentLayout_->addWidget(halves_);

    // listLayout_ is null until this call fills it, so groups can be added only afterwards.
    scroll_ = inspectorList(content_, listLayout_);
    return scroll_->widget();
}

void TargetSidebar::makeLabelFields() {
    // The bindings keep the address of target_, so these fields follow a later reassignment. No
    // parent is given here; the layout they are placed in has to supply one.
    tapLabel_ = new DisplayTextFieldView(displayOf(&target_, TapOrHold::tap), symbolFlagOf(&target_, TapOrHold::tap),
                                         kTapLabelStep);
    holdLabel_ = new DisplayTextFieldView(displayOf(&target_, TapOrHold::hold), symbolFlagOf(&target_, TapOrHold::hold),
                                          kHoldLabelStep);
}

void TargetSidebar::addTapHoldGroups(QWidget* list) {
    tapHoldGroup_ = new DisclosureGroup(QStringLiteral("Tap Hold"), DisclosureGroup::Header::titledSwitch, list);
    tapHoldGroup_->bindSwitch(
        {[this] { return target_->isTapHoldEnabled(); }, [this](bool on) { target_->setIsTapHoldEnabled(on); }});
    tapHoldOptions_ = new TapHoldOptionsView(context_, target_);
    tapHoldGroup_->setContent(tapHoldOptions_);
    listLayout_->addWidget(tapHoldGroup_);

    multiActionGroup_ =
        new DisclosureGroup(QStringLiteral("Multi Tap Hold"), DisclosureGroup::Header::titledSwitch, list);
    multiActionGroup_->bindSwitch({[this] { return target_->isMultiTapHoldEnabled(); },
                                   [this](bool on) { target_->setIsMultiTapHoldEnabled(on); }});
    multiActions_ = new MultiActionsView(context_, target_, KeyShape::square);
    multiActionGroup_->setContent(multiActions_);
    listLayout_->addWidget(multiActionGroup_);
}

// Call this last, from the derived constructor's body or later: it ends in the pure virtual
// follow(), which needs the derived class to be in place.
void TargetSidebar::finishContent(const QString& jsonTitle, QWidget* list) {
    const CustomJSONGroup customJSON = addCustomJSONGroup(
        jsonTitle, &target_, [this](bool on) { setCustomJSONEnabled(on); }, list, listLayout_);
    customJSONGroup_ = customJSON.group;
    jsonEditor_ = customJSON.editor;
    contentLayout_->addWidget(scroll_, 1);
    pages_->addWidget(content_);

    connect(&context_.viewModel, &ViewModel::configurationChanged, this, [this] {
        // Cleared first so that follow() does not take the page for one already shown under the
        // new configuration.
        showing_ = false;
        follow();
    });
    follow();
}

// Needs a non-null target_ and a labelHold_ already set by the inspector, since both are
// dereferenced here.
bool TargetSidebar::refreshTarget(KeyShape shape, std::shared_ptr<const FromDetail> ownKey) {
    const KeyMetrics metrics = context_.viewModel.keyMetrics();
    halves_->show(target_, shape, metrics, std::move(ownKey));
    if (tapHoldOptions_->target() != target_) tapHoldOptions_->setTarget(target_);
    if (multiActions_->target() != target_) multiActions_->setTarget(target_);

    const bool tapHold = target_->isTapHoldEnabled();
    labelHold_->setVisible(tapHold);
    tapLabel_->refresh();
    holdLabel_->refresh();
    tapHoldGroup_->refresh();
    multiActionGroup_->refresh();
    customJSONGroup_->refresh();
    return tapHold;
}

} // namespace kq
