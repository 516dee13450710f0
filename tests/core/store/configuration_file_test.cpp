/*
 * Drives configuration files through encoding, decoding and loading from disk, as plain JSON and
 * as JSON inside a ZIP archive. Round trips start from a checked-in sample and from configurations
 * built in memory, and compare codings in the file form, which holds no configuration id. Refusals
 * are judged by the returned error text as well as by the failed result, so rewording a message
 * can break a test here. Tests that touch the disk write into a TempDir of their own and share no
 * state. The last test covers loading the ZIP library itself, which the archive cases depend on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "LibraryFixtures.h"
#include "StoreTestSupport.h"
#include "ZipFixtures.h"
#include "model/actions/Combo.h"
#include "model/actions/ToDetail.h"
#include "model/actions/ToDetail_macro.h"
#include "model/document/KeymapTemplates.h"
#include "store/ConfigurationFileCoding.h"
#include "store/ZipLibrary.h"

using namespace kq;
using kq::test::makeZip;
using kq::test::TempDir;
using kq::test::writeBytes;
using kq::test::ZipEntry;

namespace {

// Opened in binary mode so that the bytes come through untranslated. A missing sample gives an
// empty string here, which shows up later as a failed decode rather than as an error at this
// point.
std::string goldenBytes() {
    std::ifstream in(std::string(KEYQUILT_TEST_DATA) + "/configuration/golden_configuration.json", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Text of a small valid configuration, told apart by its name, which lets the archive cases see
// which entry was read.
std::string fileText(const std::string& name) { return kq::test::smallConfiguration(name)->toJson().dump(); }

// Two configurations with different ids can compare equal through this form, which is what a round
// trip needs, since loading hands out a new id.
std::string coding(const Configuration& configuration) { return configuration.toJson(JsonForm::file).dump(); }

} // namespace

// The name and the selected tab come from the file, but the id does not: loading the same file
// twice must not give two configurations that claim one identity.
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

// What is saved reads back as a new configuration with the same coding.
TEST(ConfigurationFile, SaveThenLoadKeepsTheCoding) {
    TempDir dir;
    // The golden sample covers a file that already exists on disk; the template made next covers a
    // configuration that has never been through a file.
    const auto golden = decodeConfigurationFile(goldenBytes());
    ASSERT_TRUE(golden) << golden.error;
    auto made =
        makeTemplateConfiguration(KeyboardProduct::builtin_keyboard, KeycodeRegion::JIS, KeyboardSize::fullSize, true);
    // Multi-byte characters, quotes that JSON must escape and a slash, in one name. The unit size
    // set below, 1.125, is 9/8 and so exact in binary: a difference after the round trip would
    // come from the coding, not from rounding.
    made->setName("日本語 \"quoted\" / name");
    made->keymap()->main()->mainRows()->orderedKeys(RowIndex::row1).front()->setUnitSize(1.125);

    for (const auto& original : {golden.configuration, made}) {
        const EncodedConfigurationFile encoded = encodeConfigurationFile(*original);
        ASSERT_TRUE(encoded) << encoded.error;
        writeBytes(dir / "saved.json", encoded.bytes);
        const auto loaded = loadConfigurationFile(dir / "saved.json");
        ASSERT_TRUE(loaded) << loaded.error;
        EXPECT_EQ(coding(*loaded.configuration), coding(*original));
        // Encoding what was loaded must give the same bytes again, so repeated saving and loading
        // cannot make a file drift.
        EXPECT_EQ(encodeConfigurationFile(*loaded.configuration).bytes, encoded.bytes);
        EXPECT_NE(loaded.configuration->id(), original->id());
    }
}

// Keyquilt never writes a file it cannot read back.
TEST(ConfigurationFile, SavingRefusesWhatAFileCannotHold) {
    // One configuration is broken in one way at a time. Each fault is put right before the next is
    // set, so that the error looked at belongs to the new fault and not to an earlier one.
    auto configuration = kq::test::smallConfiguration("numbers");
    configuration->setDisplayKeySize(std::numeric_limits<double>::quiet_NaN());
    auto refused = encodeConfigurationFile(*configuration);
    EXPECT_FALSE(refused);
    EXPECT_TRUE(refused.bytes.empty());
    // The error carries the path of the offending value, here a top-level field; the infinity set
    // below checks a path through nested objects and an array index.
    EXPECT_NE(refused.error.find("(at displayKeySize)"), std::string::npos) << refused.error;

    configuration->setDisplayKeySize(65);
    configuration->keymap()
        ->main()
        ->mainRows()
        ->orderedKeys(RowIndex::row3)
        .front()
        ->setUnitSize(std::numeric_limits<double>::infinity());
    refused = encodeConfigurationFile(*configuration);
    EXPECT_NE(refused.error.find("keymap.main.mainRows.row3[0].unitSize"), std::string::npos) << refused.error;

    configuration->keymap()->main()->mainRows()->orderedKeys(RowIndex::row3).front()->setUnitSize(1.0);
    // The byte 0xFF occurs nowhere in valid UTF-8, so this name cannot be written as JSON text.
    configuration->setName("broken \xff text");
    refused = encodeConfigurationFile(*configuration);
    EXPECT_NE(refused.error.find("UTF-8"), std::string::npos) << refused.error;

    // With the last fault gone the same configuration encodes, which shows the refusals came from
    // the values set above and left nothing behind.
    configuration->setName("fine");
    EXPECT_TRUE(encodeConfigurationFile(*configuration));

    // More combos or macro steps than a file may hold (a row stored before the editor kept to
    // their caps opens with them): refused, saying how many and what to do.
    auto list = configuration->comboCollection()->comboArray(SpecificCondition::condition0, Layer::layer0);
    ComboArray::Combos combos;
    // The bound is inclusive on purpose: counting from 0 through 10000 makes 10001 combos, one
    // over the cap.
    for (std::size_t i = 0; i <= maxConfigurationCombos; ++i)
        combos.push_back(std::make_shared<Combo>(std::make_shared<ToDetail>()));
    list->setArray(combos);
    EXPECT_EQ(encodeConfigurationFile(*configuration).error,
              "The configuration holds 10001 combos, more than a file may hold (at most 10000): delete some first.");
    // Back to exactly 10000 combos, so that the macro steps set next are the only thing over a
    // cap.
    combos.pop_back();
    list->setArray(combos);
    // Filled with null first and then one by one, because a fill value made with make_shared would
    // put the same step object in all 10001 places.
    ToDetail_macroCollection::Steps steps(maxConfigurationMacroSteps + 1, nullptr);
    for (auto& step : steps) step = std::make_shared<ToDetail_macro>(ToKeycode::LetterKeys::a);
    configuration->macroCollection()->setCollection({kq::test::macroNamed("Long", steps)});
    EXPECT_EQ(
        encodeConfigurationFile(*configuration).error,
        "The configuration holds 10001 macro steps, more than a file may hold (at most 10000): delete some first.");
    steps.pop_back();
    configuration->macroCollection()->setCollection({kq::test::macroNamed("Long", steps)});
    // Exactly 10000 combos and 10000 steps are accepted, and the bytes decode too: the caps are
    // inclusive on both the writing and the reading side.
    const EncodedConfigurationFile atTheCaps = encodeConfigurationFile(*configuration);
    ASSERT_TRUE(atTheCaps) << atTheCaps.error;
    EXPECT_TRUE(decodeConfigurationFile(atTheCaps.bytes));
}

// Nesting of 100000 arrays would be likely to exhaust the stack of a search that called itself
// once per level.
TEST(ConfigurationFile, NonFiniteNumbersAreFoundAtAnyDepth) {
    Json deep = Json::array();
    Json* inner = &deep;
    for (int i = 0; i < 100000; ++i) {
        inner->push_back(Json::array());
        // Moves into the array just added. The pointer stays valid because the array that holds it
        // gets no further element.
        inner = &inner->back();
    }
    EXPECT_EQ(findNonFiniteNumber(deep), std::nullopt);
    // The finite 1.0 takes index 0 and the infinity index 1 of the innermost array, hence the
    // path's ending in [1].
    inner->push_back(1.0);
    inner->push_back(-std::numeric_limits<double>::infinity());
    const auto path = findNonFiniteNumber(deep);
    ASSERT_TRUE(path);
    // Only the ending is compared: the whole path is 100000 times "[0]" and then "[1]", some
    // 300000 characters.
    EXPECT_TRUE(path->ends_with("[0][0][1]"));

    Json object = {{"a", {1, 2, {{"b", std::nan("")}}}}};
    // Object keys are joined with dots and array positions put in brackets: the third element of
    // "a" holds "b". A bare number that is itself at fault gives an empty path, which is different
    // from nullopt, the answer when nothing is found.
    EXPECT_EQ(findNonFiniteNumber(object), "a[2].b");
    EXPECT_EQ(findNonFiniteNumber(Json(std::nan(""))), "");
}

TEST(ConfigurationFile, RefusesWhatIsNoConfigurationWithAReason) {
    TempDir dir;
    writeBytes(dir / "text.json", "not json at all");
    writeBytes(dir / "empty.json", "");
    writeBytes(dir / "array.json", "[1, 2]");
    writeBytes(dir / "partial.json", R"({"name": "only a name"})");
    // These four bytes are the signature that starts a ZIP entry, with no archive behind them.
    writeBytes(dir / "archive.zip", "PK\x03\x04");
    std::filesystem::create_directory(dir / "folder.json");

    // The list also names missing.json, which is never created, so a path that does not exist is
    // covered beside the directory and the bad contents.
    for (const char* name :
         {"text.json", "empty.json", "array.json", "partial.json", "archive.zip", "folder.json", "missing.json"}) {
        const auto result = loadConfigurationFile(dir / name);
        EXPECT_FALSE(result) << name;
        EXPECT_FALSE(result.error.empty()) << name;
    }
    EXPECT_NE(loadConfigurationFile(dir / "partial.json").error.find("conditionDetailCollection"), std::string::npos);
    // A file of nothing (or of blank space alone) is said to be empty, not to end too soon.
    EXPECT_EQ(loadConfigurationFile(dir / "empty.json").error, "The file is empty.");
    EXPECT_EQ(decodeConfigurationFile(" \r\n\t").error, "The file is empty.");

    // A number beyond the range of double is refused, never read as infinity.
    std::string text = fileText("huge");
    // 1e999 is valid JSON grammar but far above the largest double, about 1.8e308. The fixture's
    // text has to contain "65.0": if it did not, replace would throw std::out_of_range.
    text.replace(text.find("65.0"), 4, "1e999");
    EXPECT_FALSE(decodeConfigurationFile(text));
}

// Files over the limit are refused before they are read (a sparse file: nothing is written).
TEST(ConfigurationFile, RefusesOversizedFilesUnread) {
    TempDir dir;
    for (const char* name : {"big.json", "big.zip"}) {
        { std::ofstream create(dir / name); }
        // One byte over the limit, under both a JSON and a ZIP name, so the size check cannot
        // depend on the kind of file.
        std::filesystem::resize_file(dir / name, maxConfigurationFileSize + 1);
        const auto result = loadConfigurationFile(dir / name);
        EXPECT_FALSE(result);
        EXPECT_NE(result.error.find("too large"), std::string::npos) << result.error;
    }
    // At exactly the limit the file is no longer turned away for its size. Its zero bytes are
    // still no configuration, so the next line checks the reason and not success.
    std::filesystem::resize_file(dir / "big.json", maxConfigurationFileSize);
    EXPECT_EQ(loadConfigurationFile(dir / "big.json").error.find("too large"), std::string::npos);
}

// ZIP archives: the first top-level regular ".json" entry in archive order is read.
TEST(ConfigurationFile, ZipArchives) {
    TempDir dir;
    const std::string zipped = fileText("Zipped");
    const std::string valid = makeZip({{"readme.txt", "hello"}, {"Shared.json", zipped}});
    // A ZIP archive keeps its directory at the end, so cutting it in half loses the list of
    // entries while the start still looks like an archive.
    const std::string truncated = valid.substr(0, valid.size() / 2);
    // Entries that claim more than the limit once unpacked, alone or together.
    const std::string bomb = kq::test::claimSize(makeZip({{"huge.json", std::string(1000, ' ')}}), 1000, 0x05000000);
    // 0x02800000 is 40 MiB, so two entries claim 80 MiB together and pass the 64 MiB total. The
    // second is not JSON and counts all the same. The single entry above claims 0x05000000, 80
    // MiB, by itself.
    const std::string crowd = kq::test::claimSize(
        makeZip({{"a.json", std::string(1000, ' ')}, {"b.bin", std::string(1000, 'x')}}), 1000, 0x02800000);

    struct Case {
        const char* name;
        std::string file;
        std::string bytes;
        std::string expected; // the configuration's name, or a piece of the error
        bool succeeds;
    };
    // File names and contents are mismatched in places to show that the content decides. The octal
    // numbers are Unix modes: 0120777 marks a symbolic link, 0100644 a regular file.
    const std::vector<Case> cases{
        {"flat JSON entry", "shared.zip", valid, "Zipped", true},
        {"recognised by content, any name", "shared.ZIP", valid, "Zipped", true},
        {"recognised by content, JSON name", "shared.json", valid, "Zipped", true},
        {"JSON only inside a folder", "folder.zip",
         makeZip({{"configs/", "", true}, {"configs/shared.json", fileText("Inside")}}),
         "No JSON file found in ZIP: only the archive's top level is read, and \"configs/shared.json\" lies in a "
         "folder",
         false},
        // JSON entries whose paths would lead elsewhere are skipped, and the message says so.
        {"JSON entry leading out", "out.zip", makeZip({{"../escape.json", fileText("Out")}}),
         "No JSON file found in ZIP: \"../escape.json\" was skipped as unsafe (its path leads out of the archive)",
         false},
        {"JSON entries deeper out, absolute, with backslashes", "unsafe.zip",
         makeZip({{"a/../../escape.json", fileText("Out")},
                  {"/etc/shared.json", fileText("Absolute")},
                  {"..\\escape.json", fileText("Backslash")}}),
         "\"a/../../escape.json\" was skipped as unsafe (its path leads out of the archive), and 2 more JSON files "
         "like it",
         false},
        {"absolute JSON entry", "absolute.zip", makeZip({{"/shared.json", fileText("Absolute")}}),
         "\"/shared.json\" was skipped as unsafe (its path is absolute)", false},
        {"a link named JSON", "link.zip", makeZip({{"link.json", "shared.json", false, 0120777}}),
         "\"link.json\" was skipped as unsafe (it is a link or a device, not a file)", false},
        {"empty JSON entry", "hollow.zip", makeZip({{"hollow.json", ""}}),
         "The file \"hollow.json\" in the ZIP archive is empty", false},
        {"first of two JSON entries wins", "two.zip",
         makeZip({{"first.json", fileText("First")}, {"second.json", fileText("Second")}}), "First", true},
        {"first JSON entry is no configuration", "wrong-first.zip",
         makeZip({{"notes.json", "{}"}, {"shared.json", fileText("Second")}}), "not a Keyquilt configuration", false},
        {"resource forks and links are passed over", "mac.zip",
         makeZip({{"__MACOSX/", "", true},
                  {"__MACOSX/._shared.json", "fork"},
                  {"._shared.json", "fork"},
                  {"link.json", "shared.json", false, 0120777},
                  {"shared.json", fileText("Real"), false, 0100644}}),
         "Real", true},
        {"empty archive", "empty.zip", makeZip({}), "No JSON file found in ZIP", false},
        {"not a ZIP but named .zip", "fake.zip", fileText("Fake"), "not a ZIP archive", false},
        {"truncated archive", "cut.zip", truncated, "damaged or incomplete", false},
        {"oversized entry", "bomb.zip", bomb, "\"huge.json\" in the ZIP archive is too large", false},
        {"entries too large together", "crowd.zip", crowd, "more than 64 MiB unpacked", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(dir / c.file, c.bytes);
        const auto result = loadConfigurationFile(dir / c.file);
        if (c.succeeds) {
            ASSERT_TRUE(result) << result.error;
            EXPECT_EQ(result.configuration->name(), c.expected);
        } else {
            EXPECT_FALSE(result);
            // A piece of the message is enough here, so a case can pin down just the part that
            // matters to it.
            EXPECT_NE(result.error.find(c.expected), std::string::npos) << result.error;
        }
        // Removed after each case, so that the count below sees only what loading itself might
        // have left behind.
        std::filesystem::remove(dir / c.file);
    }
    EXPECT_EQ(dir.entries().size(), 0u); // nothing was unpacked beside the archives

    // With only a folder entry there is nothing to report as skipped, so the error is the bare
    // message, compared whole.
    EXPECT_EQ(extractJSONFromZip(makeZip({{"configs/", "", true}})).error, kNoJSONFileInZip);
    const auto entry = extractJSONFromZip(valid);
    EXPECT_EQ(entry.entryName, "Shared.json");
    // Compared inside EXPECT_TRUE so that a mismatch does not print two whole configurations.
    EXPECT_TRUE(entry.json == zipped);
}

// The ZIP library is loaded when an archive is first read. One that cannot be loaded, or lacks a
// function the reader calls, is named and gives no half-loaded library.
TEST(ConfigurationFile, ZipLibraryLoadedWhenNeeded) {
    std::string why;
    EXPECT_EQ(kq::loadZipLibrary("libkeyquilt-no-such-zip.so", &why), nullptr);
    EXPECT_NE(why.find("libkeyquilt-no-such-zip.so"), std::string::npos) << why;
    // Cleared so that the next message can only come from the second call.
    why.clear();
    // The C library has none of libzip's functions.
    EXPECT_EQ(kq::loadZipLibrary("libc.so.6", &why), nullptr);
    // The C library does load, so this failure comes from looking up functions. The message names
    // a single function, so the test depends on zip_error_init being the one reported.
    EXPECT_EQ(why, "it has no function zip_error_init");
    // The real library still loads after the two failures, so a failed attempt does not spoil
    // later ones. This needs libzip on the machine running the tests.
    EXPECT_NE(kq::zipLibrary(), nullptr);
}
