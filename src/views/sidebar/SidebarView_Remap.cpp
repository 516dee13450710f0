/*
 * Resolves the selected key, condition and layer to a single target and shows that target in the
 * inspector. follow() does the resolving and renews the watches, then calls refresh() to fill the
 * widgets; a change to a watched object leads back to follow(). The shown... flags hold the switch
 * values last displayed, so that refresh() opens or closes a group only when its switch differs
 * from them. showing_ tells whether key content was already up, and when it was not,
 * syncExpansion() sets all three groups outright.
 */
#include "views/sidebar/SidebarView_Remap.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "model/actions/ToDetail.h"
#include "model/document/Configuration.h"
#include "model/document/FromDetail.h"
#include "platform/AccessibleFocus.h"
#include "model/document/KeyboardKey.h"
#include "model/document/ToDetailForEachCondition.h"
#include "model/document/Selections.h"
#include "views/canvas/KeytopDetails.h"
#include "views/sidebar/CustomJSONGroup.h"
#include "views/sidebar/SidebarStyle.h"
#include "views/sidebar/MultiActionsView.h"
#include "views/sidebar/TapHoldOptionsView.h"
#include "views/sidebar/TargetHalvesView.h"
#include "views/sidebar/core/UserJSONSwitch.h"
#include "views/widgets/DisclosureGroup.h"
#include "views/widgets/DisplayTextFieldView.h"

namespace kq {

namespace {} // namespace

SidebarView_Remap::SidebarView_Remap(const ViewContext& context, QWidget* parent) : TargetSidebar(context, parent) {
    // Screen readers hear the inspector by the key it shows.
    makeAccessibleGroup(this);
    setAccessibleName(tr("Remap Inspector"));

    // No key: the hint.
    hint_ = new QWidget(this);
    auto* hintLayout = new QVBoxLayout(hint_);
    auto* hintText = new QLabel(kHintText, hint_);
    hintText->setAlignment(Qt::AlignCenter);
    hintText->setWordWrap(true);
    QFont headline = hintText->font();
    headline.setBold(true);
    hintText->setFont(headline);
    hintText->setForegroundRole(QPalette::PlaceholderText);
    hintLayout->addWidget(hintText);
    pages_->addWidget(hint_);

    // A key: its keycaps, then the groups.
    target_ = KeyboardKey::placeholder()->toDetail(SpecificCondition::condition0, Layer::layer0);
    QWidget* list = startContent();

    labelGroup_ = new DisclosureGroup(QStringLiteral("Label"), DisclosureGroup::Header::title, list);
    auto* labels = new QWidget(labelGroup_);
    auto* labelsLayout = new QVBoxLayout(labels);
    labelsLayout->setContentsMargins(12, 0, 0, 0);
    // Comes before the two groups below, which take tapLabel_ and holdLabel_ as their content.
    makeLabelFields();
    labelTapGroup_ = new DisclosureGroup(QStringLiteral("Tap"), DisclosureGroup::Header::title, labels);
    labelTapGroup_->setContent(tapLabel_);
    labelsLayout->addWidget(labelTapGroup_);
    labelHoldGroup_ = new DisclosureGroup(QStringLiteral("Hold"), DisclosureGroup::Header::title, labels);
    labelHoldGroup_->setContent(holdLabel_);
    labelsLayout->addWidget(labelHoldGroup_);
    // The hold label section is the whole "Hold" group here, header included, and not just the
    // field inside it.
    labelHold_ = labelHoldGroup_;
    labelGroup_->setContent(labels);
    listLayout_->addWidget(labelGroup_);

    addTapHoldGroups(list);
    finishContent(QStringLiteral("UserCustomJSON"), list);
}

bool SidebarView_Remap::showsKey() const { return pages_->currentWidget() == content_; }

// Needs a configuration to be present. Safe to repeat at any time, as it replaces its earlier
// watches and recomputes key_ and target_ from the selections.
void SidebarView_Remap::follow() {
    const auto& configuration = context_.viewModel.configuration();
    const auto& selections = configuration->selections();
    // A key the keyboard does not draw (its block switched off, say) is not on show: the empty
    // state until it is drawn again.
    key_ = configuration->shownKeyboardKey();
    // No key can mean a null pointer or the shared placeholder key, so both are tested. target_ is
    // set in either case and is never left pointing at the previous key's target.
    const bool isKey = key_ && key_ != KeyboardKey::placeholder();
    if (isKey) target_ = key_->toDetail(selections->condition(), selections->layer());
    else target_ = KeyboardKey::placeholder()->toDetail(SpecificCondition::condition0, Layer::layer0);

    // The old watches belong to the previous key and target, so they go before the new list is
    // made. With no key, only the selections and the key size are watched, which is enough to
    // notice that a key gets selected.
    context_.watcher.unwatch(this);
    std::vector<ModelWatcher::Target> targets{{selections.get(), Selections::keyboardKeyField},
                                              {selections.get(), Selections::layerField},
                                              {selections.get(), Selections::conditionField},
                                              {configuration.get(), Configuration::displayKeySizeField}};
    if (isKey) {
        targets.push_back({key_.get(), KeyboardKey::keyShapeField});
        // The target may be replaced in its slot (a key's whole matrix, or one layer's target).
        targets.push_back({key_->toDetailCollection().get()});
        targets.push_back({key_->toDetailCollection()->condition(selections->condition()).get()});
        targets.push_back({target_.get()});
        // A target may lack any of these four parts, and only those that exist can be watched.
        if (target_->outputAndDisplay_tap()) targets.push_back({target_->outputAndDisplay_tap().get()});
        if (target_->outputAndDisplay_hold()) targets.push_back({target_->outputAndDisplay_hold().get()});
        if (target_->withModifier_tap()) targets.push_back({target_->withModifier_tap().get()});
        if (target_->withModifier_hold()) targets.push_back({target_->withModifier_hold().get()});
    }
    // Calls follow() and not just refresh(), because the change may have replaced one of the
    // watched objects. Going from layer 0 to layer 1, for example, gives another target, whose
    // parts must be watched in place of the old ones.
    context_.watcher.watch(this, std::move(targets), [this] { follow(); });
    // A block or device switched off or on, a key made a spacer: the key may leave or join the
    // keyboard on show.
    context_.watcher.watchConfiguration(this, configuration.get(), [this](const ModelWatcher::Batch&) {
        // This hears about changes across the configuration, so it compares the key first and does
        // nothing while the same one is on show.
        if (context_.viewModel.configuration()->shownKeyboardKey() != key_) follow();
    });
    refresh();
}

void SidebarView_Remap::refresh() {
    const bool isKey = key_ && key_ != KeyboardKey::placeholder();
    const QString name =
        isKey ? tr("%1 key").arg(QString::fromStdString(key_->fromDetail()->spokenName())) : tr("Remap Inspector");
    // Set only when it differs, so that refreshes for other reasons do not announce the same name
    // to screen readers again.
    if (accessibleName() != name) setAccessibleName(name);
    if (!isKey) {
        pages_->setCurrentWidget(hint_);
        // Makes the next key count as newly shown, so its groups are set from its own switches and
        // not by comparison with the key before the hint.
        showing_ = false;
        return;
    }
    // The result is the target's tap hold state, compared with shownTapHold_ further down.
    const bool tapHold = refreshTarget(key_->keyShape(), key_->fromDetail());

    const bool userJSON = target_->isUserCustomJSONEnabled();
    showCustomJSON(jsonEditor_, *target_, palette().color(QPalette::Text));

    pages_->setCurrentWidget(content_);
    // On first appearance there is no earlier state to compare with, so every group is set and the
    // comparisons below are skipped.
    if (!showing_) {
        showing_ = true;
        syncExpansion();
        return;
    }
    // A switch that differs from the one shown before (flipped, or another target on show): its
    // group follows it. The JSON group only opens or closes here; its text stays.
    if (tapHold != shownTapHold_) tapHoldGroup_->setExpanded(tapHold);
    if (target_->isMultiTapHoldEnabled() != shownMultiTap_)
        multiActionGroup_->setExpanded(target_->isMultiTapHoldEnabled());
    if (userJSON != shownUserJSON_) customJSONGroup_->setExpanded(userJSON);
    // Stored after the comparisons; stored earlier, they would never find a difference.
    shownTapHold_ = tapHold;
    shownMultiTap_ = target_->isMultiTapHoldEnabled();
    shownUserJSON_ = userJSON;
}

// Records the values as well as applying them. Without that, the next refresh() would compare
// against an older target and could move a group the user has since opened or closed.
void SidebarView_Remap::syncExpansion() {
    shownTapHold_ = target_->isTapHoldEnabled();
    shownMultiTap_ = target_->isMultiTapHoldEnabled();
    shownUserJSON_ = target_->isUserCustomJSONEnabled();
    tapHoldGroup_->setExpanded(shownTapHold_);
    multiActionGroup_->setExpanded(shownMultiTap_);
    customJSONGroup_->setExpanded(shownUserJSON_);
}

// The group opens or closes even without a key, but only a real key's target is written to. When
// the change comes back through refresh(), the group is merely asked for the state it already has.
void SidebarView_Remap::setCustomJSONEnabled(bool on) {
    customJSONGroup_->setExpanded(on);
    const bool isKey = key_ && key_ != KeyboardKey::placeholder();
    if (!isKey) return;
    const auto& configuration = context_.viewModel.configuration();
    const auto& selections = configuration->selections();
    setUserCustomJSON(*configuration, *key_, *target_, selections->layer(), selections->condition(), on);
}

} // namespace kq
