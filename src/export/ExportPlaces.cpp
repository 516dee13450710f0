/*
 * Puts the spot where an export fails into words for the error. keyPlace and comboPlace fill an
 * ExportPlace in the same order: kind, keys, device, slot, layer. Both take the legend from
 * keyLegend and the slot from slotName, so a key reads the same alone or within a combo. A combo
 * leaves the device empty, as its keys are looked up across every device.
 */
#include "export/ExportPlaces.h"

#include "model/actions/Combo.h"
#include "model/document/ConditionDetail.h"
#include "model/document/DeviceDetail.h"
#include "model/document/FromDetail.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Keymap.h"
#include "model/document/Rows.h"

namespace kq {

namespace {

// The slot's name as its menu shows it; a slot without one by its place in the list.
std::string slotName(const ConditionDetail& conditionDetail, SpecificCondition condition) {
    if (!conditionDetail.name().empty()) return conditionDetail.name();
    return std::string(displayName(condition));
}

std::string sectionName(const KeyboardSectionDetail& section) {
    // The detail is tested before its name is read, so a section without one falls through to its
    // kind.
    if (section.deviceDetail() && !section.deviceDetail()->device_name().empty())
        return section.deviceDetail()->device_name();
    switch (section.section()) {
    case Devices::other: return "the other device";
    case Devices::main: return "the main keyboard";
    case Devices::mouse: return "the mouse";
    }
    // Reached only by a value outside the three cases; without it the function could end without
    // returning a string.
    return "the main keyboard";
}

} // namespace

std::string keyLegend(const FromDetail& fromDetail) {
    return labelInWords(fromDetail.display(), fromDetail.isSFSymbol(), fromDetail.output().rawValue());
}

ExportPlace keyPlace(const FromDetail& fromDetail, const KeyboardSectionDetail& section,
                     const ConditionDetail& conditionDetail, SpecificCondition condition, Layer layer) {
    return {ExportPlace::Kind::key, keyLegend(fromDetail), sectionName(section), slotName(conditionDetail, condition),
            layerName(layer)};
}

ExportPlace comboPlace(const Combo& combo, const Keymap& keymap, const ConditionDetail& conditionDetail,
                       SpecificCondition condition, Layer layer) {
    // Every block is searched, switched on or not: a key of a switched-off block is still named.
    std::vector<const KeyboardKey*> all;
    for (Devices device : kAllDevices) {
        const auto& rows = keymap.deviceRows(device);
        if (!rows) continue;
        for (const auto& block : {rows->mainRows(), rows->subRows(), rows->tenkeyRows()})
            if (block)
                for (const auto& key : block->orderedRows())
                    if (key && key->fromDetail()) all.push_back(key.get());
    }
    std::string keys;
    // The combo's entries drive the outer loop, so legends follow the combo's order, not the
    // keymap's. An entry matching no key adds nothing, and `keys` stays empty if none match.
    for (const CustomUUID& entry : combo.simultaneouses())
        for (const KeyboardKey* key : all)
            if (key->id() == entry.id) {
                if (!keys.empty()) keys += " + ";
                // Legends A and B give “A” + “B”.
                keys += "\u201C" + keyLegend(*key->fromDetail()) + "\u201D";
                // An id held by two keys is named once, by the first found.
                break;
            }
    return {ExportPlace::Kind::combo, keys, {}, slotName(conditionDetail, condition), layerName(layer)};
}

} // namespace kq
