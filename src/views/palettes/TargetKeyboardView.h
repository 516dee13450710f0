#pragma once

// The drawn target-key keyboard of the remap, combo and macro tabs: the full-size keyboard of the
// configuration's region at B = 40, laid out again at once when the region changes. A cell and
// its drag payload share one item; a tap and a long press hand that item to the target actions.

#include <functional>
#include <memory>

#include "model/actions/DragClass.h"
#include "views/palettes/DrawnKeyboardPane.h"
#include "views/palettes/core/TargetKeyboardLayouts.h"

namespace kq {

class CustomizeKey_to;

// What a tap and a long press on a target key do to the configuration. The defaults fill the
// selected key of the remap tab; the palette panel may hand in the shared target-key actions.
struct TargetKeyActions {
    std::function<void(Configuration&, const std::shared_ptr<CustomizeKey_to>&)> tap;
    std::function<void(Configuration&, const std::shared_ptr<CustomizeKey_to>&)> longPress;

    static TargetKeyActions remapDefaults();
};

class TargetKeyboardView : public DrawnKeyboardPane {
    Q_OBJECT
public:
    TargetKeyboardView(const ViewContext& context, QWidget* parent = nullptr,
                       TargetKeyActions actions = TargetKeyActions::remapDefaults());

    const TargetKeyboard& keyboard() const { return keyboard_; }
    // The item a key's cell shows; its drag payload carries this very object.
    const std::shared_ptr<CustomizeKey_to>& item(std::size_t key) const { return items_.at(key); }
    DragClass dragPayload(std::size_t key) const;

    void tap(std::size_t key);
    void longPress(std::size_t key);

protected:
    void rebuild() override;

private:
    TargetKeyActions actions_;
    TargetKeyboard keyboard_;
    std::vector<std::shared_ptr<CustomizeKey_to>> items_;
};

} // namespace kq
