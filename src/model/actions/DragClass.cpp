#include "model/actions/DragClass.h"

#include <new>

#include "coding/JsonReader.h"
#include "model/Limits.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/Macro.h"
#include "model/actions/ToDetail.h"
#include "model/document/FromDetail.h"

namespace kq {

Json DragClass::toJson() const {
    Json out = Json::object();
    if (customizeKey) out["customizeKey"] = customizeKey->toJson();
    if (customizeKey_from) out["customizeKey_from"] = customizeKey_from->toJson();
    if (macro) out["macro"] = macro->toJson();
    if (toDetail) out["toDetail"] = toDetail->toJson(JsonForm::lossless);
    if (fromDetail) out["fromDetail"] = fromDetail->toJson();
    return out;
}

DragClass DragClass::fromJson(const Json& value, const CodingPath& path) {
    using json_read::optionalMember;
    json_read::object(value, path, "DragClass");
    DragClass drag;
    if (const Json* item = optionalMember(value, "customizeKey"))
        drag.customizeKey = CustomizeKey_to::fromJson(*item, path / "customizeKey");
    if (const Json* item = optionalMember(value, "customizeKey_from"))
        drag.customizeKey_from = CustomizeKey_from::fromJson(*item, path / "customizeKey_from");
    if (const Json* item = optionalMember(value, "macro")) drag.macro = Macro::fromJson(*item, path / "macro");
    if (const Json* item = optionalMember(value, "toDetail"))
        drag.toDetail = ToDetail::fromJson(*item, path / "toDetail");
    if (const Json* item = optionalMember(value, "fromDetail"))
        drag.fromDetail = FromDetail::fromJson(*item, path / "fromDetail");
    return drag;
}

std::string DragClass::toText() const { return toJson().dump(); }

DragClass DragClass::fromText(std::string_view text) { return fromJson(parsePayloadText(text)); }

namespace {

// No payload nests more than a few levels; as deep as a configuration file may.
constexpr std::size_t kMaxPayloadDepth = 100;

// The same reader as files and stored rows, with the same limit on nesting. A shown text (a
// legend or a name) longer than a configuration may hold is shortened, as a text field shortens
// one dropped on it, so a drop never puts more into a configuration than it may hold.
class PayloadReader final : public JsonReader {
public:
    enum Node : int { value = kAny + 1, shownText };

    PayloadReader() : JsonReader(kMaxPayloadDepth) {}

protected:
    int memberNode(int /*node*/, std::string_view key) override {
        return key == "display" || key == "name" ? shownText : value;
    }
    int elementNode(int /*node*/) override { return value; }
    bool readString(int node, std::string& text) override {
        if (node == shownText) shortenShownText(text);
        return true;
    }
};

} // namespace

Json parsePayloadText(std::string_view text) {
    if (text.size() > kMaxPayloadBytes)
        throwDecoding(DecodingError::Kind::dataCorrupted, {}, "The payload is too large.");
    PayloadReader reader;
    Json value;
    if (reader.read(text, value, PayloadReader::value)) return value;
    if (reader.failure() == JsonReader::Failure::tooDeep)
        throwDecoding(DecodingError::Kind::dataCorrupted, {}, "The payload is nested too deeply.");
    if (reader.failure() == JsonReader::Failure::outOfMemory) throw std::bad_alloc();
    throwDecoding(DecodingError::Kind::dataCorrupted, {}, "The given data was not valid JSON.");
}

} // namespace kq
