// keyquilt_export_cli (CONFIGURATION.json | --largest [--scale N]) [--at UNIX_SECONDS]
//
// Writes the Karabiner-Elements rule file of a configuration file to standard output, or the
// export error to standard error with exit status 1. --largest exports the benchmarks' largest
// configuration, read back from its file coding as if it came from a file; --scale multiplies its
// keys, so that whole processes at 1x and 8x show how the export grows. The title's time is
// now, or the given time (formatted in the zone of TZ), so that golden files can be compared byte
// for byte.

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "../LargestConfiguration.h"
#include "export/ExportError.h"
#include "export/RuleDocument.h"
#include "model/Diagnostics.h"
#include "model/document/Configuration.h"
#include "store/ConfigurationFileCoding.h"

int main(int argc, char** argv) {
    std::string path;
    bool largest = false;
    bool usage = false;
    std::optional<long long> at;
    int scale = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--at" && i + 1 < argc) {
            at = std::atoll(argv[++i]);
        } else if (arg == "--scale" && i + 1 < argc) {
            scale = std::atoi(argv[++i]);
            usage = usage || scale < 1 || scale > 16;
        } else if (arg == "--largest" && !largest && path.empty()) {
            largest = true;
        } else if (path.empty() && !largest && arg.rfind("--", 0) != 0) {
            path = arg;
        } else {
            usage = true;
            break;
        }
    }
    if (usage || (path.empty() && !largest) || (scale != 1 && !largest)) {
        std::cerr << "usage: keyquilt_export_cli (CONFIGURATION.json | --largest [--scale N]) [--at UNIX_SECONDS]\n";
        return 2;
    }
    // Standard output carries the document alone.
    kq::setDiagnosticStream(nullptr);
    try {
        std::shared_ptr<kq::Configuration> configuration;
        if (largest) {
            configuration = kq::Configuration::fromJson(kq::bench::largestConfiguration(scale)->toJson());
        } else {
            // The application's reader, with its limits of size, nesting and keys.
            kq::ConfigurationFileResult read = kq::loadConfigurationFile(path);
            if (!read) {
                std::cerr << "cannot read the configuration: " << read.error << "\n";
                return 2;
            }
            configuration = std::move(read.configuration);
        }
        const auto now =
            at ? std::chrono::system_clock::time_point(std::chrono::seconds(*at)) : std::chrono::system_clock::now();
        std::cout << kq::keymapAndCombo_allApp(*configuration, now);
        return std::cout.flush() ? 0 : 2;
    } catch (const kq::ExportError& error) {
        std::cerr << error.message() << "\n";
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "cannot read the configuration: " << error.what() << "\n";
        return 2;
    }
}
