/*
 * Cuts the compact JSON text of a configuration into a rest and its parts, and writes and reads
 * the list of places that ties the two together. splitCoding takes the byte ranges from
 * findCodingParts, in text order, copies what lies between them into the rest and numbers what it
 * leaves out. The search is one walk whose visitors return the end of the value they were handed,
 * so a single npos travels up through the nested calls and ends it. Which members are parts
 * follows from the described members of the model types, not from names spelled out here.
 */
#include "store/CodingParts.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "coding/Coding.h"
#include "model/document/Configuration.h"

namespace kq {

namespace {

// Where the values of a compact JSON text are, without reading them: enough to find the texts of
// the parts of a coding in one pass. Whitespace between tokens, or anything malformed, ends the
// search.
class CompactScanner {
public:
    static constexpr std::size_t npos = std::string_view::npos;

    explicit CompactScanner(std::string_view text) : text_(text) {}

    std::string_view text(std::size_t begin, std::size_t end) const { return text_.substr(begin, end - begin); }
    std::size_t size() const { return text_.size(); }

    // Calls visit(name, start of the value) for each member of the object at `at`; `visit`
    // returns the end of the value (npos when it is malformed). Returns the end of the object.
    // Names are read unescaped, as the reader reads them, so "\u0072ow1" is "row1".
    template <class Visit>
    std::size_t object(std::size_t at, Visit&& visit) const {
        if (at >= text_.size() || text_[at] != '{') return npos;
        ++at;
        if (at < text_.size() && text_[at] == '}') return at + 1;
        // Declared outside the loop because `name` may view it while visit() runs. The next
        // escaped name overwrites it, so a visitor must not keep the view.
        std::string unescaped;
        while (true) {
            const std::size_t nameEnd = skipString(at);
            if (nameEnd == npos || nameEnd >= text_.size() || text_[nameEnd] != ':') return npos;
            // nameEnd is just past the closing quote, so both quotes come off: for "row1" opening
            // at 1, nameEnd is 7 and the length is 7 - 1 - 2 = 4.
            std::string_view name = text_.substr(at + 1, nameEnd - at - 2);
            if (name.find('\\') != std::string_view::npos) {
                const Json parsed = Json::parse(text_.substr(at, nameEnd - at), nullptr, /*allow_exceptions=*/false);
                if (!parsed.is_string()) return npos;
                unescaped = parsed.get_ref<const std::string&>();
                name = unescaped;
            }
            const std::size_t end = visit(name, nameEnd + 1);
            if (end == npos || end >= text_.size()) return npos;
            if (text_[end] == '}') return end + 1;
            if (text_[end] != ',') return npos;
            at = end + 1;
        }
    }

    // Calls visit(start of the element) for each element of the array at `at`, as object() does.
    template <class Visit>
    std::size_t array(std::size_t at, Visit&& visit) const {
        if (at >= text_.size() || text_[at] != '[') return npos;
        ++at;
        if (at < text_.size() && text_[at] == ']') return at + 1;
        while (true) {
            const std::size_t end = visit(at);
            if (end == npos || end >= text_.size()) return npos;
            if (text_[end] == ']') return end + 1;
            if (text_[end] != ',') return npos;
            at = end + 1;
        }
    }

    // The end of the value that starts at `at`.
    std::size_t skip(std::size_t at) const {
        if (at >= text_.size()) return npos;
        const char first = text_[at];
        if (first == '"') return skipString(at);
        if (first != '{' && first != '[') {
            std::size_t end = at;
            while (end < text_.size() && text_[end] != ',' && text_[end] != '}' && text_[end] != ']') {
                if (isBlank(text_[end])) return npos;
                ++end;
            }
            // No bytes before the delimiter means a missing value, as in {"a":} or [1,].
            return end == at ? npos : end;
        }
        // One depth counts both kinds of bracket. In [{"a":1},2] it goes 1, 2, back to 1 at '}'
        // and 0 at ']', which gives 11, the offset just past the value.
        std::size_t depth = 0;
        for (std::size_t i = at; i < text_.size();) {
            const char c = text_[i];
            // Strings are jumped over whole, because brackets and blanks inside them are text and
            // must neither change the depth nor end the search.
            if (c == '"') {
                i = skipString(i);
                if (i == npos) return npos;
                continue;
            }
            if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (--depth == 0) return i + 1;
            } else if (isBlank(c)) {
                return npos;
            }
            ++i;
        }
        return npos;
    }

private:
    // Just past the closing quote of the string that opens at `at`.
    std::size_t skipString(std::size_t at) const {
        if (at >= text_.size() || text_[at] != '"') return npos;
        for (std::size_t from = at + 1;;) {
            const std::size_t quote = text_.find('"', from);
            if (quote == npos) return npos;
            // A quote ends the string only after an even number of backslashes: in \\" they pair
            // up and the quote closes, in \" the one backslash escapes it. The count needs no
            // lower bound, since it stops at the opening quote at the latest.
            std::size_t backslashes = 0;
            while (text_[quote - 1 - backslashes] == '\\') ++backslashes;
            if (backslashes % 2 == 0) return quote + 1;
            from = quote + 1;
        }
    }

    static bool isBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

    std::string_view text_;
};

// The position of `name` in `names`, or -1.
template <std::size_t N>
int positionOf(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

// Per described member of Owner, whether it holds `T`.
template <class Owner, class T>
consteval auto holding() {
    // Filled in the order forEachStored visits the members. findCodingParts looks things up here
    // with a position found in storedKeys of the same type, so both must keep one order.
    std::array<bool, storedCount<Owner>> out{};
    std::size_t at = 0;
    forEachStored<Owner>([&](const auto& member) {
        out[at++] = std::is_same_v<typename std::remove_cvref_t<decltype(member)>::Type, T>;
    });
    return out;
}

template <class Members, std::size_t N>
int positionIn(const std::array<Members, N>& members, std::string_view name) {
    for (std::size_t i = 0; i < N; ++i)
        if (rawValue(members[i]) == name) return static_cast<int>(i);
    return -1;
}

} // namespace

// Places {5, 1} and {6, 2} become "5:1,6:2"; no places give an empty text, which readPlaces takes
// back as an empty list.
std::string placesText(const std::vector<PartPlace>& places) {
    std::string text;
    text.reserve(places.size() * 12);
    for (const PartPlace& place : places) {
        if (!text.empty()) text += ',';
        text += std::to_string(place.at);
        text += ':';
        text += std::to_string(place.number);
    }
    return text;
}

std::optional<std::vector<PartPlace>> readPlaces(std::string_view text, std::size_t restSize) {
    std::vector<PartPlace> places;
    if (text.empty()) return places;
    std::set<std::uint32_t> numbers;
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    const auto number = [&](auto& value) {
        // Digits only: from_chars would take a sign.
        if (at == end || *at < '0' || *at > '9') return false;
        // A value too large for its type comes back as an error, so 4294967296 is refused as a
        // part number rather than wrapped to 0.
        const auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc()) return false;
        at = next;
        return true;
    };
    for (;;) {
        PartPlace place;
        // The tests run left to right and each consumes what it accepts, so `at` is compared with
        // `end` before every read. After a comma the loop demands another place, which refuses a
        // trailing comma as in "5:1,".
        if (!number(place.at) || at == end || *at++ != ':' || !number(place.number)) return std::nullopt;
        // With a rest of 14 bytes, "5:1,6:2" passes and "6:1,5:2" does not. Two parts at the same
        // place are accepted, and so is a place at the very end of the rest.
        if (place.number == 0 || place.at > restSize || (!places.empty() && place.at < places.back().at) ||
            !numbers.insert(place.number).second)
            return std::nullopt;
        places.push_back(place);
        if (at == end) return places;
        if (*at++ != ',') return std::nullopt;
    }
}

std::vector<CodingRange> CodingPartTexts::ranges() const {
    std::vector<CodingRange> all;
    for (const auto& device : blocks)
        for (const auto& block : device) {
            if (!block) continue;
            for (const auto& list : block->lists)
                if (list) all.insert(all.end(), list->begin(), list->end());
            for (const auto& key : block->keys)
                if (key) all.push_back(*key);
        }
    for (const auto& condition : comboLists)
        for (const auto& list : condition)
            if (list) all.push_back(*list);
    // The loops above go by device, block and member, which need not be the order in the text,
    // while the cutting in splitCoding relies on ascending ranges. They do not overlap, as each
    // covers a separate value.
    std::sort(all.begin(), all.end());
    return all;
}

std::optional<CodingPartTexts> findCodingParts(std::string_view coding) {
    // The keymap's members that are devices, by their described positions.
    constexpr auto kKeymapMembers = storedKeys<Keymap>();
    constexpr auto kDevices = holding<Keymap, std::shared_ptr<DeviceRows>>();
    constexpr auto kDeviceBlocks = storedKeys<DeviceRows>();
    constexpr auto kBlocks = holding<DeviceRows, std::shared_ptr<Rows>>();
    // A block's members that hold keys, by their described positions: its rows, its arrow keys.
    constexpr auto kBlockMembers = storedKeys<Rows>();
    constexpr auto kKeyLists = holding<Rows, Rows::Keys>();
    constexpr auto kKeys = holding<Rows, std::shared_ptr<KeyboardKey>>();
    constexpr std::string_view kKeymap = storedKeyHolding<Configuration, std::shared_ptr<Keymap>>();
    constexpr std::string_view kCombos = storedKeyHolding<Configuration, std::shared_ptr<ComboForEachCondition>>();

    // Filled while the search is still going, so it can hold ranges with an npos end; it is
    // returned only when the whole text was accepted.
    CodingPartTexts found;
    const CompactScanner scan(coding);
    auto readBlock = [&](CodingPartTexts::Block& block, std::size_t at) {
        return scan.object(at, [&](std::string_view name, std::size_t value) {
            const int member = positionOf(kBlockMembers, name);
            if (member >= 0 && kKeyLists[static_cast<std::size_t>(member)]) {
                // emplace() drops the ranges of an earlier list of the same name, whose text then
                // stays in the rest.
                auto& keys = block.lists[static_cast<std::size_t>(member)].emplace();
                return scan.array(value, [&](std::size_t element) {
                    const std::size_t end = scan.skip(element);
                    keys.emplace_back(element, end);
                    return end;
                });
            }
            const std::size_t end = scan.skip(value);
            if (member >= 0 && kKeys[static_cast<std::size_t>(member)])
                block.keys[static_cast<std::size_t>(member)] = CodingRange{value, end};
            return end;
        });
    };
    auto readKeymap = [&](std::size_t value) {
        // A repeated keymap starts from nothing, so devices given only in the earlier one leave no
        // ranges behind. A keymap that is not an object ends the search, and the text has no
        // parts.
        found.blocks = {};
        return scan.object(value, [&](std::string_view deviceName, std::size_t device) {
            const int d = positionOf(kKeymapMembers, deviceName);
            if (d < 0 || !kDevices[static_cast<std::size_t>(d)]) return scan.skip(device);
            auto& deviceBlocks = found.blocks[static_cast<std::size_t>(d)];
            deviceBlocks = {};
            return scan.object(device, [&](std::string_view blockName, std::size_t block) {
                const int b = positionOf(kDeviceBlocks, blockName);
                if (b < 0 || !kBlocks[static_cast<std::size_t>(b)]) return scan.skip(block);
                return readBlock(deviceBlocks[static_cast<std::size_t>(b)].emplace(), block);
            });
        });
    };
    auto readCombos = [&](std::size_t value) {
        found.comboLists = {};
        return scan.object(value, [&](std::string_view conditionName, std::size_t condition) {
            const int c = positionIn(allConditions(), conditionName);
            if (c < 0) return scan.skip(condition);
            auto& lists = found.comboLists[static_cast<std::size_t>(c)];
            lists = {};
            return scan.object(condition, [&](std::string_view layerName, std::size_t list) {
                const std::size_t end = scan.skip(list);
                if (const int l = positionIn(allLayers(), layerName); l >= 0)
                    lists[static_cast<std::size_t>(l)] = CodingRange{list, end};
                return end;
            });
        });
    };
    const std::size_t end = scan.object(0, [&](std::string_view name, std::size_t value) {
        if (name == kKeymap) return readKeymap(value);
        if (name == kCombos) return readCombos(value);
        return scan.skip(value);
    });
    // Catches both a failed walk, as npos is never a size, and bytes after the closing brace.
    if (end != coding.size()) return std::nullopt;
    return found;
}

SplitCoding splitCoding(std::string_view coding) {
    SplitCoding split;
    std::vector<CodingRange> ranges;
    if (const auto found = findCodingParts(coding)) ranges = found->ranges();
    std::size_t from = 0;
    std::size_t rest = coding.size();
    for (const CodingRange& range : ranges) rest -= range.second - range.first;
    split.rest.reserve(rest);
    for (const CodingRange& range : ranges) {
        // For 20 bytes with parts at [5, 8) and [9, 12): the rest gets 5 bytes and place 5:1, then
        // the one byte between and place 6:2, then the last 8, 14 in all. The place is taken after
        // the append, as it counts the bytes of the rest before the part.
        split.rest.append(coding.substr(from, range.first - from));
        const auto number = static_cast<std::uint32_t>(split.places.size() + 1);
        split.places.push_back({split.rest.size(), number});
        split.parts.push_back({number, range});
        from = range.second;
    }
    split.rest.append(coding.substr(from));
    return split;
}

} // namespace kq
