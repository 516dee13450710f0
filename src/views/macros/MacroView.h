#pragma once

// The macro tab: the user macro list on the left and, on the right, the selected macro's steps
// or three lines of guidance while no macro is selected. At most 400 points high.

#include <QWidget>

#include "app/ViewContext.h"

class QLabel;
class QScrollArea;
class QStackedWidget;

namespace kq {

class UserMacrosListView;

class MacroView : public QWidget {
    Q_OBJECT
public:
    explicit MacroView(const ViewContext& context, QWidget* parent = nullptr);

    UserMacrosListView* list() const { return list_; }
    // Whether the guidance shows (no macro selected).
    bool showsGuidance() const;
    QWidget* guidance() const { return guidance_; }
    QWidget* stepPane() const { return steps_; }
    // The scroll area the step editor lies in.
    QScrollArea* stepScrollArea() const { return stepsScroll_; }

private:
    void follow();
    void refresh();

    ViewContext context_;
    UserMacrosListView* list_;
    QStackedWidget* right_;
    QWidget* guidance_;
    QWidget* steps_;
    QScrollArea* stepsScroll_ = nullptr;
};

} // namespace kq
