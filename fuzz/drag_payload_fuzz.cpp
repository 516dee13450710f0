// The text of a drag payload from outside: each decoder of the drop side either gives new objects
// or fails with a DecodingError, and a decoded payload is coded the same way after a round trip.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "model/Uuid.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/DragClass.h"
#include "model/actions/Macro.h"

using namespace kq;

namespace {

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
