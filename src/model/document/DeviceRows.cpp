/*
 * Builds a device from its three key blocks, gathers what the switched-on blocks hold, measures
 * the drawn frame and codes the whole. The queries test a block's switch before following its
 * pointer, so a block that is on must have rows, while one that is off is not touched by them. The
 * frame takes its height from maxRowCount, so width and height honour the same switches.
 */
#include "model/document/DeviceRows.h"
#include "model/document/KeyShape.h"

#include <algorithm>

namespace kq {

// For builtinSize only main starts on; for fullSize all three do; any other size starts with main
// and sub. The blocks are shared with the caller, not copied.
DeviceRows::DeviceRows(Devices section, std::shared_ptr<Rows> mainRows, std::shared_ptr<Rows> subRows,
                       std::shared_ptr<Rows> tenkeyRows, KeyboardSize keyboardSize, bool isBuiltinKeyboard,
                       std::optional<std::string> productID, std::optional<std::string> vendorID)
    : sectionDetail_(std::make_shared<KeyboardSectionDetail>(section, isBuiltinKeyboard, std::move(productID),
                                                             std::move(vendorID))),
      mainRows_(std::move(mainRows)), isEnableMain_(true), subRows_(std::move(subRows)),
      isEnableSub_(keyboardSize != KeyboardSize::builtinSize), tenkeyRows_(std::move(tenkeyRows)),
      isEnableTenkey_(keyboardSize == KeyboardSize::fullSize) {}

Size DeviceRows::layoutSize(const KeyMetrics& keySize) const {
    const double b = KeyMetrics::clampedKeySize(keySize.baseSizeX);
    // One margin serves both as the outer border and as the gap between neighbouring blocks.
    const double margin = 21.0 * b / key_design::kUnit;
    double width = margin + margin;
    int blocks = 0;
    for (auto [on, rows] : {std::pair{isEnableMain_, mainRows_.get()}, std::pair{isEnableSub_, subRows_.get()},
                            std::pair{isEnableTenkey_, tenkeyRows_.get()}}) {
        if (!on) continue;
        width += rows->maxRowWidthInUnits() * b;
        ++blocks;
    }
    // n blocks have n - 1 gaps: with main and sub on, the width holds three margins, two outer and
    // one between. With no block on, the test keeps the gap count from becoming -1, which would
    // eat into the border.
    if (blocks >= 1) width += margin * (blocks - 1);
    // A row is kCellHeight design units high, the same height cellSize gives a one-row key, so the
    // frame fits the cells drawn in it.
    const double height = (margin + margin) + (b * key_design::kCellHeight / key_design::kUnit) * maxRowCount();
    return {width, height};
}

DeviceRows::Keys DeviceRows::enabledKeysWithoutSpacers() const {
    Keys out;
    if (isEnableMain_) std::ranges::move(mainRows_->orderedRowsWithoutSpacers(), std::back_inserter(out));
    if (isEnableSub_) std::ranges::move(subRows_->orderedRowsWithoutSpacers(), std::back_inserter(out));
    if (isEnableTenkey_) std::ranges::move(tenkeyRows_->orderedRowsWithoutSpacers(), std::back_inserter(out));
    return out;
}

DeviceRows::Keys DeviceRows::enabledOrderedRows() const {
    Keys out;
    if (isEnableMain_) std::ranges::move(mainRows_->orderedRows(), std::back_inserter(out));
    if (isEnableSub_) std::ranges::move(subRows_->orderedRows(), std::back_inserter(out));
    if (isEnableTenkey_) std::ranges::move(tenkeyRows_->orderedRows(), std::back_inserter(out));
    return out;
}

double DeviceRows::maxRowCount() const {
    double count = 0.0;
    if (isEnableMain_) count = std::max(count, mainRows_->rowCount());
    if (isEnableSub_) count = std::max(count, subRows_->rowCount());
    if (isEnableTenkey_) count = std::max(count, tenkeyRows_->rowCount());
    return count;
}

Json DeviceRows::toJson(JsonForm form) const {
    Json out = Json::object();
    writeStored(out, *this, form);
    return out;
}

std::shared_ptr<DeviceRows> DeviceRows::fromJson(const Json& value, const CodingPath& path) {
    json_read::object(value, path, "DeviceRows");
    // The tag constructor leaves the detail and block pointers null; the object is usable only
    // once readStored has filled them.
    auto device = std::make_shared<DeviceRows>(DecodeTag{});
    readStored(*device, value, path);
    return device;
}

} // namespace kq
