// What each committed sample leaves the user able to type. For every sample file of every region:
// the printable ASCII characters the region's keyboard types (tests/data/samples/keyboards.json),
// and those it types once the sample's remaps on the base layer of the default condition send
// their targets in place of the keys. The characters that go missing must be exactly the ones the
// README lists for that sample and region.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "export/EventTexts.h"
#include "model/actions/ToDetail.h"
#include "model/actions/WithModifier.h"
#include "model/document/Configuration.h"
#include "model/document/FromDetail.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Keymap.h"
#include "model/document/Rows.h"
#include "store/ConfigurationFileCoding.h"
#include "store/SampleLayouts.h"
#include "store/StoredConfiguration.h"

using namespace kq;
using nlohmann::json;

namespace {

const std::string kRepository = std::string(KEYQUILT_TEST_DATA) + "/../..";

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

using Characters = std::set<char>;

std::string shown(const Characters& characters) {
    std::string out;
    for (char c : characters) {
        if (!out.empty()) out += ' ';
        out += c;
    }
    return out;
}

bool printable(char c) { return c >= 0x20 && c <= 0x7e; }

// Key name -> the characters it types unshifted and with shift, for one region.
using Keyboard = std::map<std::string, std::pair<std::string, std::string>>;

const std::map<std::string, Keyboard>& keyboards() {
    static const std::map<std::string, Keyboard> all = [] {
        std::map<std::string, Keyboard> out;
        const json data = json::parse(readWholeFile(std::string(KEYQUILT_TEST_DATA) + "/samples/keyboards.json"));
        for (const char* region : {"JIS", "ANSI", "ISO"})
            for (const auto& [key, typed] : data.at(region).items())
                out[region][key] = {typed.at(0).get<std::string>(), typed.at(1).get<std::string>()};
        return out;
    }();
    return all;
}

void addPrintable(Characters& into, const std::string& typed) {
    if (typed.size() == 1 && printable(typed[0])) into.insert(typed[0]);
}

// The characters a key that sends `info` (with the target's own modifier flags) types, pressed
// alone and with shift. A target that implies shift types its shifted character either way; one
// with any other modifier, or an event that is no key, types nothing printable.
Characters typedBy(const Keyboard& keyboard, const KeycodeInfo& info, const WithModifier& flags) {
    Characters out;
    const ImpliedModifiers& implied = info.impliedModifiers;
    const bool otherModifier = implied.command || implied.option || implied.control || implied.fn ||
                               (flags.isWithModifier() && (flags.isWithCommand() || flags.isWithOption() ||
                                                           flags.isWithControl() || flags.isWithFunction()));
    if (info.eventType != KarabinerEventType::key_code || info.isMacroPlaceholder || otherModifier) return out;
    const auto key = keyboard.find(std::string(info.value));
    if (key == keyboard.end()) return out;
    const bool shifted = implied.shift || (flags.isWithModifier() && flags.isWithShift());
    if (!shifted) addPrintable(out, key->second.first);
    addPrintable(out, key->second.second);
    return out;
}

struct Reach {
    Characters before;
    Characters after;
};

Reach reachOf(const Configuration& configuration, KeycodeRegion region, const std::string& regionName) {
    const Keyboard& keyboard = keyboards().at(regionName);
    Reach reach;
    for (const auto& key : configuration.keymap()->main()->mainRows()->orderedRowsWithoutSpacers()) {
        const KarabinerEvent own = key->fromDetail()->output().karabinerKey(region);
        Characters typed;
        if (own.type == KarabinerEventType::key_code)
            if (auto found = keyboard.find(std::string(own.value)); found != keyboard.end()) {
                addPrintable(typed, found->second.first);
                addPrintable(typed, found->second.second);
            }
        reach.before.insert(typed.begin(), typed.end());

        const auto target = key->toDetail(SpecificCondition::condition0, Layer::layer0);
        if (target && (target->isCustomized_tap() || target->isCustomized_hold())) {
            // Samples remap with plain one-key targets; anything else would need its own reckoning.
            EXPECT_TRUE(target->isCustomized_tap() && !target->isTapHoldEnabled() && !target->isMultiTapHoldEnabled() &&
                        !target->isUserCustomJSONEnabled() && !target->isMacro_tap())
                << "key " << own.value << " is not a plain remap";
            typed = typedBy(keyboard, getKeycodeInfo_TapHold(*target, region).tap, *target->withModifier_tap());
        }
        reach.after.insert(typed.begin(), typed.end());
    }
    return reach;
}

// The contents of the code spans of one table cell, split at spaces into characters.
Characters codeSpanCharacters(const std::string& cell) {
    Characters out;
    std::size_t at = 0;
    while ((at = cell.find('`', at)) != std::string::npos) {
        std::size_t ticks = cell.find_first_not_of('`', at) - at;
        const std::string fence(ticks, '`');
        std::size_t close = cell.find(fence, at + ticks);
        while (close != std::string::npos && close + ticks < cell.size() && cell[close + ticks] == '`')
            close = cell.find(fence, cell.find_first_not_of('`', close));
        if (close == std::string::npos) break;
        std::string content = cell.substr(at + ticks, close - at - ticks);
        if (content.size() >= 2 && content.front() == ' ' && content.back() == ' ')
            content = content.substr(1, content.size() - 2);
        std::istringstream words(content);
        for (std::string word; words >> word;) {
            EXPECT_EQ(word.size(), 1u) << "README lists \"" << word << "\" as one character";
            out.insert(word[0]);
        }
        at = close + ticks;
    }
    return out;
}

std::vector<std::string> cellsOf(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t start = line.find('|') + 1;
    for (std::size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1) {
        std::string cell = line.substr(start, bar - start);
        cell.erase(0, cell.find_first_not_of(' '));
        cell.erase(cell.find_last_not_of(' ') + 1);
        cells.push_back(cell);
    }
    return cells;
}

// The README's table of what each sample can no longer type: sample display name -> region
// suffix (JIS, US, UK) -> characters.
std::map<std::string, std::map<std::string, Characters>> readmeLosses() {
    std::map<std::string, std::map<std::string, Characters>> out;
    std::istringstream readme(readWholeFile(kRepository + "/README.md"));
    std::vector<std::string> columns;
    for (std::string line; std::getline(readme, line);) {
        if (columns.empty()) {
            if (line.rfind("| sample | JIS | US | UK |", 0) == 0) columns = cellsOf(line);
            continue;
        }
        if (line.rfind('|', 0) != 0) break;
        const auto cells = cellsOf(line);
        if (cells.size() != columns.size() || cells[0].find("---") != std::string::npos) continue;
        for (std::size_t i = 1; i < cells.size(); ++i) out[cells[0]][columns[i]] = codeSpanCharacters(cells[i]);
    }
    EXPECT_FALSE(columns.empty()) << "the README has no table of characters the samples take away";
    return out;
}

struct SampleFile {
    std::string name;
    StoredConfiguration sample;
    KeycodeRegion region;
};

// Every configuration file under resources/samples, with the sample and region its name stands for.
std::vector<SampleFile> sampleFiles() {
    std::map<std::string, SampleFile> byName;
    for (StoredConfiguration sample : allStoredConfigurations())
        for (KeycodeRegion region : kAllKeycodeRegions)
            byName.emplace(resourceName(sample, region), SampleFile{resourceName(sample, region), sample, region});
    std::vector<SampleFile> files;
    for (const auto& entry : std::filesystem::directory_iterator(kRepository + "/resources/samples")) {
        if (entry.path().extension() != ".json") continue;
        const auto found = byName.find(entry.path().stem().string());
        EXPECT_NE(found, byName.end()) << entry.path() << " is no sample's file";
        if (found != byName.end()) files.push_back(found->second);
    }
    return files;
}

std::string keyboardName(KeycodeRegion region) {
    switch (region) {
    case KeycodeRegion::JIS: return "JIS";
    case KeycodeRegion::ANSI: return "ANSI";
    case KeycodeRegion::ISO: return "ISO";
    }
    return "";
}

} // namespace

// Every printable ASCII character a region's keyboard types is a key or a shifted key away there.
TEST(SampleReach, EveryKeyboardTypesAllOfPrintableASCII) {
    for (const char* region : {"JIS", "ANSI", "ISO"}) {
        Characters typed;
        for (const auto& [key, pair] : keyboards().at(region)) {
            addPrintable(typed, pair.first);
            addPrintable(typed, pair.second);
        }
        EXPECT_EQ(typed.size(), 95u) << region;
    }
}

TEST(SampleReach, SamplesTakeAwayOnlyWhatTheReadmeSays) {
    const auto losses = readmeLosses();
    const auto files = sampleFiles();
    EXPECT_EQ(files.size(), 13u * 3u);
    std::set<std::string> listed;
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const auto read =
            readConfigurationFileBytes(readWholeFile(kRepository + "/resources/samples/" + file.name + ".json"));
        ASSERT_TRUE(read) << read.error;
        ASSERT_EQ(read.configuration->keymap()->keycodeRegion(), file.region);

        const Reach reach = reachOf(*read.configuration, file.region, keyboardName(file.region));
        EXPECT_EQ(reach.before.size(), 95u) << "the region's keyboard, before the import";
        Characters missing;
        for (char c : reach.before)
            if (!reach.after.contains(c)) missing.insert(c);

        Characters allowed;
        const std::string name(displayName(file.sample));
        if (auto row = losses.find(name); row != losses.end()) {
            listed.insert(name);
            allowed = row->second.at(std::string(sampleRegionSuffix(file.region)));
        }
        EXPECT_EQ(shown(missing), shown(allowed)) << "characters the sample can no longer type";
    }
    for (const auto& [name, regions] : losses) EXPECT_TRUE(listed.contains(name)) << name << " has no sample file";
}
