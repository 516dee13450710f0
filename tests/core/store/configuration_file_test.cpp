#include <gtest/gtest.h>

#include "LibraryFixtures.h"
#include "StoreTestSupport.h"
#include "store/ConfigurationFile.h"

using namespace kq;
using kq::test::TempDir;
using kq::test::writeBytes;

TEST(ConfigurationFile, ReadsAConfigurationFileAsANewConfiguration) {
    TempDir dir;
    auto original = kq::test::smallConfiguration("From a file");
    original->selections()->setTab(SelectedTab::deviceEdit);
    writeBytes(dir / "shared.json", original->toJson().dump());

    const auto result = loadConfigurationFile(dir / "shared.json");
    ASSERT_TRUE(result) << result.error;
    EXPECT_TRUE(result.error.empty());
    EXPECT_EQ(result.configuration->name(), "From a file");
    EXPECT_EQ(result.configuration->selections()->tab(), SelectedTab::deviceEdit);
    EXPECT_NE(result.configuration->id(), original->id());
}

TEST(ConfigurationFile, RefusesWhatIsNoConfigurationWithAReason) {
    TempDir dir;
    writeBytes(dir / "text.json", "not json at all");
    writeBytes(dir / "empty.json", "");
    writeBytes(dir / "array.json", "[1, 2]");
    writeBytes(dir / "partial.json", R"({"name": "only a name"})");
    writeBytes(dir / "archive.zip", "PK\x03\x04");
    std::filesystem::create_directory(dir / "folder.json");

    for (const char* name : {"text.json", "empty.json", "array.json", "partial.json", "archive.zip",
                             "folder.json", "missing.json"}) {
        const auto result = loadConfigurationFile(dir / name);
        EXPECT_FALSE(result) << name;
        EXPECT_FALSE(result.error.empty()) << name;
    }
    EXPECT_NE(loadConfigurationFile(dir / "partial.json").error.find("conditionDetailCollection"), std::string::npos);
}
