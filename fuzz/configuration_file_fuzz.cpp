// Bytes of a file the user opens: JSON or a ZIP archive, read as a configuration and, when that
// succeeds, exported as a Karabiner-Elements rule file and written back as a configuration file.
// Reading refuses with a message and never throws; the rule document, when there is one, is JSON;
// a configuration that was read can be written and read again.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "FuzzCheck.h"
#include "export/ExportError.h"
#include "export/RuleDocument.h"
#include "model/document/Configuration.h"
#include "store/ConfigurationFileCoding.h"

using namespace kq;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietDiagnostics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ConfigurationFileResult read = readConfigurationFileBytes(bytes);
    fuzz::check(read.configuration != nullptr || !read.error.empty(), "a refused file comes with a message");
    if (!read) return 0;
    Configuration& configuration = *read.configuration;

    try {
        const std::string document = keymapAndCombo_allApp(
            configuration, std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)));
        fuzz::check(nlohmann::json::accept(document), "the rule document is JSON");
    } catch (const ExportError&) {
        // A configuration that cannot be exported says why; that is an answer, not a fault.
    }

    const EncodedConfigurationFile written = encodeConfigurationFile(configuration);
    if (written) {
        const ConfigurationFileResult again = decodeConfigurationFile(written.bytes);
        if (!again) fuzz::broken("a written configuration file reads back: " + again.error);
    } else {
        // Every text read was valid UTF-8; only a number JSON cannot carry may stop the writer.
        fuzz::check(written.error.find("UTF-8") == std::string::npos, "text that was read can be written");
    }
    return 0;
}
