#include "views/canvas/core/DeviceEditRules.h"

#include "model/ChangeHub.h"
#include "model/document/Configuration.h"
#include "model/document/DeviceRows.h"
#include "model/document/Keymap.h"
#include "model/document/Selections.h"

namespace kq {

void pickShape(KeyboardKey& key, KeyShape shape) {
    ActionScope scope("Key Shape");
    key.setKeyShape(shape);
    const double width = widthForShape(shape, key.unitSize());
    if (width != key.unitSize()) key.setUnitSize(width);
}

bool isBlockSwitchEnabled(BlockFlags flags, Block block) {
    int othersOn = 0;
    for (Block other : kAllBlocks)
        if (other != block && flags.isOn(other)) ++othersOn;
    return !(flags.isOn(block) && othersOn == 0);
}

DeviceEditChoice deviceEditChoice(const Configuration& configuration) {
    DeviceEditChoice choice;
    choice.key = configuration.selections()->keyboardKey();
    if (!choice.key || choice.key == KeyboardKey::placeholder()) {
        choice.content = DeviceEditContent::hint;
        return choice;
    }
    const auto binding = configuration.keymap()->deviceRowsBinding(std::optional<Uuid>(choice.key->id()));
    if (!binding) {
        choice.content = DeviceEditContent::missingKey;
        return choice;
    }
    choice.content = DeviceEditContent::editor;
    choice.device = binding->get();
    return choice;
}

} // namespace kq
