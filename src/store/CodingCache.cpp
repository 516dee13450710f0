#include "store/CodingCache.h"

#include <array>
#include <string_view>

#include "coding/Coding.h"
#include "model/document/Configuration.h"

namespace kq {

// The members of the configuration, its keymap, devices and blocks are written here in the order
// and form of their toJson; the tests hold the two to the same text.

namespace {

constexpr std::array<std::string_view, kRowCount> kRowMembers{"row1", "row2", "row3", "row4", "row5", "row6"};
constexpr std::array<std::string_view, kRowCount> kIdMembers{"idsInOrderRow1", "idsInOrderRow2",
                                                             "idsInOrderRow3", "idsInOrderRow4",
                                                             "idsInOrderRow5", "idsInOrderRow6"};

// Opens the next member: a comma unless it is the first, then the quoted name and a colon. The
// names are plain ASCII, which the JSON writer would not escape either.
void appendName(std::string& out, bool& first, std::string_view name) {
    if (!first) out += ',';
    first = false;
    out += '"';
    out += name;
    out += "\":";
}

void appendValue(std::string& out, const Json& value) { out += value.dump(); }

} // namespace

std::string CodingCache::encode(const Configuration& configuration) {
    ++generation_;
    keysCoded_ = 0;
    std::string out;
    // About the size of the last text, so the long key texts are not copied again as it grows.
    std::size_t expected = 4096;
    for (const auto& [key, kept] : keys_) expected += kept.text.size() + 1;
    out.reserve(expected);

    bool first = true;
    out += '{';
    appendName(out, first, "name");
    appendValue(out, Json(configuration.name()));
    appendName(out, first, "conditionDetailCollection");
    appendValue(out, configuration.conditionDetailCollection()->toJson());
    appendName(out, first, "displayKeySize");
    appendValue(out, Json(configuration.displayKeySize()));
    appendName(out, first, "selections");
    appendValue(out, configuration.selections()->toJson(JsonForm::lossless));
    appendName(out, first, "keymap");
    appendKeymap(out, *configuration.keymap());
    appendName(out, first, "comboCollection");
    appendValue(out, configuration.comboCollection()->toJson(JsonForm::lossless));
    appendName(out, first, "macroCollection");
    appendValue(out, configuration.macroCollection()->toJson(JsonForm::lossless));
    out += '}';

    // Keys no longer in the document (deleted, or the configuration took other objects).
    std::erase_if(keys_, [this](const auto& entry) { return entry.second.usedIn != generation_; });
    return out;
}

void CodingCache::appendKeymap(std::string& out, const Keymap& keymap) {
    bool first = true;
    out += '{';
    appendName(out, first, "other");
    appendDevice(out, *keymap.other());
    appendName(out, first, "main");
    appendDevice(out, *keymap.main());
    appendName(out, first, "mouse");
    appendDevice(out, *keymap.mouse());
    appendName(out, first, "validSections");
    appendValue(out, keymap.validSections()->toJson());
    appendName(out, first, "keycodeRegion");
    appendValue(out, kq::toJson(keymap.keycodeRegion()));
    out += '}';
}

void CodingCache::appendDevice(std::string& out, const DeviceRows& device) {
    bool first = true;
    out += '{';
    appendName(out, first, "sectionDetail");
    appendValue(out, device.sectionDetail()->toJson());
    appendName(out, first, "mainRows");
    appendRows(out, *device.mainRows());
    appendName(out, first, "isEnableMain");
    appendValue(out, Json(device.isEnableMain()));
    appendName(out, first, "subRows");
    appendRows(out, *device.subRows());
    appendName(out, first, "isEnableSub");
    appendValue(out, Json(device.isEnableSub()));
    appendName(out, first, "tenkeyRows");
    appendRows(out, *device.tenkeyRows());
    appendName(out, first, "isEnableTenkey");
    appendValue(out, Json(device.isEnableTenkey()));
    out += '}';
}

void CodingCache::appendRows(std::string& out, const Rows& rows) {
    bool first = true;
    out += '{';
    for (RowIndex row : kAllRowIndexes) {
        appendName(out, first, kRowMembers[indexOf(row)]);
        out += '[';
        bool firstKey = true;
        for (const auto& key : rows.rowKeys(row)) {
            if (!firstKey) out += ',';
            firstKey = false;
            appendKey(out, key);
        }
        out += ']';
    }
    for (RowIndex row : kAllRowIndexes) {
        appendName(out, first, kIdMembers[indexOf(row)]);
        Json ids = Json::array();
        for (const CustomUUID& entry : rows.idsInOrder(row)) ids.push_back(entry.toJson());
        appendValue(out, ids);
    }
    appendName(out, first, "enableArrowKeys");
    appendValue(out, Json(rows.enableArrowKeys()));
    appendName(out, first, "rowIndex_arrow");
    appendValue(out, kq::toJson(rows.rowIndex_arrow()));
    appendName(out, first, "arrow_left");
    appendKey(out, rows.arrow_left());
    appendName(out, first, "arrow_up");
    appendKey(out, rows.arrow_up());
    appendName(out, first, "arrow_down");
    appendKey(out, rows.arrow_down());
    appendName(out, first, "arrow_right");
    appendKey(out, rows.arrow_right());
    out += '}';
}

void CodingCache::appendKey(std::string& out, const std::shared_ptr<KeyboardKey>& key) {
    const std::uint64_t lastWrite = key->lastWriteInTree();
    KeyText& kept = keys_[key.get()];
    // The weak pointer fails for a key that died and left its address to a new one.
    const bool current = kept.key.lock() == key && kept.lastWrite == lastWrite && !kept.text.empty();
    if (!current) {
        // Coded before anything is changed, so a failure leaves no stale text marked current.
        std::string text = key->toJson(JsonForm::lossless).dump();
        kept.key = key;
        kept.lastWrite = lastWrite;
        kept.text = std::move(text);
        ++keysCoded_;
    }
    kept.usedIn = generation_;
    out += kept.text;
}

} // namespace kq
