#pragma once

// The inspector of the remap tab: what the selected key sends on the selected condition slot and
// layer. The tap and hold keycaps with their modifier toggles; then the groups "Label" (the
// labels of both halves), "Tap Hold", "Multi Tap Hold" and "UserCustomJSON", each of the last
// three headed by the target's switch. With no key selected it shows a hint instead.
//
// A group opens when its switch is turned on and closes when it is turned off, also when the
// inspector comes to show another target whose switch differs. Only the user's flip of the
// "UserCustomJSON" switch regenerates the JSON text: showing another key, condition or layer never
// touches it.

#include <QWidget>

#include <memory>

#include "views/sidebar/TargetHalvesView.h"
#include "viewstate/ViewContext.h"

class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QStackedLayout;

namespace kq {

class DisclosureGroup;
class DisplayTextFieldView;
class KeyboardKey;
class KeyTopView_ToDetail;
class MultiActionsView;
class TapHoldOptionsView;
class ToDetail;

class SidebarView_Remap : public QWidget {
    Q_OBJECT
public:
    explicit SidebarView_Remap(const ViewContext& context, QWidget* parent = nullptr);

    static inline const QString kHintText = QStringLiteral("Select any key on the keyboard view.");

    // What is shown: the hint, or the key's content.
    bool showsKey() const;
    QWidget* hint() const { return hint_; }
    const std::shared_ptr<ToDetail>& target() const { return target_; }

    KeyTopView_ToDetail* tapKeycap() const { return halves_->tapKeycap(); }
    KeyTopView_ToDetail* holdKeycap() const { return halves_->holdKeycap(); }
    QWidget* holdColumn() const { return halves_->holdColumn(); }
    DisclosureGroup* labelGroup() const { return labelGroup_; }
    DisclosureGroup* labelTapGroup() const { return labelTapGroup_; }
    DisclosureGroup* labelHoldGroup() const { return labelHoldGroup_; }
    DisplayTextFieldView* tapLabelField() const { return tapLabel_; }
    DisplayTextFieldView* holdLabelField() const { return holdLabel_; }
    DisclosureGroup* tapHoldGroup() const { return tapHoldGroup_; }
    DisclosureGroup* multiActionGroup() const { return multiActionGroup_; }
    DisclosureGroup* customJSONGroup() const { return customJSONGroup_; }
    TapHoldOptionsView* tapHoldOptions() const { return tapHoldOptions_; }
    MultiActionsView* multiActions() const { return multiActions_; }
    QPlainTextEdit* jsonEditor() const { return jsonEditor_; }

    // The "UserCustomJSON" switch's action: opens or closes the group and, when on, fills the text
    // with the generated rule (one undo step with the switch).
    void setCustomJSONEnabled(bool on);
    // Opens each switched group as its target's switch says (when the key content appears).
    void syncExpansion();

private:
    void follow();
    void refresh();

    ViewContext context_;
    std::shared_ptr<KeyboardKey> key_;
    std::shared_ptr<ToDetail> target_;
    bool showingKey_ = false;
    bool shownTapHold_ = false;
    bool shownMultiTap_ = false;
    bool shownUserJSON_ = false;

    QStackedLayout* pages_;
    QWidget* hint_;
    QWidget* content_;
    TargetHalvesView* halves_;
    DisclosureGroup* labelGroup_;
    DisclosureGroup* labelTapGroup_;
    DisclosureGroup* labelHoldGroup_;
    DisplayTextFieldView* tapLabel_;
    DisplayTextFieldView* holdLabel_;
    DisclosureGroup* tapHoldGroup_;
    DisclosureGroup* multiActionGroup_;
    DisclosureGroup* customJSONGroup_;
    TapHoldOptionsView* tapHoldOptions_;
    MultiActionsView* multiActions_;
    QPlainTextEdit* jsonEditor_;
};

} // namespace kq
