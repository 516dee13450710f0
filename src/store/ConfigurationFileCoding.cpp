/*
 * Turns the bytes of a chosen file, either plain JSON or a ZIP archive with a JSON entry, into a
 * configuration, and turns a configuration back into file text. Reading has two stages that meet
 * in a CheckedConfigurationFile: the first checks the path, loads the bytes and unpacks an
 * archive, and the second decodes the JSON text and words its refusals. Bytes already in memory
 * skip the path checks but follow the same choice between archive and plain text. Writing walks
 * the stored members and appends them to one FileWriter, whose notes about unwritable values are
 * examined once the walk is over.
 */
#include "store/ConfigurationFileCoding.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

#include "model/ChangeHub.h"
#include "model/StoredMembers.h"
#include "model/document/Configuration.h"
#include "store/ConfigurationReader.h"
#include "store/ZipLibrary.h"

namespace kq {
namespace {

constexpr std::string_view kTooLarge = "The file is too large to be a configuration (more than 64 MiB).";
constexpr std::string_view kEmpty = "The file is empty.";

// Why a configuration file larger than the budget is not written (its writing stops as it
// passes it, so its whole size is not known).
std::string fileOverBudgetText() {
    // The division turns the byte limit into whole MiB: 134217728 / 1048576 gives 128.
    return "The file would take more than the " + std::to_string(maxConfigurationFileSize / (1024u * 1024u)) +
           " MiB a configuration file may take, so it was not written. Shorten or delete something (a custom JSON "
           "text, combos, macros) first.";
}

// A syntax error in plain words, from the reason the JSON parser gives ("syntax error while
// parsing object - unexpected end of input; expected string literal").
std::string syntaxErrorText(const std::string& reason) {
    // The tests below look for fragments of the parser's wording, so they depend on that wording;
    // a reason that matches none of them still gets the general sentence.
    const auto has = [&reason](std::string_view part) { return reason.find(part) != std::string::npos; };
    if (has("unexpected end of input"))
        return "The file is cut short: its JSON text ends before it is complete, as a file does when only part of "
               "it was saved or copied.";
    std::string why = "it breaks the rules of JSON";
    // The order matters, because one reason can hold several of these fragments. A missing closing
    // quote is reported as a kind of "invalid string", and "unexpected '}'; expected end of input"
    // also holds "unexpected '", so the more telling fragment is tested first.
    if (has("missing closing quote")) why = "a text in it has no closing quote";
    else if (has("number overflow")) why = "a number in it is too large";
    else if (has("expected end of input")) why = "more follows after its JSON document ends";
    else if (has("invalid literal")) why = "it holds a word that JSON does not know";
    else if (has("unexpected '")) {
        // 12 is the length of "unexpected '", so start is the first character of the quoted token.
        // For "unexpected '}'; expected string literal" the text between start and end is "}". A
        // token longer than 8 bytes, or one without a closing quote mark, leaves the general
        // wording in place.
        const std::size_t start = reason.find("unexpected '") + 12;
        const std::size_t end = reason.find('\'', start);
        if (end != std::string::npos && end - start <= 8)
            why = "a \"" + reason.substr(start, end - start) + "\" stands where JSON does not allow it";
    } else if (has("invalid string")) why = "a text in it holds a character that JSON does not allow there";
    else if (has("invalid number")) why = "a number in it is not written as JSON writes numbers";
    return "The file is not a JSON document: " + why + ".";
}

// Nothing but blank space (or nothing at all).
bool isBlank(std::string_view bytes) { return bytes.find_first_not_of(" \t\r\n") == std::string_view::npos; }
constexpr std::string_view kOutOfMemory = "The file is too large to read: there is not enough memory for it.";

bool endsWith(std::string_view text, std::string_view suffix) {
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the suffix.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Compares the extension without regard to case, so "board.ZIP" counts. The cast to unsigned char
// is needed because std::tolower is undefined for negative char values.
bool isZipName(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".zip";
}

// libzip, once extractJSONFromZip found that it could be loaded.
const ZipLibrary& libzip() { return *zipLibrary(); }

// Why a JSON entry's name or kind is unsafe to take as a file of the archive, or nothing.
std::optional<std::string_view> unsafeEntry(zip_t* archive, zip_uint64_t index, std::string_view name) {
    // The second test catches drive prefixes: "C:a.json" has a colon at index 1 and is refused
    // even without a slash after it.
    if (name.starts_with('/') || (name.size() > 1 && name[1] == ':')) return "its path is absolute";
    if (name.find('\\') != std::string_view::npos) return "its path holds a backslash";
    std::string_view rest = name;
    // Compares whole path segments, not substrings. "a/../b.json" yields "a" and then "..", and is
    // refused, while "..a/b.json" yields "..a" and passes. For the last segment slash is npos, so
    // substr takes all that remains.
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        if (rest.substr(0, slash) == "..") return "its path leads out of the archive";
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    // For entries made on Unix the upper 16 bits of the attributes hold the file mode, and the
    // mask keeps its type bits. A symbolic link with mode 0120777 gives 0120000 and is refused;
    // 0100000 is a regular file. A type of 0 means none was recorded and is accepted, as is an
    // entry whose attributes cannot be read.
    if (libzip().file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX) {
        const zip_uint32_t type = (attributes >> 16) & 0170000u;
        if (type != 0 && type != 0100000u) return "it is a link or a device, not a file";
    }
    return std::nullopt;
}

// What the search for the JSON entry passed over, for the message when it finds none.
struct SkippedEntries {
    // Only the first refused name is kept, as a copy. The reason beside it can be a view because
    // unsafeEntry returns string literals, which live as long as the program.
    std::string firstUnsafe;
    std::string_view unsafeReason;
    std::size_t unsafe = 0;
    std::string firstInFolder;

    // A refused entry takes precedence over one in a folder, so the message gives a single cause.
    // The counter includes the entry named, hence the minus one: with 3 refused, the text names
    // the first and adds "and 2 more".
    std::string message() const {
        std::string text(kNoJSONFileInZip);
        if (unsafe > 0) {
            text += ": \"" + firstUnsafe + "\" was skipped as unsafe (" + std::string(unsafeReason) + ")";
            if (unsafe > 1) text += ", and " + std::to_string(unsafe - 1) + " more JSON files like it";
            text += '.';
        } else if (!firstInFolder.empty()) {
            text += ": only the archive's top level is read, and \"" + firstInFolder + "\" lies in a folder.";
        }
        return text;
    }
};

// A top-level, regular entry named "*.json" that is no resource fork; notes the JSON entries
// passed over.
bool isCandidate(zip_t* archive, zip_uint64_t index, std::string_view name, SkippedEntries& skipped) {
    // The suffix test is case-sensitive, so "board.JSON" is passed over without a note.
    if (!endsWith(name, ".json")) return false;
    // Runs before the folder test so that "../a.json" is reported for its path and not merely as
    // lying in a folder.
    if (const auto unsafe = unsafeEntry(archive, index, name)) {
        if (skipped.unsafe++ == 0) {
            skipped.firstUnsafe = name;
            skipped.unsafeReason = *unsafe;
        }
        return false;
    }
    const std::size_t slash = name.rfind('/');
    const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
    // Dropped without a note, so the message does not offer such a companion entry as the JSON
    // file the user meant.
    if (base.starts_with("._")) return false;
    if (slash != std::string_view::npos) {
        if (skipped.firstInFolder.empty()) skipped.firstInFolder = name;
        return false;
    }
    return true;
}

// Lets a unique_ptr end the archive on every return path. Discarding closes it without trying to
// write anything back.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { libzip().discard(archive); }
};
struct FileCloser {
    void operator()(zip_file_t* file) const { libzip().fclose(file); }
};

// Copies the library's text into a new string, because the pointer it returns belongs to the error
// object. Callers therefore build the message before they call error_fini or let the archive go.
std::string damaged(zip_error_t* error) {
    return std::string("The ZIP archive is damaged or incomplete (") + libzip().error_strerror(error) + ").";
}

// Depth-first without recursion (a file may nest deeper than the stack allows): the path
// ("keymap.main.unitSize", "rows[2]") of the first value for which `matches(key, value)` holds,
// `key` being the member name of a value inside an object and null otherwise.
template <class Matches>
std::optional<std::string> findValue(const Json& document, Matches&& matches) {
    // The root has no path, so a match there is an empty string; callers must tell that apart from
    // nullopt, which means no match.
    if (matches(nullptr, document)) return std::string();

    // One container on the way down to the current value. The frames hold pointers and iterators
    // into the document, so it must stay alive and unchanged during the search.
    struct Frame {
        const Json* container;
        Json::const_iterator next;
        std::size_t index = 0; // of the element last taken
        // Stays null for an array, which is how pathOf decides between a member name and an index.
        const std::string* key = nullptr;
    };
    // Each frame adds the step taken inside its container: frames with key "rows", index 2 and key
    // "width" give "rows[2].width".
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
        // This reference is invalid once push_back below moves the vector's storage, so nothing
        // may use frame after that call.
        Frame& frame = stack.back();
        if (frame.next == frame.container->cend()) {
            stack.pop_back();
            continue;
        }
        const std::string* key = nullptr;
        if (frame.container->is_object()) {
            // Points at the key stored in the object itself, not in the iterator, so it stays
            // valid when next moves on.
            frame.key = key = &frame.next.key();
        } else if (frame.next != frame.container->cbegin()) {
            // Skipped for the first element, which leaves index at 0. Afterwards index names the
            // element just taken, while next already points one past it.
            ++frame.index;
        }
        const Json& child = *frame.next;
        ++frame.next;
        // The value is tested before its children are pushed, so an outer match wins over one
        // nested inside it. The stack still ends with this value's container, which makes the path
        // complete.
        if (matches(key, child)) return pathOf(stack);
        if (child.is_structured() && !child.empty()) stack.push_back({&child, child.cbegin()});
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> nameProblem(std::string_view name) {
    // A UTF-8 character takes at least one byte, so a name within the limit in bytes is also
    // within it in characters and need not be counted.
    if (name.size() <= maxShownTextLength) return std::nullopt;
    const std::size_t characters = characterCount(name);
    if (characters <= maxShownTextLength) return std::nullopt;
    return tooLongText("The name", characters, maxShownTextLength);
}

// The first signature starts an archive with entries, the second an archive that has none. Input
// shorter than four bytes simply does not match.
bool looksLikeZip(std::string_view bytes) {
    return bytes.starts_with(std::string_view("PK\x03\x04", 4)) || bytes.starts_with(std::string_view("PK\x05\x06", 4));
}

// Works in two passes: the first checks the claimed size of every entry and picks one, the second
// unpacks only that one. The result has json set on success and error set on failure. Allocation
// failures are not caught here; unzipEntry turns them into a message.
ZipJSONResult extractJSONFromZip(std::string_view bytes) {
    ZipJSONResult result;
    std::string missing;
    // Must come before any use of libzip(), which dereferences the library pointer without testing
    // it.
    if (!zipLibrary(&missing)) {
        result.error = "ZIP archives cannot be read: the ZIP library could not be loaded (" + missing + ").";
        return result;
    }
    zip_error_t error;
    libzip().error_init(&error);
    // The 0 tells the library not to free the buffer: the source borrows the bytes, so they must
    // outlive the archive, which is closed before this function returns.
    zip_source_t* source = libzip().source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        result.error = damaged(&error);
        libzip().error_fini(&error);
        return result;
    }
    // Once the open succeeds the archive owns the source, and freeing it separately would release
    // it twice. ZIP_CHECKCONS asks for extra consistency checks, so contradictory archives fail
    // here.
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        libzip().open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) {
        libzip().source_free(source); // not taken over by a failed open
        // A cut-off archive has lost its directory and reads as no archive at all.
        const bool noArchive = libzip().error_code_zip(&error) == ZIP_ER_NOZIP && !looksLikeZip(bytes);
        result.error = noArchive ? "The file is not a ZIP archive." : damaged(&error);
        libzip().error_fini(&error);
        return result;
    }
    libzip().error_fini(&error);

    const zip_int64_t count = libzip().get_num_entries(archive.get(), 0);
    if (count < 0) {
        result.error = damaged(libzip().get_error(archive.get()));
        return result;
    }

    // What the entries claim, before anything is unpacked.
    std::uintmax_t total = 0;
    std::optional<zip_uint64_t> chosen;
    SkippedEntries skipped;
    zip_stat_t chosenStat;
    libzip().stat_init(&chosenStat);
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t stat;
        libzip().stat_init(&stat);
        // The valid bits say which fields the library filled in. Without a size the limits below
        // could not be applied, so such an entry refuses the whole archive.
        if (libzip().stat_index(archive.get(), i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
            !(stat.valid & ZIP_STAT_NAME)) {
            result.error = damaged(libzip().get_error(archive.get()));
            return result;
        }
        if (stat.size > maxConfigurationFileSize) {
            result.error = std::string("The file \"") + stat.name +
                           "\" in the ZIP archive is too large to be a configuration (more than 64 MiB unpacked).";
            return result;
        }
        // Compares with the room that is left instead of adding first. Since total never passes
        // the limit, the subtraction cannot wrap, nor can the addition below overflow.
        if (stat.size > maxConfigurationFileSize - total) {
            result.error = "The ZIP archive is too large: its files would take more than 64 MiB unpacked.";
            return result;
        }
        total += stat.size;
        // The first candidate in archive order wins. The loop still goes on, so that later entries
        // are checked for size as well.
        if (!chosen && isCandidate(archive.get(), i, stat.name, skipped)) {
            chosen = i;
            chosenStat = stat;
        }
    }
    if (!chosen) {
        result.error = skipped.message();
        return result;
    }
    // The name pointer belongs to the archive, so it is read while the archive is still open.
    result.entryName = chosenStat.name;

    // Declared after the archive so that it is destroyed first; an entry must be closed before its
    // archive is discarded.
    std::unique_ptr<zip_file_t, FileCloser> file(libzip().fopen_index(archive.get(), *chosen, 0));
    if (!file) {
        result.error = "The JSON file in the ZIP archive could not be read (" +
                       std::string(libzip().error_strerror(libzip().get_error(archive.get()))) + ").";
        return result;
    }
    std::string json;
    // The claimed size has already passed the limit, which bounds this allocation.
    json.resize(static_cast<std::size_t>(chosenStat.size));
    std::size_t filled = 0;
    while (true) {
        // Ask for one byte more than claimed, so an entry that unpacks to more is noticed.
        char spare = 0;
        // With a claimed size of 5, reads of 3 and 2 bytes fill the buffer, and the next round
        // asks for 1 byte into spare. Getting 0 ends the loop; getting 1 means the entry is longer
        // than claimed. An entry of size 0 goes straight to that last round.
        const bool full = filled == json.size();
        char* into = full ? &spare : json.data() + filled;
        const zip_uint64_t wanted = full ? 1 : json.size() - filled;
        const zip_int64_t got = libzip().fread(file.get(), into, wanted);
        if (got < 0) {
            result.error = "The JSON file in the ZIP archive could not be read (" +
                           std::string(libzip().error_strerror(libzip().file_get_error(file.get()))) + ").";
            return result;
        }
        if (got == 0) break;
        if (full) {
            result.error = "The JSON file in the ZIP archive is larger than the archive says.";
            return result;
        }
        filled += static_cast<std::size_t>(got);
    }
    // The data ended early, and the rest of the buffer still holds the zero bytes from resize.
    if (filled != json.size()) {
        result.error = "The JSON file in the ZIP archive is shorter than the archive says.";
        return result;
    }
    result.json = std::move(json);
    return result;
}

// JSON has no notation for infinity or NaN, so such a value would be lost in the text. Integers
// are always finite and are passed over by the type test, which get_ref also relies on.
std::optional<std::string> findNonFiniteNumber(const Json& document) {
    return findValue(document, [](const std::string*, const Json& value) {
        return value.is_number_float() && !std::isfinite(value.get_ref<const Json::number_float_t&>());
    });
}

ConfigurationFileResult decodeConfigurationFile(std::string_view bytes) {
    // Blank input gets its own message here instead of the parser's complaint about an unexpected
    // end.
    if (isBlank(bytes)) return {nullptr, std::string(kEmpty)};
    ConfigurationRead read = readConfiguration(bytes);
    using Problem = ConfigurationRead::Problem;
    // Every refusal says where in the file.
    const auto placed = [&](std::string sentence) {
        // Uses only read.offset and bytes, so a case may move read.reason into the sentence first.
        return placedSentence(std::move(sentence), placeInText(bytes, read.offset));
    };
    // Size and memory failures return without a place, since no spot in the text is to blame. The
    // last two cases leave the switch and share the sentence below it.
    switch (read.problem) {
    case Problem::none: return {std::move(read.configuration), {}};
    case Problem::tooLarge: return {nullptr, std::string(kTooLarge)};
    case Problem::notJson: return {nullptr, placed(syntaxErrorText(read.reason))};
    case Problem::tooDeep:
        return {nullptr, placed("The file is not a Keyquilt configuration: its values are nested more than " +
                                std::to_string(maxConfigurationDepth) + " levels deep.")};
    case Problem::tooLong: return {nullptr, placed(std::move(read.reason))};
    case Problem::outOfMemory: return {nullptr, std::string(kOutOfMemory)};
    case Problem::tooMany:
    case Problem::notConfiguration: break;
    }
    return {nullptr, placed("The file is not a Keyquilt configuration: " + read.reason)};
}

namespace {

std::string emptyEntry(const std::string& name) { return "The file \"" + name + "\" in the ZIP archive is empty."; }

// The JSON entry of an archive, or why there is none.
CheckedConfigurationFile unzipEntry(std::string_view bytes) {
    // Unpacking allocates as much as the entry claims, so running out of memory is an expected
    // failure and becomes a message.
    try {
        ZipJSONResult entry = extractJSONFromZip(bytes);
        if (!entry.json) return {std::nullopt, std::move(entry.error)};
        if (isBlank(*entry.json)) return {std::nullopt, emptyEntry(entry.entryName)};
        return {std::move(entry.json), {}};
    } catch (const std::bad_alloc&) {
        return {std::nullopt, std::string(kOutOfMemory)};
    }
}

// Takes the bytes by value so that plain JSON can be moved into the result without a second copy.
CheckedConfigurationFile unpackConfigurationFileBytes(std::string bytes, bool namedAsZip) {
    if (bytes.size() > maxConfigurationFileSize) return {std::nullopt, std::string(kTooLarge)};
    // Either sign is enough. An archive under another name is known by its first bytes, and a file
    // named .zip with other content gets a message about ZIP archives rather than about JSON
    // syntax.
    if (looksLikeZip(bytes) || namedAsZip) return unzipEntry(bytes);
    return {std::move(bytes), {}};
}

} // namespace

// A failed check passes its message through unchanged. The parameter owns the text, which keeps
// the view given to the decoder valid throughout the call.
ConfigurationFileResult buildConfigurationFile(CheckedConfigurationFile checked) {
    if (!checked.json) return {nullptr, std::move(checked.error)};
    return decodeConfigurationFile(*checked.json);
}

// Makes the same choices as unpackConfigurationFileBytes, but on a view, so plain JSON is decoded
// without being copied.
ConfigurationFileResult readConfigurationFileBytes(std::string_view bytes, bool namedAsZip) {
    if (bytes.size() > maxConfigurationFileSize) return {nullptr, std::string(kTooLarge)};
    if (looksLikeZip(bytes) || namedAsZip) return buildConfigurationFile(unzipEntry(bytes));
    return decodeConfigurationFile(bytes);
}

CheckedConfigurationFile checkConfigurationFile(const std::filesystem::path& path) {
    std::error_code ec;
    // The error_code overloads report failure through ec instead of throwing. status follows
    // symbolic links, so a link to a regular file is accepted.
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) return {std::nullopt, "The file does not exist."};
    if (!std::filesystem::is_regular_file(status)) return {std::nullopt, "The chosen item is not a file."};

    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return {std::nullopt, "The file could not be read: " + ec.message()};
    // Tested before the buffer is allocated, so an oversized file costs neither memory nor reading
    // time.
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
    // Comparing the count with the size measured earlier catches a file that became shorter in
    // between.
    if (in.bad() || static_cast<std::uintmax_t>(in.gcount()) != size)
        return {std::nullopt, "The file could not be read."};
    return unpackConfigurationFileBytes(std::move(bytes), isZipName(path));
}

ConfigurationFileResult loadConfigurationFile(const std::filesystem::path& path) {
    return buildConfigurationFile(checkConfigurationFile(path));
}

namespace {

// The file text written piece by piece, as Configuration::toJson(JsonForm::file).dump() writes it:
// the keys, which hold nearly all of it, one at a time, so that no tree of the whole document is
// built next to the configuration. Notes the path of the first number a file cannot hold.
class FileWriter {
public:
    std::string out;
    // Set at most once. Writing goes on after it is set, and encodeConfigurationFile refuses the
    // finished text.
    std::optional<std::string> nonFinite;
    // Of the first custom JSON text longer than a file may hold, and its length in characters.
    std::optional<std::string> longUserJSON;
    // Meaningful only when longUserJSON is set: the search also stores the count of a text that
    // turns out to fit.
    std::size_t longUserJSONLength = 0;

    // Stops the writing: the text so far is already larger than a file may be.
    struct TooLarge {};
    // Called after every value, so the text can pass the limit by little more than one value
    // before writing stops. A text of exactly the limit is accepted.
    void checkSize() const {
        if (out.size() > maxConfigurationFileSize) throw TooLarge{};
    }

    void name(std::string_view member) {
        if (!first_) out += ',';
        first_ = false;
        out += '"';
        out += member; // plain ASCII, which the JSON writer would not escape either
        out += "\":";
    }
    // The path serves only the messages and does not reach the text. An inner path is relative to
    // this value, so both are joined below.
    void value(const Json& json, const std::string& path) {
        // With path "rows", an empty inner path gives "rows", "[2]" gives "rows[2]" and "width"
        // gives "rows.width".
        auto joined = [&](const std::string& inner) {
            return inner.empty() ? path : inner.starts_with('[') ? path + inner : path + '.' + inner;
        };
        if (!nonFinite) {
            if (auto inner = findNonFiniteNumber(json)) nonFinite = joined(*inner);
        }
        if (!longUserJSON) {
            // A key's or a combo's target holds it; the reader refuses a file with a longer one.
            const auto inner = findValue(json, [&](const std::string* key, const Json& value) {
                // The key is null for the root and for array elements, so it is tested before it
                // is dereferenced.
                if (!key || *key != "userJSONContent" || !value.is_string()) return false;
                const std::string& text = value.get_ref<const std::string&>();
                // The length in bytes is never below the length in characters, so most texts need
                // no counting.
                if (text.size() <= maxUserJSONLength) return false;
                longUserJSONLength = characterCount(text);
                return longUserJSONLength > maxUserJSONLength;
            });
            if (inner) longUserJSON = joined(*inner);
        }
        // dump throws a Json::exception for text that is not valid UTF-8; encodeConfigurationFile
        // catches it.
        out += json.dump();
        checkSize();
    }
    void member(std::string_view member, const Json& json, const std::string& path) {
        name(member);
        value(json, join(path, member));
    }
    template <class Body>
    void object(Body&& body) {
        // first_ is shared by all nesting levels. Opening an object sets it so that the first
        // member gets no comma, and closing clears it because the enclosing object now has a
        // member. In {"a":{},"b":1} the inner object sets it, its end clears it, and "b" gets its
        // comma.
        out += '{';
        first_ = true;
        body();
        out += '}';
        first_ = false;
    }
    static std::string join(const std::string& path, std::string_view member) {
        // At the root there is no path yet, so the member name stands alone without a leading dot.
        return path.empty() ? std::string(member) : path + '.' + std::string(member);
    }

private:
    bool first_ = true;
};

void writeKey(FileWriter& w, const KeyboardKey& key, const std::string& path) {
    // The JSON tree of a key lives only for this call, which keeps memory use down to one key at a
    // time.
    w.value(key.toJson(JsonForm::file), path);
}

// The members of `owner` in its file coding's order and form; `nested` writes a member's value
// itself where keys are written one at a time, and says whether it did.
template <class Owner, class Nested>
void writeMembers(FileWriter& w, const Owner& owner, const std::string& path, Nested&& nested) {
    // Members are visited in the coding's own order, so the build fails if the file order of a
    // type differs from it: the text would then no longer match what toJson writes.
    static_assert(
        [] {
            const auto order = persist::detail::fileOrder<Owner>();
            for (std::size_t i = 0; i < order.size(); ++i)
                if (order[i] != i) return false;
            return true;
        }(),
        "the file form writes these members in the coding's order");
    w.object([&] {
        forEachStored<Owner>([&](const auto& member) {
            // Tested before the name is written, so a member left out of the file leaves neither a
            // name nor a comma.
            if (!member.isInFile(owner)) return;
            w.name(member.key);
            const std::string at = FileWriter::join(path, member.key);
            // The name is already written, so nested must either append exactly one complete value
            // and return true, or append nothing and return false.
            if (!nested(owner.*member.member, at)) w.value(member.toJson(owner, JsonForm::file), at);
        });
    });
}

void writeRows(FileWriter& w, const Rows& rows, const std::string& path) {
    writeMembers(w, rows, path, [&](const auto& value, const std::string& at) {
        using Value = std::remove_cvref_t<decltype(value)>;
        // The lambda is instantiated for every stored member's type, and if constexpr picks the
        // branch by type, not by name. The pointers are dereferenced without a test, so they must
        // not be null.
        if constexpr (std::is_same_v<Value, Rows::Keys>) {
            w.out += '[';
            std::size_t i = 0;
            for (const auto& key : value) {
                if (i > 0) w.out += ',';
                // i is raised only after its use in the path, so the third key is reported as
                // "[2]" and the comma test above sees how many keys were written before.
                writeKey(w, *key, at + '[' + std::to_string(i++) + ']');
            }
            w.out += ']';
            return true;
        } else if constexpr (std::is_same_v<Value, std::shared_ptr<KeyboardKey>>) {
            writeKey(w, *value, at);
            return true;
        } else {
            return false;
        }
    });
}

void writeDevice(FileWriter& w, const DeviceRows& device, const std::string& path) {
    writeMembers(w, device, path, [&](const auto& value, const std::string& at) {
        // Rows go through writeRows so that their keys are also written singly; the device's other
        // members are turned into JSON whole.
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, std::shared_ptr<Rows>>) {
            writeRows(w, *value, at);
            return true;
        } else {
            return false;
        }
    });
}

} // namespace

EncodedConfigurationFile encodeConfigurationFile(const Configuration& configuration) {
    // What the reader refuses in a file is not written (a row written before the caps may hold it).
    const auto tooMany = [](std::size_t count, std::size_t limit, const std::string& what) {
        return "The configuration holds " + std::to_string(count) + " " + what +
               ", more than a file may hold (at most " + std::to_string(limit) + "): delete some first.";
    };
    // Both counts are checked before any writing, so a configuration that cannot be saved is
    // refused cheaply. A count equal to the limit passes.
    if (const std::size_t combos = configuration.comboCount(); combos > maxConfigurationCombos)
        return {{}, tooMany(combos, maxConfigurationCombos, "combos")};
    if (const std::size_t steps = configuration.macroStepCount(); steps > maxConfigurationMacroSteps)
        return {{}, tooMany(steps, maxConfigurationMacroSteps, "macro steps")};
    FileWriter w;
    try {
        // Descends from configuration to keymap, device rows, rows and keys, extending the path at
        // each level. It starts empty, so paths begin with a top-level member name.
        writeMembers(w, configuration, "", [&](const auto& value, const std::string& at) {
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, std::shared_ptr<Keymap>>) {
                writeMembers(w, *value, at, [&](const auto& member, const std::string& memberAt) {
                    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(member)>, std::shared_ptr<DeviceRows>>) {
                        writeDevice(w, *member, memberAt);
                        return true;
                    } else {
                        return false;
                    }
                });
                return true;
            } else {
                return false;
            }
        });
        // The closing braces and brackets after the last value have not been measured yet.
        w.checkSize();
    } catch (const Json::exception&) {
        return {{}, "The configuration holds text that is not valid UTF-8."};
    } catch (const FileWriter::TooLarge&) {
        return {{}, fileOverBudgetText()};
    }
    // The text is complete here, but these notes mean that it does not hold the configuration
    // faithfully or that the reader would refuse it, so it is dropped. When both are set, only the
    // number is reported.
    if (w.nonFinite) return {{}, "The configuration holds a number that a file cannot hold (at " + *w.nonFinite + ")."};
    if (w.longUserJSON)
        return {{},
                tooLongText("The custom JSON at " + *w.longUserJSON, w.longUserJSONLength, maxUserJSONLength) +
                    " Shorten it first."};
    return {std::move(w.out), {}};
}

} // namespace kq
