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

#include "views/sidebar/TargetSidebar.h"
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

class SidebarView_Remap : public TargetSidebar {
    Q_OBJECT
public:
    explicit SidebarView_Remap(const ViewContext& context, QWidget* parent = nullptr);

    static inline const QString kHintText = QStringLiteral("Select any key on the keyboard view.");

    // What is shown: the hint, or the key's content.
    bool showsKey() const;
    QWidget* hint() const { return hint_; }

    DisclosureGroup* labelTapGroup() const { return labelTapGroup_; }
    DisclosureGroup* labelHoldGroup() const { return labelHoldGroup_; }

    // The "UserCustomJSON" switch's action: opens or closes the group and, when on, fills the text
    // with the generated rule (one undo step with the switch).
    void setCustomJSONEnabled(bool on) override;
    // Opens each switched group as its target's switch says (when the key content appears).
    void syncExpansion();

private:
    void follow() override;
    void refresh();

    std::shared_ptr<KeyboardKey> key_;

    QWidget* hint_;
    DisclosureGroup* labelTapGroup_;
    DisclosureGroup* labelHoldGroup_;
};

} // namespace kq
