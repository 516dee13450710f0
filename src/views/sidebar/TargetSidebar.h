#pragma once

// What the remap and combo inspectors share: a page for "nothing selected" and a page for a target,
// which holds the target's keycaps over a scrolling list of groups. The list starts with "Label"
// (each inspector builds its own), then "Tap Hold" and "Multi Tap Hold", then whatever the
// inspector adds, and ends with the user-JSON group. The page follows the configuration on show.

#include <QWidget>

#include <memory>

#include "views/sidebar/TargetHalvesView.h"
#include "viewstate/ViewContext.h"

class QPlainTextEdit;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace kq {

class DisclosureGroup;
class DisplayTextFieldView;
class KeyTopView_ToDetail;
class MultiActionsView;
class TapHoldOptionsView;
class ToDetail;

class TargetSidebar : public QWidget {
    Q_OBJECT
public:
    const std::shared_ptr<ToDetail>& target() const { return target_; }

    KeyTopView_ToDetail* tapKeycap() const { return halves_->tapKeycap(); }
    KeyTopView_ToDetail* holdKeycap() const { return halves_->holdKeycap(); }
    QWidget* holdColumn() const { return halves_->holdColumn(); }
    DisclosureGroup* labelGroup() const { return labelGroup_; }
    DisplayTextFieldView* tapLabelField() const { return tapLabel_; }
    DisplayTextFieldView* holdLabelField() const { return holdLabel_; }
    DisclosureGroup* tapHoldGroup() const { return tapHoldGroup_; }
    DisclosureGroup* multiActionGroup() const { return multiActionGroup_; }
    DisclosureGroup* customJSONGroup() const { return customJSONGroup_; }
    TapHoldOptionsView* tapHoldOptions() const { return tapHoldOptions_; }
    MultiActionsView* multiActions() const { return multiActions_; }
    QPlainTextEdit* jsonEditor() const { return jsonEditor_; }

    // The user-JSON switch's action: opens or closes the group and, when on, fills the text with
    // the generated rule.
    virtual void setCustomJSONEnabled(bool on) = 0;

protected:
    explicit TargetSidebar(const ViewContext& context, QWidget* parent = nullptr);

    // Begins the target's page (after the "nothing selected" page was added): the keycaps of
    // target_, and the list below them, which the inspector fills through listLayout_.
    QWidget* startContent();
    // The tap and hold label fields of target_, for the inspector's "Label" group.
    void makeLabelFields();
    // "Tap Hold" and "Multi Tap Hold", switched by target_.
    void addTapHoldGroups(QWidget* list);
    // Ends the list with the user-JSON group titled `jsonTitle`, adds the page, and follows the
    // configuration from now on.
    void finishContent(const QString& jsonTitle, QWidget* list);

    // Shows target_ in the keycaps (in `shape`, for the key of `ownKey` if any), the label fields
    // and the switched groups; returns whether tap/hold is on.
    bool refreshTarget(KeyShape shape, std::shared_ptr<const FromDetail> ownKey = nullptr);

    // Reads the selection anew, watches what it shows, and refreshes.
    virtual void follow() = 0;

    ViewContext context_;
    std::shared_ptr<ToDetail> target_;
    bool showing_ = false; // the target's page is on show since the last follow of a configuration
    bool shownTapHold_ = false;
    bool shownMultiTap_ = false;
    bool shownUserJSON_ = false;

    QStackedLayout* pages_;
    QWidget* content_ = nullptr;
    QVBoxLayout* contentLayout_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    TargetHalvesView* halves_ = nullptr;
    DisclosureGroup* labelGroup_ = nullptr;
    QWidget* labelHold_ = nullptr; // the hold half of the labels, shown while tap/hold is on
    DisplayTextFieldView* tapLabel_ = nullptr;
    DisplayTextFieldView* holdLabel_ = nullptr;
    DisclosureGroup* tapHoldGroup_ = nullptr;
    TapHoldOptionsView* tapHoldOptions_ = nullptr;
    DisclosureGroup* multiActionGroup_ = nullptr;
    MultiActionsView* multiActions_ = nullptr;
    DisclosureGroup* customJSONGroup_ = nullptr;
    QPlainTextEdit* jsonEditor_ = nullptr;
};

} // namespace kq
