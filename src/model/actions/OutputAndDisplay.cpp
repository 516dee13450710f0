/*
 * Copies, compares and codes an output record through its StoredMembers list, so a member added
 * there reaches all of these at once, while writeItem names its setters one by one.
 */
#include "model/actions/OutputAndDisplay.h"

#include "keycodes/SpokenNames.h"
#include "model/actions/CustomizeKey.h"

namespace kq {

void OutputAndDisplay::copy(const OutputAndDisplay& from) { copyStored(*this, from); }

bool OutputAndDisplay::isAtDefaults() const { return storedAtDefaults(*this); }

std::string OutputAndDisplay::spokenName() const {
    // The raw key code is passed on only for a customized output; otherwise the name rests on the
    // label and symbol flag.
    return spokenKeyName(display(), isSFSymbol(),
                         output().isNotCustomized() ? std::string_view() : output().rawValue());
}

Json OutputAndDisplay::toJson(JsonForm form) const {
    Json out = Json::object();
    writeStored(out, *this, form);
    return out;
}

std::shared_ptr<OutputAndDisplay> OutputAndDisplay::fromJson(const Json& value, const CodingPath& path) {
    json_read::object(value, path, "OutputAndDisplay");
    auto record = std::make_shared<OutputAndDisplay>();
    readStored(*record, value, path);
    return record;
}

void writeItem(OutputAndDisplay& record, const CustomizeKey_to& item) {
    // A palette item has no StoredMembers list in common with the record, so a new record member
    // needs its own line here.
    record.setOutput(item.output);
    record.setDisplay(item.display);
    record.setIsSFSymbol(item.isUsingSFSymbol);
    record.setLayerKey(item.layerKey());
}

} // namespace kq
