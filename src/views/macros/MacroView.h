#pragma once

// The macro tab: the user macro list on the left and, on the right, the selected macro's steps
// or three lines of guidance while no macro is selected. The blanks beside the steps give way
// first, down to a margin each: the steps take the width and the height the tab has before they
// scroll, in either direction, inside an area of their own. The step the inspector selects is
// scrolled into sight.

#include <QWidget>

#include "viewstate/ViewContext.h"

class QLabel;
class QScrollArea;

namespace kq {

class SelectedMacro_ToDetail_macrosView;
class UserMacrosListView;

class MacroView : public QWidget {
    Q_OBJECT
public:
    explicit MacroView(const ViewContext& context, QWidget* parent = nullptr);

    UserMacrosListView* list() const { return list_; }
    // Whether the guidance shows (no macro selected).
    bool showsGuidance() const;
    QWidget* guidance() const { return guidance_; }
    SelectedMacro_ToDetail_macrosView* stepPane() const { return steps_; }
    // The scroll area the step editor lies in.
    QScrollArea* stepScrollArea() const { return stepsScroll_; }

private:
    void follow();
    void refresh();

    ViewContext context_;
    UserMacrosListView* list_;
    QWidget* guidance_;
    SelectedMacro_ToDetail_macrosView* steps_;
    QScrollArea* stepsScroll_ = nullptr;
};

} // namespace kq
