// fuzz_make_seeds TEST_DATA_DIR OUT_DIR
//
// Writes the seed corpora of the fuzz targets, one folder per target under OUT_DIR, from the
// configuration files in the test data: the files themselves, ZIP archives of several shapes,
// their stored (lossless) codings and the drag payloads of their items. Seeds are made rather
// than kept in the repository, so they follow the coding as it changes.

#include <sqlite3.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/actions/CustomizeKey.h"
#include "model/actions/DragClass.h"
#include "model/actions/Macro.h"
#include "model/actions/StoredMacros.h"
#include "model/actions/ToDetail.h"
#include "model/document/Configuration.h"
#include "model/document/FromDetail.h"
#include "model/document/KeyboardKey.h"
#include "model/document/KeymapTemplates.h"
#include "model/document/ToDetailForEachCondition.h"
#include "store/ConfigurationFileCoding.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationStore.h"
#include "StoreLoadLimits.h"

namespace fs = std::filesystem;
using namespace kq;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

struct Entry {
    std::string name;
    std::string bytes;
    bool compressed = true;
};

// An archive in memory holding `entries` in order; a name ending in "/" is a folder.
std::string zipArchive(const std::vector<Entry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
    if (!archive) throw std::runtime_error(zip_error_strerror(&error));
    zip_source_keep(buffer);
    for (const Entry& entry : entries) {
        if (entry.name.ends_with('/')) {
            zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        zip_source_t* data = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) throw std::runtime_error(zip_strerror(archive));
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 entry.compressed ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) != 0) throw std::runtime_error("cannot write an archive");
    zip_stat_t stat;
    zip_source_stat(buffer, &stat);
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    zip_source_open(buffer);
    zip_source_read(buffer, bytes.data(), stat.size);
    zip_source_close(buffer);
    zip_source_free(buffer);
    return bytes;
}

// The drag payloads of the palettes, the macro cells and the given keys of a drawn keyboard.
std::vector<std::string> dragPayloads(const std::vector<std::shared_ptr<KeyboardKey>>& keys) {
    std::vector<std::string> out;
    auto layerKey = std::make_shared<CustomizeKey_to>(ToKeycode::LayerKeys::layer3, "L3", false, Layer::layer3);
    layerKey->helpText = "Momentary layer 3";
    auto sourceKey =
        std::make_shared<CustomizeKey_from>(FromKeycode::LetterKeys::a, "A", false, 2.25, KeyShape::enter_JIS);
    auto macro = storedMacros().find("か");
    out.push_back(DragClass{.customizeKey = layerKey}.toText());
    out.push_back(DragClass{.customizeKey_from = sourceKey}.toText());
    out.push_back(DragClass{.macro = macro}.toText());
    out.push_back(layerKey->toJson().dump());
    out.push_back(sourceKey->toJson().dump());
    if (macro) out.push_back(macro->toJson().dump());
    out.push_back(Json(Uuid::random().text()).dump());
    for (const auto& key : keys) {
        if (!key) continue;
        for (SpecificCondition condition : {SpecificCondition::condition1, SpecificCondition::condition0})
            for (Layer layer : {Layer::layer0, Layer::layer1})
                out.push_back(DragClass{.toDetail = key->toDetailCollection()->condition(condition)->layer(layer),
                                        .fromDetail = key->fromDetail()}
                                  .toText());
    }
    return out;
}

// `coding` (a small configuration's) with each count at the store fuzz target's limit and one past
// it, a name at its length and one past it, and a row that names a row of keys twice, the second
// (kept) time escaped.
std::vector<std::pair<std::string, std::string>> atTheLimits(const std::string& coding) {
    const ReadLimits& limits = fuzz::kStoreLoadLimits;
    const Json base = Json::parse(coding);
    std::vector<std::pair<std::string, std::string>> out;
    auto list = [](const Json& element, std::size_t count) {
        Json elements = Json::array();
        for (std::size_t i = 0; i < count; ++i) elements.push_back(element);
        return elements;
    };
    const Json combo = {{"toDetail", Json::object()}};
    const Json step = {{"id", Uuid::random().text()},
                       {"outputAndDisplay", {{"display", ""}}},
                       {"withModifier", Json::object()},
                       {"error", false},
                       {"indicator", false}};
    const Json key = base["keymap"]["main"]["mainRows"]["row1"][0];
    const std::size_t keys = Configuration::fromJson(base)->keyCount();
    for (const std::size_t over : {0u, 1u}) {
        const std::string suffix = over ? "_over" : "_at";
        Json combos = base;
        combos["comboCollection"]["condition0"]["layer0"]["_collection"] = list(combo, limits.combos + over);
        out.emplace_back("combos" + suffix, combos.dump());
        Json steps = base;
        steps["macroCollection"]["_collection"] = Json::array(
            {{{"id", Uuid::random().text()},
              {"name", "m"},
              {"toDetailCollection",
               {{"_collection", list(step, limits.macroSteps + over)}, {"idsInOrderCollection", Json::array()}}}}});
        out.emplace_back("steps" + suffix, steps.dump());
        Json manyKeys = base;
        Json& row = manyKeys["keymap"]["main"]["mainRows"]["row1"];
        for (std::size_t i = keys; i < limits.keys + over; ++i) row.push_back(key);
        out.emplace_back("keys" + suffix, manyKeys.dump());
        Json named = base;
        named["name"] = std::string(limits.shownTextLength + over, 'n');
        out.emplace_back("name" + suffix, named.dump());
    }
    std::string twice = coding;
    Json other = key;
    other["id"] = Uuid::random().text();
    twice.insert(twice.find("\"row2\":"), "\"\\u0072ow1\":[" + other.dump() + "],");
    out.emplace_back("escaped_duplicate", twice);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: fuzz_make_seeds TEST_DATA_DIR OUT_DIR\n";
        return 2;
    }
    const fs::path data = argv[1];
    const fs::path out = argv[2];
    try {
        for (const char* target : {"configuration_file", "zip_reader", "store_row", "store_load", "store_file",
                                   "drag_payload", "json_reader"})
            fs::create_directories(out / target);

        // A small configuration, so that most seeds are quick to run.
        const auto small = std::make_shared<Configuration>("fuzz", scratchKeymap());
        const std::string smallFile = encodeConfigurationFile(*small).bytes;

        std::vector<std::pair<std::string, std::string>> files{{"small", smallFile}};
        for (const char* name : {"configuration/golden_configuration.json", "export/document_configuration.json"})
            files.emplace_back(fs::path(name).stem().string(), readFile(data / name));

        std::vector<std::shared_ptr<KeyboardKey>> keys;
        for (const auto& [name, bytes] : files) {
            writeFile(out / "configuration_file" / (name + ".json"), bytes);
            writeFile(out / "json_reader" / (name + ".json"), bytes);
            const ConfigurationFileResult read = decodeConfigurationFile(bytes);
            if (!read) throw std::runtime_error(name + ": " + read.error);
            const std::string coding = ConfigurationLibrary::encode(*read.configuration);
            writeFile(out / "store_row" / (name + ".json"), coding);
            writeFile(out / "store_load" / (name + ".json"), coding);
            keys.push_back(read.configuration->selectedKeyboardKeyBinding().get());
        }
        // Short texts where the reader's own tokenizer and nlohmann's lexer may part: white space,
        // escapes, numbers, members passed over or read as plain values, nesting.
        const std::vector<std::string> texts{
            " \t\r\n[1, -0.5e3, true, null]\n",
            "{\"skip\": [{\"a\": \"\\u00e9\\ud83d\\ude00\"}, 1e5], \"value\": {\"b\": [1]}, \"c\": \"x\"}",
            "{\"k\": 1, \"k\": {\"s\": 2}}",
            "\xEF\xBB\xBF{\"bom\": \"\xE2\x82\xAC\"}",
            "[1,\f2]",
            std::string(120, '[') + std::string(120, ']'),
        };
        for (std::size_t i = 0; i < texts.size(); ++i)
            writeFile(out / "json_reader" / ("text" + std::to_string(i) + ".json"), texts[i]);
        writeFile(
            out / "configuration_file" / "golden.zip",
            zipArchive({{"golden_configuration.json", readFile(data / "configuration/golden_configuration.json")}}));

        const std::vector<std::pair<std::string, std::vector<Entry>>> archives{
            {"deflated", {{"small.json", smallFile}}},
            {"stored", {{"small.json", smallFile, false}}},
            {"empty", {}},
            {"no_json", {{"readme.txt", "a configuration follows"}}},
            {"mixed",
             {{"__MACOSX/", ""},
              {"._small.json", "fork"},
              {"folder/", ""},
              {"folder/inner.json", "{}"},
              {"notes.txt", "x"},
              {"small.json", smallFile},
              {"second.json", "{}", false}}},
        };
        for (const auto& [name, entries] : archives)
            writeFile(out / "zip_reader" / (name + ".zip"), zipArchive(entries));

        // Rows at the store target's limits and one past them, so that fuzzing starts where the
        // counts and lengths run out.
        for (const auto& [name, bytes] : atTheLimits(ConfigurationLibrary::encode(*small)))
            writeFile(out / "store_load" / (name + ".json"), bytes);

        // Store files in small pages, as one file (no log beside it): the rows `names` of the small
        // configuration, and the page of their table's root.
        const auto storeOf = [&](std::vector<const char*> names) {
            const fs::path scratch = out / "store_file" / "scratch";
            fs::create_directories(scratch);
            const fs::path store = scratch / "configurations.sqlite";
            sqlite3* db = nullptr;
            sqlite3_open(store.c_str(), &db);
            sqlite3_exec(db, "PRAGMA page_size = 512; CREATE TABLE t (x); DROP TABLE t", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            {
                ConfigurationStore configurations(store);
                for (const char* name : names)
                    configurations.insert(Uuid::random(), name, ConfigurationLibrary::encode(*small));
            }
            int root = 0;
            sqlite3_open(store.c_str(), &db);
            sqlite3_exec(db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE name = 'configurations'", -1, &statement,
                               nullptr);
            if (sqlite3_step(statement) == SQLITE_ROW) root = sqlite3_column_int(statement, 0);
            sqlite3_finalize(statement);
            sqlite3_close(db);
            std::pair<std::string, std::size_t> made{readFile(store), std::size_t(root)};
            fs::remove_all(scratch);
            if (made.second < 2 || made.second * 512 > made.first.size())
                throw std::runtime_error("no table in the store seed");
            return made;
        };
        // One row; refused with its header damaged, it is where the reading of damaged stores starts.
        {
            const std::string whole = storeOf({"fuzz"}).first;
            writeFile(out / "store_file" / "store.sqlite", whole);
            std::string damaged = whole;
            for (std::size_t i = 0; i < 24 && i < damaged.size(); ++i) damaged[i] = '\xA5';
            writeFile(out / "store_file" / "damaged_header.sqlite", damaged);
        }
        // Several rows with the schema page or the table's root damaged: SQLite cannot find the table,
        // and the rows are found page by page.
        {
            const auto made = storeOf({"one", "two", "three", "four"});
            const std::string& whole = made.first;
            const std::size_t root = made.second;
            const auto zeroed = [&whole](std::size_t page) {
                std::string bytes = whole;
                std::fill(bytes.begin() + std::ptrdiff_t((page - 1) * 512), bytes.begin() + std::ptrdiff_t(page * 512),
                          '\0');
                return bytes;
            };
            writeFile(out / "store_file" / "rows.sqlite", whole);
            writeFile(out / "store_file" / "rows_schema_page_zeroed.sqlite", zeroed(1));
            writeFile(out / "store_file" / "rows_table_root_zeroed.sqlite", zeroed(root));

            // The same rows with a write-ahead log over the file (the target takes the log after its
            // marker): two saves committed in it (the second writing parts of a coding too), the last one
            // cut short, and the table's root zeroed
            // in the file so the rows are found page by page with the log over them.
            const fs::path scratch = out / "store_file" / "scratch";
            fs::create_directories(scratch);
            const fs::path store = scratch / "configurations.sqlite";
            writeFile(store, whole);
            std::string file;
            std::string log;
            {
                sqlite3* db = nullptr;
                sqlite3_open(store.c_str(), &db);
                for (const char* sql :
                     {"PRAGMA journal_mode = WAL", "PRAGMA wal_autocheckpoint = 0", "PRAGMA wal_checkpoint(TRUNCATE)"})
                    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
                file = readFile(store);
                sqlite3_exec(db, "UPDATE configurations SET name = upper(name), saved_at = saved_at + 1", nullptr,
                             nullptr, nullptr);
                // A save of parts of one configuration's coding, as an edit of a key writes it.
                sqlite3_exec(db,
                             "UPDATE coding_parts SET saved_at = saved_at + 1 WHERE configuration = "
                             "(SELECT serial FROM configurations WHERE name = 'ONE'); "
                             "UPDATE configurations SET saved_at = saved_at + 1 WHERE name = 'ONE'",
                             nullptr, nullptr, nullptr);
                log = readFile(scratch / "configurations.sqlite-wal");
                sqlite3_close(db);
            }
            fs::remove_all(scratch);
            if (log.size() < 32 + 2 * (24 + 512)) throw std::runtime_error("no log in the store seed");
            constexpr std::string_view marker = "KQ-WRITE-AHEAD-LOG:";
            std::string rootZeroed = file;
            std::fill(rootZeroed.begin() + std::ptrdiff_t((root - 1) * 512),
                      rootZeroed.begin() + std::ptrdiff_t(root * 512), '\0');
            writeFile(out / "store_file" / "rows_with_log.sqlite", file + std::string(marker) + log);
            writeFile(out / "store_file" / "rows_with_log_root_zeroed.sqlite", rootZeroed + std::string(marker) + log);
            writeFile(out / "store_file" / "rows_with_log_cut_short.sqlite",
                      rootZeroed + std::string(marker) + log.substr(0, log.size() - 300));
        }

        int n = 0;
        for (const std::string& payload : dragPayloads(keys))
            writeFile(out / "drag_payload" / ("payload_" + std::to_string(n++) + ".json"), payload);
    } catch (const std::exception& error) {
        std::cerr << "fuzz_make_seeds: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
