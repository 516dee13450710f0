// The text of one stored row, as a damaged or foreign store could hold it: it decodes into a
// configuration or fails with a DecodingError, and a decoded configuration codes back losslessly
// (coding it, decoding that and coding again gives the same text).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "model/Uuid.h"
#include "model/document/Configuration.h"
#include "store/ConfigurationLibrary.h"

using namespace kq;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietDiagnostics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view coding(reinterpret_cast<const char*>(data), size);
    static const Uuid id = *Uuid::parse("0F0E0D0C-0B0A-4908-8706-050403020100");
    std::shared_ptr<Configuration> configuration;
    try {
        configuration = ConfigurationLibrary::decode(coding, id);
    } catch (const DecodingError&) {
        return 0;
    }
    fuzz::check(configuration && configuration->id() == id, "a decoded row keeps the row's id");

    // Everything read was valid UTF-8, so coding it cannot fail.
    const std::string first = ConfigurationLibrary::encode(*configuration);
    std::string second;
    try {
        second = ConfigurationLibrary::encode(*ConfigurationLibrary::decode(first, id));
    } catch (const DecodingError& error) {
        fuzz::broken(std::string("a stored coding decodes again: ") + error.what());
    }
    fuzz::check(first == second, "the lossless coding is stable over a round trip");
    return 0;
}
