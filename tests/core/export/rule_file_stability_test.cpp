// The rule file depends on nothing but what the configuration stores: every configuration file that
// comes with Keyquilt or its tests, read twice, gives the same configuration and exports the same
// bytes, and so does a stored row opened in two sessions of the store.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "../CapturedDiagnostics.h"
#include "../store/StoreTestSupport.h"
#include "export/ExportError.h"
#include "export/RuleDocument.h"
#include "model/document/Configuration.h"
#include "store/ConfigurationFileCoding.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationStore.h"

using namespace kq;

namespace {

constexpr std::chrono::system_clock::time_point kStableExportTime{std::chrono::seconds(1714568709)};

// The rule file, or the message of the failure that stops it.
std::string ruleFileOrFailure(Configuration& configuration) {
    try {
        return keymapAndCombo_allApp(configuration, kStableExportTime);
    } catch (const ExportError& error) {
        return "failed: " + error.message();
    }
}

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The configuration files under the folders: every JSON file whose top level holds a keymap.
std::vector<std::filesystem::path> configurationFilesUnder(const std::vector<std::filesystem::path>& folders) {
    std::vector<std::filesystem::path> files;
    for (const auto& folder : folders)
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
            const auto json = nlohmann::json::parse(fileBytes(entry.path()), nullptr, false);
            if (json.is_object() && json.contains("keymap")) files.push_back(entry.path());
        }
    std::ranges::sort(files);
    return files;
}

} // namespace

TEST(RuleFileStability, EveryConfigurationFileReadTwiceExportsTheSameBytes) {
    const CapturedDiagnostics quiet;
    const std::filesystem::path data(KEYQUILT_TEST_DATA);
    const auto files = configurationFilesUnder({data, data / ".." / ".." / "resources"});
    // The samples and the test configurations are among them, so a moved folder is not passed over.
    auto has = [&](const char* name) {
        return std::ranges::any_of(files, [&](const auto& path) { return path.filename() == name; });
    };
    ASSERT_TRUE(has("document_configuration.json") && has("golden_configuration.json") && has("Colemak_JIS.json") &&
                has("combos_without_ids.json"));
    for (const auto& path : files) {
        SCOPED_TRACE(path.string());
        const std::string bytes = fileBytes(path);
        const auto first = readConfigurationFileBytes(bytes);
        const auto second = readConfigurationFileBytes(bytes);
        ASSERT_TRUE(first && second) << first.error;
        EXPECT_EQ(ruleFileOrFailure(*first.configuration), ruleFileOrFailure(*second.configuration));
        // And the same configuration: a combo the file gives no id gets the same one each time.
        EXPECT_EQ(ConfigurationLibrary::encode(*first.configuration),
                  ConfigurationLibrary::encode(*second.configuration));
    }
}

TEST(RuleFileStability, AStoredRowExportsTheSameBytesInTwoStoreSessions) {
    const CapturedDiagnostics quiet;
    kq::test::TempDir dir;
    const auto read = readConfigurationFileBytes(fileBytes(KEYQUILT_TEST_DATA "/export/document_configuration.json"));
    ASSERT_TRUE(read) << read.error;
    const std::string fromFile = ruleFileOrFailure(*read.configuration);
    ASSERT_FALSE(fromFile.starts_with("failed")) << fromFile;
    const Uuid id = read.configuration->id();
    {
        ConfigurationStore store(dir / "configurations.sqlite");
        ConfigurationLibrary library(store);
        library.insert(read.configuration);
    }
    std::vector<std::string> sessions;
    for (int session = 0; session < 2; ++session) {
        ConfigurationStore store(dir / "configurations.sqlite");
        ConfigurationLibrary library(store);
        library.reload();
        const auto loaded = library.load(id);
        ASSERT_TRUE(loaded.configuration) << loaded.error;
        sessions.push_back(ruleFileOrFailure(*loaded.configuration));
    }
    EXPECT_EQ(sessions[0], fromFile);
    EXPECT_EQ(sessions[1], fromFile);
}
