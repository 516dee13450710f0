// The text of a drag payload from outside: each decoder of the drop side either gives new objects
// or fails with a DecodingError, and a decoded payload is coded the same way after a round trip.
// The reader every outside text goes through reads it as nlohmann's parser does: the same values,
// or a refusal of what nlohmann refuses, with its reason and place.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "coding/JsonReader.h"
#include "model/Uuid.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/DragClass.h"
#include "model/actions/Macro.h"

using namespace kq;

namespace {

void readAsNlohmannReads(std::string_view text) {
    JsonReader reader(100);
    Json read;
    const bool accepted = reader.read(text, read);
    if (reader.failure() == JsonReader::Failure::tooDeep || reader.failure() == JsonReader::Failure::outOfMemory)
        return; // limits of the reader, not of the syntax
    try {
        const Json parsed = Json::parse(text);
        fuzz::check(accepted, "the reader reads what nlohmann reads");
        fuzz::check(read.dump() == parsed.dump(), "the reader reads the values nlohmann reads");
    } catch (const Json::parse_error& error) {
        fuzz::check(!accepted && reader.reason() == JsonReader::parseReason(error.what()),
                    "the reader refuses what nlohmann refuses, for its reason");
        fuzz::check(error.byte == 0 || reader.offset() == error.byte - 1, "the reader tells nlohmann's place");
    } catch (const Json::out_of_range& error) {
        fuzz::check(!accepted && reader.reason() == JsonReader::parseReason(error.what()),
                    "the reader refuses a number nlohmann cannot hold");
    }
}

template <class Decode>
void decodeOrRefuse(Decode decode) {
    try {
        decode();
    } catch (const DecodingError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietDiagnostics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    readAsNlohmannReads(text);
    Json value;
    try {
        value = parsePayloadText(text);
    } catch (const DecodingError&) {
        return 0;
    }

    // The single-item forms a drop also accepts.
    decodeOrRefuse([&] { CustomizeKey_to::fromJson(value); });
    decodeOrRefuse([&] { CustomizeKey_from::fromJson(value); });
    decodeOrRefuse([&] { Macro::fromJson(value); });
    decodeOrRefuse([&] { json_read::uuid(value, {}); });

    DragClass drag;
    try {
        drag = DragClass::fromJson(value);
    } catch (const DecodingError&) {
        return 0;
    }
    // Everything read was valid UTF-8, so coding it cannot fail.
    const std::string first = drag.toText();
    std::string second;
    try {
        second = DragClass::fromText(first).toText();
    } catch (const DecodingError& error) {
        fuzz::broken(std::string("a written payload reads back: ") + error.what());
    }
    fuzz::check(first == second, "a payload codes the same after a round trip");
    return 0;
}
