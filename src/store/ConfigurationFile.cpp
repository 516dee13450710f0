/*
 * Turns the bytes of a configuration file, plain JSON or a ZIP archive that holds it, into a
 * Configuration, and a Configuration back into file text. Reading has two stages: the check
 * functions go from path to bytes to JSON document and apply the limits on size, nesting, keys and
 * text length, then buildConfigurationFile decodes the document that passed. Between the stages
 * stands a CheckedConfigurationFile, which carries either the document or the sentence that says
 * why there is none. Failures in parsing, unpacking and decoding come back as such sentences
 * rather than as exceptions.
 */
#include "store/ConfigurationFile.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

#include "model/ChangeHub.h"
#include "model/document/Configuration.h"

namespace kq {
namespace {

constexpr std::string_view kTooLarge = "The file is too large to be a configuration (more than 64 MiB).";
constexpr std::string_view kOutOfMemory = "The file is too large to read: there is not enough memory for it.";

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool isZipName(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // tolower is undefined for negative values, which a plain char above 0x7F can be, hence the
    // cast first.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".zip";
}

// A top-level, regular entry named "*.json" that is no resource fork.
bool isCandidate(zip_t* archive, zip_uint64_t index, std::string_view name) {
    if (!endsWith(name, ".json")) return false;
    if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
    if (name.starts_with("._")) return false;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    // For entries made on Unix the upper 16 bits of the attributes are the file mode. A symbolic
    // link has mode 0120777, whose type bits are 0120000, and is refused; an entry without type
    // bits is accepted, as is one made on another system.
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX) {
        const zip_uint32_t type = (attributes >> 16) & 0170000u;
        if (type != 0 && type != 0100000u) return false; // a link, device or folder
    }
    return true;
}

struct ArchiveCloser {
    // Discarding closes the archive without writing anything back, and frees the source that the
    // archive took over when it was opened.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// The library's text belongs to the error, so callers must call this before zip_error_fini.
std::string damaged(zip_error_t* error) {
    return std::string("The ZIP archive is damaged or incomplete (") + zip_error_strerror(error) + ").";
}

// The reason in one of nlohmann's parse messages, without its prefix ("[json.exception.parse_error.101]
// parse error at line 1, column 4: ") and without the text it last read, which may be anything the
// file holds (a string of megabytes, control characters).
std::string parseReason(std::string_view what) {
    if (what.starts_with('[')) {
        const auto close = what.find("] ");
        if (close != std::string_view::npos) what.remove_prefix(close + 2);
    }
    if (what.starts_with("parse error")) {
        const auto colon = what.find(": ");
        if (colon != std::string_view::npos) what.remove_prefix(colon + 2);
    }
    std::string reason(what.substr(0, what.find("; last read")));
    // The expected token comes after the text last read, which may itself contain "; expected ",
    // so the last occurrence is taken. The length limit keeps out a long stretch of file text
    // found that way.
    if (const auto expected = what.rfind("; expected ");
        expected != std::string_view::npos && what.find("; last read") < expected && what.size() - expected < 80)
        reason += what.substr(expected);
    constexpr std::size_t kLongest = 160;
    if (reason.size() > kLongest) {
        reason.resize(kLongest);
        // Not in the middle of a UTF-8 sequence.
        while (!reason.empty() && (static_cast<unsigned char>(reason.back()) & 0xC0) == 0x80) reason.pop_back();
        // Cut after E2 80 of a three-byte character, the loop drops 80 and this line E2. A
        // character that ended exactly at the cut goes as well if it is not ASCII.
        if (!reason.empty() && static_cast<unsigned char>(reason.back()) >= 0xC0) reason.pop_back();
        reason += "…";
    }
    return reason;
}

// Builds the document as nlohmann's own parser does, and keeps what went wrong: the reason and
// byte offset of a syntax error, or nesting beyond the limit.
class LimitedDomParser : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    explicit LimitedDomParser(Json& root) : json_sax_dom_parser(root, /*allow_exceptions=*/false) {}

    // These methods hide the base class's rather than override them. It works because sax_parse is
    // a template that calls the handler through its own type, so the parser must be passed as a
    // LimitedDomParser. The depth is tested first, so a container beyond the limit is never
    // created.
    bool start_object(std::size_t length) { return deeper() && json_sax_dom_parser::start_object(length); }
    bool end_object() {
        --depth_;
        return json_sax_dom_parser::end_object();
    }
    bool start_array(std::size_t length) { return deeper() && json_sax_dom_parser::start_array(length); }
    bool end_array() {
        --depth_;
        return json_sax_dom_parser::end_array();
    }

    template <class Exception>
    bool parse_error(std::size_t position, const std::string& /*lastToken*/, const Exception& error) {
        // nlohmann counts the bytes read, the offending one included.
        offset_ = position > 0 ? position - 1 : 0;
        reason_ = parseReason(error.what());
        return false;
    }

    bool tooDeep() const { return tooDeep_; }
    const std::optional<std::string>& reason() const { return reason_; }
    std::size_t offset() const { return offset_; }

private:
    // Counts open objects and arrays together. Returning false makes the parser stop without
    // calling parse_error(), so tooDeep_ is the one trace of the cause. Exactly
    // maxConfigurationDepth levels still pass.
    bool deeper() {
        if (++depth_ <= maxConfigurationDepth) return true;
        tooDeep_ = true;
        return false;
    }

    std::size_t depth_ = 0;
    bool tooDeep_ = false;
    std::optional<std::string> reason_;
    std::size_t offset_ = 0;
};

struct ParsedFile {
    Json document;
    std::string error; // set on failure
};

ParsedFile parseFile(std::string_view bytes) {
    ParsedFile parsed;
    LimitedDomParser parser(parsed.document);
    if (Json::sax_parse(bytes.begin(), bytes.end(), &parser)) return parsed;
    // The parser builds straight into the document, so a failure can leave it half filled; it is
    // emptied before the result is returned.
    parsed.document = Json();
    if (parser.tooDeep()) {
        parsed.error = "The file is not a Keyquilt configuration: its values are nested more than " +
                       std::to_string(maxConfigurationDepth) + " levels deep.";
    } else {
        const std::size_t offset = std::min(parser.offset(), bytes.size());
        const std::string_view before = bytes.substr(0, offset);
        // For the bytes "{", newline, two spaces, "x" and offset 4, one newline comes before, so
        // the line is 2; it starts at 2, so the column is 4 - 2 + 1 = 3. Columns count bytes, not
        // characters.
        const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
        const std::size_t lineStart = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
        parsed.error = "The file is not a JSON document: " + parser.reason().value_or("syntax error") +
                       " (at byte offset " + std::to_string(offset) + ", line " + std::to_string(line) +
                       ", column " + std::to_string(offset - lineStart + 1) + ").";
    }
    return parsed;
}

// Keys in the rows and arrow clusters of every block of every device, counted in the document
// without building any of them. Members of another shape are left to the decoder to refuse.
std::size_t keyCount(const Json& document) {
    using json_read::optionalMember;
    // A row or arrow key is counted only under the names in these lists, so a device, block or row
    // added to the format has to be added here for the limit on keys to cover it.
    constexpr std::string_view kDevices[] = {"other", "main", "mouse"};
    constexpr std::string_view kBlocks[] = {"mainRows", "subRows", "tenkeyRows"};
    constexpr std::string_view kRows[] = {"row1", "row2", "row3", "row4", "row5", "row6"};
    constexpr std::string_view kArrows[] = {"arrow_left", "arrow_up", "arrow_down", "arrow_right"};
    std::size_t count = 0;
    const Json* keymap = optionalMember(document, "keymap");
    if (!keymap) return 0;
    for (std::string_view deviceName : kDevices) {
        const Json* device = optionalMember(*keymap, deviceName);
        if (!device) continue;
        for (std::string_view blockName : kBlocks) {
            const Json* block = optionalMember(*device, blockName);
            if (!block) continue;
            for (std::string_view rowName : kRows) {
                const Json* row = optionalMember(*block, rowName);
                if (row && row->is_array()) count += row->size();
            }
            for (std::string_view arrowName : kArrows)
                if (optionalMember(*block, arrowName)) ++count;
        }
    }
    return count;
}

// Depth-first without recursion (a file may nest deeper than the stack allows): the path
// ("keymap.main.unitSize", "rows[2]") of the first value for which `matches(key, value)` holds,
// `key` being the member name of a value inside an object and null otherwise.
template <class Matches>
std::optional<std::string> findValue(const Json& document, Matches&& matches) {
    // The document itself has no path, so a match on it gives an empty text, which differs from
    // nothing found.
    if (matches(nullptr, document)) return std::string();

    // Frames point into the document, at containers and member names, so it must not change during
    // the walk. The stack from bottom to top is the path to the value last taken.
    struct Frame {
        const Json* container;
        Json::const_iterator next;
        std::size_t index = 0; // of the element last taken
        const std::string* key = nullptr;
    };
    auto pathOf = [](const std::vector<Frame>& stack) {
        std::string path;
        for (const Frame& frame : stack) {
            if (frame.key) {
                if (!path.empty()) path += '.';
                path += *frame.key;
            } else {
                path += '[' + std::to_string(frame.index) + ']';
            }
        }
        return path;
    };

    std::vector<Frame> stack;
    if (document.is_structured()) stack.push_back({&document, document.cbegin()});
    while (!stack.empty()) {
        // This reference ends with the push_back below, which may move the frames; nothing may use
        // it after that.
        Frame& frame = stack.back();
        if (frame.next == frame.container->cend()) {
            stack.pop_back();
            continue;
        }
        const std::string* key = nullptr;
        if (frame.container->is_object()) {
            frame.key = key = &frame.next.key();
        } else if (frame.next != frame.container->cbegin()) {
            // The first element keeps index 0; from the second on the index follows, so at the
            // third element of "rows" the path reads rows[2].
            ++frame.index;
        }
        const Json& child = *frame.next;
        // Advanced before the child is entered, so the walk goes on with the next sibling once the
        // child's frame is popped.
        ++frame.next;
        if (matches(key, child)) return pathOf(stack);
        if (child.is_structured() && !child.empty()) stack.push_back({&child, child.cbegin()});
    }
    return std::nullopt;
}

bool isShownText(const std::string* key, const Json& value) {
    // The key is tested first as it is null for the document and for array elements, so a string
    // in an array is never a shown text.
    return key && value.is_string() && (*key == "name" || *key == "display" || *key == "device_name");
}

std::string tooLong(std::string_view what, std::size_t characters) {
    return std::string(what) + " is too long: " + std::to_string(characters) + " characters, at most " +
           std::to_string(maxShownTextLength) + ".";
}

// The refusal of the first shown text in the document that is too long, or nothing.
std::optional<std::string> findTooLongText(const Json& document) {
    const Json* longest = nullptr;
    const auto path = findValue(document, [&](const std::string* key, const Json& value) {
        if (!isShownText(key, value)) return false;
        const auto& text = value.get_ref<const std::string&>();
        // A text has no more characters than bytes, so counting is left out for one that fits by
        // its bytes.
        if (text.size() <= maxShownTextLength || characterCount(text) <= maxShownTextLength) return false;
        longest = &value;
        return true;
    });
    if (!path) return std::nullopt;
    const std::size_t characters = characterCount(longest->get_ref<const std::string&>());
    if (*path == "name") return tooLong("The configuration's name", characters);
    return tooLong("The text at " + *path, characters);
}

} // namespace

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    // Counts the bytes that do not continue a UTF-8 sequence, that is, one per code point: "aé" is
    // 61 C3 A9, three bytes and two characters.
    for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

std::optional<std::string> nameProblem(std::string_view name) {
    if (name.size() <= maxShownTextLength) return std::nullopt;
    const std::size_t characters = characterCount(name);
    if (characters <= maxShownTextLength) return std::nullopt;
    return tooLong("The name", characters);
}

bool looksLikeZip(std::string_view bytes) {
    // The first signature starts an entry, the second is the end record with which an archive
    // without entries begins.
    return bytes.starts_with(std::string_view("PK\x03\x04", 4)) || bytes.starts_with(std::string_view("PK\x05\x06", 4));
}

ZipJSONResult extractJSONFromZip(std::string_view bytes) {
    ZipJSONResult result;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves `bytes` in the caller's hands: the library reads from them as long as the
    // archive is open, and the archive is closed on return.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        result.error = damaged(&error);
        zip_error_fini(&error);
        return result;
    }
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) {
        zip_source_free(source); // not taken over by a failed open
        // A cut-off archive has lost its directory and reads as no archive at all.
        const bool noArchive = zip_error_code_zip(&error) == ZIP_ER_NOZIP && !looksLikeZip(bytes);
        result.error = noArchive ? "The file is not a ZIP archive." : damaged(&error);
        zip_error_fini(&error);
        return result;
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0) {
        result.error = damaged(zip_get_error(archive.get()));
        return result;
    }

    // What the entries claim, before anything is unpacked.
    std::uintmax_t total = 0;
    std::optional<zip_uint64_t> chosen;
    zip_stat_t chosenStat;
    zip_stat_init(&chosenStat);
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
            !(stat.valid & ZIP_STAT_NAME)) {
            result.error = damaged(zip_get_error(archive.get()));
            return result;
        }
        if (stat.size > maxConfigurationFileSize) {
            result.error = std::string("The file \"") + stat.name +
                           "\" in the ZIP archive is too large to be a configuration (more than 64 MiB unpacked).";
            return result;
        }
        // Written as a subtraction since total never exceeds the limit, while a sum could
        // overflow. With 40 MiB taken, 24 are left and an entry of 30 is refused. Every entry
        // counts here, not just the one that is read.
        if (stat.size > maxConfigurationFileSize - total) {
            result.error = "The ZIP archive is too large: its files would take more than 64 MiB unpacked.";
            return result;
        }
        total += stat.size;
        // The first candidate in the archive's order wins; the loop still goes on, for the sizes
        // of the rest.
        if (!chosen && isCandidate(archive.get(), i, stat.name)) {
            chosen = i;
            // The copied stat still points to a name the archive owns, so it is used while the
            // archive is open.
            chosenStat = stat;
        }
    }
    if (!chosen) {
        result.error = std::string(kNoJSONFileInZip);
        return result;
    }
    result.entryName = chosenStat.name;

    // Declared after the archive, so it is closed first.
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive.get(), *chosen, 0));
    if (!file) {
        result.error = "The JSON file in the ZIP archive could not be read (" +
                       std::string(zip_error_strerror(zip_get_error(archive.get()))) + ").";
        return result;
    }
    std::string json;
    json.resize(static_cast<std::size_t>(chosenStat.size));
    std::size_t filled = 0;
    while (true) {
        // Ask for one byte more than claimed, so an entry that unpacks to more is noticed.
        char spare = 0;
        // For a claimed size of 3: the first reads fill 3 bytes, then one byte is asked for into
        // `spare`. Getting 0 ends the loop, getting 1 shows that the entry is larger; an entry of
        // size 0 starts with that extra read.
        const bool full = filled == json.size();
        char* into = full ? &spare : json.data() + filled;
        const zip_uint64_t wanted = full ? 1 : json.size() - filled;
        const zip_int64_t got = zip_fread(file.get(), into, wanted);
        if (got < 0) {
            result.error = "The JSON file in the ZIP archive could not be read (" +
                           std::string(zip_error_strerror(zip_file_get_error(file.get()))) + ").";
            return result;
        }
        if (got == 0) break;
        if (full) {
            result.error = "The JSON file in the ZIP archive is larger than the archive says.";
            return result;
        }
        filled += static_cast<std::size_t>(got);
    }
    if (filled != json.size()) {
        result.error = "The JSON file in the ZIP archive is shorter than the archive says.";
        return result;
    }
    result.json = std::move(json);
    return result;
}

std::optional<std::string> findNonFiniteNumber(const Json& document) {
    return findValue(document, [](const std::string*, const Json& value) {
        return value.is_number_float() && !std::isfinite(value.get_ref<const Json::number_float_t&>());
    });
}

static CheckedConfigurationFile checkConfigurationBytes(std::string_view bytes) {
    // decodeConfigurationFile comes here directly, so the size is tested here as well as in
    // checkConfigurationFileBytes.
    if (bytes.size() > maxConfigurationFileSize) return {std::nullopt, std::string(kTooLarge)};
    try {
        ParsedFile parsed = parseFile(bytes);
        if (!parsed.error.empty()) return {std::nullopt, parsed.error};
        const Json& json = parsed.document;
        // Counted on the plain document, before any key object is built, so a file with far too
        // many keys costs little more than its parsing.
        if (const std::size_t keys = keyCount(json); keys > maxConfigurationKeys)
            return {std::nullopt, "The file is not a Keyquilt configuration: it has " + std::to_string(keys) +
                                      " keys, more than any keyboard setup (at most " +
                                      std::to_string(maxConfigurationKeys) + ")."};
        if (auto problem = findTooLongText(json)) return {std::nullopt, std::move(*problem)};
        return {std::move(parsed.document), {}};
    } catch (const std::bad_alloc&) {
        return {std::nullopt, std::string(kOutOfMemory)};
    } catch (const std::exception& e) {
        return {std::nullopt, std::string("The file is not a Keyquilt configuration: ") + e.what()};
    }
}

ConfigurationFileResult buildConfigurationFile(CheckedConfigurationFile checked) {
    if (!checked.document) return {nullptr, std::move(checked.error)};
    try {
        // Reading a file is no edit of the configuration on show, and no listener knows its
        // objects yet.
        BuildScope building;
        return {Configuration::fromJson(*checked.document), {}};
    } catch (const std::bad_alloc&) {
        return {nullptr, std::string(kOutOfMemory)};
    } catch (const DecodingError& e) {
        return {nullptr, std::string("The file is not a Keyquilt configuration: ") + e.what()};
    } catch (const std::exception& e) {
        return {nullptr, std::string("The file is not a Keyquilt configuration: ") + e.what()};
    }
}

// Takes the bytes as JSON only; an archive is opened by the functions that go through
// checkConfigurationFileBytes.
ConfigurationFileResult decodeConfigurationFile(std::string_view bytes) {
    return buildConfigurationFile(checkConfigurationBytes(bytes));
}

static CheckedConfigurationFile checkConfigurationFileBytes(std::string_view bytes, bool namedAsZip) {
    if (bytes.size() > maxConfigurationFileSize) return {std::nullopt, std::string(kTooLarge)};
    // Either sign is enough: an archive under another name is still opened, and a file named .zip
    // that is none gets the answer about ZIP archives and not one about JSON syntax.
    if (looksLikeZip(bytes) || namedAsZip) {
        try {
            ZipJSONResult entry = extractJSONFromZip(bytes);
            if (!entry.json) return {std::nullopt, std::move(entry.error)};
            return checkConfigurationBytes(*entry.json);
        } catch (const std::bad_alloc&) {
            return {std::nullopt, std::string(kOutOfMemory)};
        }
    }
    return checkConfigurationBytes(bytes);
}

ConfigurationFileResult readConfigurationFileBytes(std::string_view bytes, bool namedAsZip) {
    return buildConfigurationFile(checkConfigurationFileBytes(bytes, namedAsZip));
}

CheckedConfigurationFile checkConfigurationFile(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) return {std::nullopt, "The file does not exist."};
    if (!std::filesystem::is_regular_file(status)) return {std::nullopt, "The chosen item is not a file."};

    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return {std::nullopt, "The file could not be read: " + ec.message()};
    // Tested before the read, so that a huge file is neither allocated nor read.
    if (size > maxConfigurationFileSize) return {std::nullopt, std::string(kTooLarge)};

    std::ifstream in(path, std::ios::binary);
    if (!in) return {std::nullopt, "The file could not be read."};
    std::string bytes;
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return {std::nullopt, std::string(kOutOfMemory)};
    }
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file that shrank after its size was taken gives fewer bytes and is refused rather than
    // read as a shorter one.
    if (in.bad() || static_cast<std::uintmax_t>(in.gcount()) != size)
        return {std::nullopt, "The file could not be read."};
    return checkConfigurationFileBytes(bytes, isZipName(path));
}

ConfigurationFileResult loadConfigurationFile(const std::filesystem::path& path) {
    return buildConfigurationFile(checkConfigurationFile(path));
}

EncodedConfigurationFile encodeConfigurationFile(const Configuration& configuration) {
    const Json json = configuration.toJson(JsonForm::file);
    // dump() would write NaN or infinity as null without complaint, so such a number has to be
    // found beforehand.
    if (const auto path = findNonFiniteNumber(json))
        return {{}, "The configuration holds a number that a file cannot hold (at " + *path + ")."};
    try {
        return {json.dump(), {}};
    } catch (const Json::exception&) {
        return {{}, "The configuration holds text that is not valid UTF-8."};
    }
}

} // namespace kq
