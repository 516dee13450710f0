#pragma once

// The switches of the modifier keys sent with a target key: a master "Modifier" switch and one
// push-button switch each for shift, control, command, option and globe (function). Each switch
// writes only its own flag; the five are disabled while the master is off.

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

#include "viewstate/ViewContext.h"

class QAbstractButton;
class QToolButton;

namespace kq {

class WithModifier;

class ModifierToggleView : public QWidget {
    Q_OBJECT
public:
    // `withModifier` answers the edited object on every use: a reset half gets a new one.
    ModifierToggleView(const ViewContext& context, std::function<std::shared_ptr<WithModifier>()> withModifier,
                       QWidget* parent = nullptr);

    enum Flag { shift, control, command, option, function };

    QToolButton* masterSwitch() const { return master_; }
    QToolButton* flagSwitch(Flag flag) const { return flags_[flag]; }

    // Shows the bound object's flags (without writing them).
    void refresh();

    // Whose switches these are, as their spoken names say ("Tap" gives "Tap Modifier", "Tap
    // Shift"): one editor shows several sets.
    void setSpokenPlace(const QString& place);

private:
    void write(int flag, bool on);

    ViewContext context_;
    std::function<std::shared_ptr<WithModifier>()> withModifier_;
    QToolButton* master_;
    std::array<QToolButton*, 5> flags_{};
};

} // namespace kq
