#pragma once

// The modifier toggles under a keycap of the multi-tap steps: a "Modifier" switch for the master
// flag and one toggle per modifier, each written at once. The getter answers the edited record on
// every use, so a record replaced by a reset is followed.

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

#include "app/ViewContext.h"

class QToolButton;

namespace kq {

class ModelObject;
class SwitchButton;
class WithModifier;

class ModifierToggles : public QWidget {
    Q_OBJECT
public:
    // `owner` is the object that holds the record (followed too, for a replaced record).
    ModifierToggles(const ViewContext& context, std::function<std::shared_ptr<WithModifier>()> withModifier,
                    std::shared_ptr<const ModelObject> owner, QWidget* parent = nullptr);

    SwitchButton* masterSwitch() const { return master_; }
    // shift, control, command, option, globe.
    QToolButton* flagSwitch(int index) const { return buttons_[std::size_t(index)]; }

    void refresh();

private:
    ViewContext context_;
    std::function<std::shared_ptr<WithModifier>()> withModifier_;
    std::shared_ptr<const ModelObject> owner_;
    SwitchButton* master_;
    std::array<QToolButton*, 5> buttons_{};
};

} // namespace kq
