#include "store/CodingCache.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "coding/Coding.h"
#include "model/StoredMembers.h"
#include "model/document/Configuration.h"
#include "store/StoreWriter.h"

namespace kq {

// The members of the configuration, its keymap, devices and blocks are written here in the order
// and form of their toJson (from their descriptions, but for the keymap's); the tests hold the two
// to the same text.

namespace {

// Whether a described member holds `T`.
template <class T, class Member>
constexpr bool holds = std::is_same_v<typename std::remove_cvref_t<Member>::Type, T>;

// Per described member of Owner, whether it holds `T`.
template <class Owner, class T>
consteval auto holding() {
    std::array<bool, storedCount<Owner>> out{};
    std::size_t at = 0;
    forEachStored<Owner>([&](const auto& member) { out[at++] = holds<T, decltype(member)>; });
    return out;
}

// Opens the next member: a comma unless it is the first, then the quoted name and a colon. The
// names are plain ASCII, which the JSON writer would not escape either.
void appendName(std::string& out, bool& first, std::string_view name) {
    if (!first) out += ',';
    first = false;
    out += '"';
    out += name;
    out += "\":";
}

void appendValue(std::string& out, const Json& value) { out += value.dump(); }

// The members of `owner` in its lossless coding's order and form; `nested` writes a member's value
// itself where keys are kept apart in it, and says whether it did.
template <class Owner, class Nested>
void appendMembers(std::string& out, const Owner& owner, Nested&& nested) {
    bool first = true;
    out += '{';
    forEachStored<Owner>([&](const auto& member) {
        if (!member.isInLossless(owner)) return;
        appendName(out, first, member.key);
        if (!nested(owner.*member.member)) appendValue(out, member.toJson(owner, JsonForm::lossless));
    });
    out += '}';
}

// Where the values of a compact JSON text are, without reading them: enough to find the texts of
// the keys in a stored coding in one pass. Whitespace between tokens, or anything malformed, ends
// the search (the caller then codes the keys afresh).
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
        std::string unescaped;
        while (true) {
            const std::size_t nameEnd = skipString(at);
            if (nameEnd == npos || nameEnd >= text_.size() || text_[nameEnd] != ':') return npos;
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
            return end == at ? npos : end;
        }
        std::size_t depth = 0;
        for (std::size_t i = at; i < text_.size();) {
            const char c = text_[i];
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

} // namespace

bool CodingCache::seed(const Configuration& configuration, Text codingText) {
    clear();
    if (!codingText) return false;
    const std::string_view coding = *codingText;
    // The keymap's members that are devices, by their described positions.
    constexpr auto kKeymapMembers = storedKeys<Keymap>();
    constexpr auto kDevices = holding<Keymap, std::shared_ptr<DeviceRows>>();
    // A block's members that hold keys, by their described positions: its rows, its arrow keys.
    constexpr auto kBlockMembers = storedKeys<Rows>();
    constexpr auto kKeyLists = holding<Rows, Rows::Keys>();
    constexpr auto kKeys = holding<Rows, std::shared_ptr<KeyboardKey>>();
    constexpr auto kDeviceBlocks = storedKeys<DeviceRows>();
    using Range = std::pair<std::size_t, std::size_t>;
    struct BlockTexts {
        std::array<std::optional<std::vector<Range>>, storedCount<Rows>> lists;
        std::array<std::optional<Range>, storedCount<Rows>> keys;
    };
    // [device][block by its described position], as the text has them; a member given twice counts
    // the last time, as the reader takes it.
    std::array<std::array<std::optional<BlockTexts>, storedCount<DeviceRows>>, storedCount<Keymap>> blocks;

    const CompactScanner scan(coding);
    auto readBlock = [&](BlockTexts& block, std::size_t at) {
        return scan.object(at, [&](std::string_view name, std::size_t value) {
            const int member = positionOf(kBlockMembers, name);
            if (member >= 0 && kKeyLists[static_cast<std::size_t>(member)]) {
                auto& keys = block.lists[static_cast<std::size_t>(member)].emplace();
                return scan.array(value, [&](std::size_t element) {
                    const std::size_t end = scan.skip(element);
                    keys.emplace_back(element, end);
                    return end;
                });
            }
            const std::size_t end = scan.skip(value);
            if (member >= 0 && kKeys[static_cast<std::size_t>(member)])
                block.keys[static_cast<std::size_t>(member)] = Range{value, end};
            return end;
        });
    };
    const std::size_t end = scan.object(0, [&](std::string_view name, std::size_t value) {
        if (name != storedKeyHolding<Configuration, std::shared_ptr<Keymap>>()) return scan.skip(value);
        blocks = {};
        return scan.object(value, [&](std::string_view deviceName, std::size_t device) {
            const int d = positionOf(kKeymapMembers, deviceName);
            if (d < 0 || !kDevices[static_cast<std::size_t>(d)]) return scan.skip(device);
            auto& deviceBlocks = blocks[static_cast<std::size_t>(d)];
            deviceBlocks = {};
            return scan.object(device, [&](std::string_view blockName, std::size_t block) {
                const int b = positionOf(kDeviceBlocks, blockName);
                if (b < 0 || !holding<DeviceRows, std::shared_ptr<Rows>>()[static_cast<std::size_t>(b)])
                    return scan.skip(block);
                return readBlock(deviceBlocks[static_cast<std::size_t>(b)].emplace(), block);
            });
        });
    });
    if (end != coding.size()) return false;

    // The keys in the order appendRows visits them, each with the place of its text.
    struct Found {
        Range range;
        const std::shared_ptr<KeyboardKey>* key;
    };
    std::vector<Found> found;
    auto seedBlock = [&](const BlockTexts& texts, const Rows& rows) {
        bool all = true;
        std::size_t at = 0;
        forEachStored<Rows>([&](const auto& member) {
            const std::size_t i = at++;
            if constexpr (holds<Rows::Keys, decltype(member)>) {
                const auto& ranges = texts.lists[i];
                const Rows::Keys& keys = rows.*member.member;
                if (!ranges || ranges->size() != keys.size()) all = false;
                else
                    for (std::size_t k = 0; k < keys.size(); ++k) found.push_back({(*ranges)[k], &keys[k]});
            } else if constexpr (holds<std::shared_ptr<KeyboardKey>, decltype(member)>) {
                if (!texts.keys[i]) all = false;
                else found.push_back({*texts.keys[i], &(rows.*member.member)});
            }
        });
        return all;
    };
    const Keymap& keymap = *configuration.keymap();
    bool all = true;
    std::size_t d = 0;
    forEachStored<Keymap>([&](const auto& device) {
        const std::size_t at = d++;
        if constexpr (holds<std::shared_ptr<DeviceRows>, decltype(device)>) {
            const DeviceRows& rows = *(keymap.*device.member);
            std::size_t b = 0;
            forEachStored<DeviceRows>([&](const auto& member) {
                const std::size_t block = b++;
                if constexpr (holds<std::shared_ptr<Rows>, decltype(member)>)
                    all = all && blocks[at][block] && seedBlock(*blocks[at][block], *(rows.*member.member));
            });
        }
    });
    if (!all) return false;

    // The layout in the text's own order, which need not be the order a coding writes.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.range.first < b.range.first; });
    auto layout = std::make_shared<Layout>();
    layout->size = coding.size();
    std::size_t at = 0;
    for (const Found& key : found) {
        if (key.range.first < at) return false; // one key's text inside another's
        layout->between.append(coding, at, key.range.first - at);
        layout->keys.push_back(
            {layout->between.size(), key.key->get(), key.range.first, key.range.second - key.range.first});
        at = key.range.second;
    }
    layout->between.append(coding, at);
    for (const Found& key : found) {
        KeyText& kept = keys_[key.key->get()];
        kept.key = *key.key;
        kept.lastWrite = (*key.key)->lastWriteInTree();
        kept.offset = key.range.first;
        kept.size = key.range.second - key.range.first;
    }
    layout_ = std::move(layout);
    text_ = std::move(codingText);
    return true;
}

bool CodingCache::isText(const Layout& layout, std::string_view text) {
    if (text.size() != layout.size) return false;
    std::size_t at = 0, from = 0;
    for (const Layout::Slot& slot : layout.keys) {
        const std::string_view between = std::string_view(layout.between).substr(from, slot.at - from);
        if (text.substr(at, between.size()) != between) return false;
        at += between.size();
        from = slot.at;
        if (slot.offset != at) return false;
        at += slot.size;
    }
    return text.substr(at) == std::string_view(layout.between).substr(from);
}

bool CodingCache::unchanged(const Configuration& configuration) {
    if (!layout_) return false; // nothing coded or seeded yet
    Draft draft;
    draft.checking = true;
    appendConfiguration(draft, configuration);
    if (draft.changed || draft.between != layout_->between || draft.keys.size() != layout_->keys.size()) return false;
    for (std::size_t i = 0; i < draft.keys.size(); ++i) {
        if (draft.keys[i].at != layout_->keys[i].at || draft.keys[i].key.get() != layout_->keys[i].key) return false;
    }
    return true;
}

CodingCache::Text CodingCache::encodeShared(const Configuration& configuration, std::string_view previous,
                                            std::size_t sizeLimit) {
    // Where the kept texts are copied from; without the last text they are coded again.
    const Text held = text_;
    const bool haveLast = held || (layout_ && isText(*layout_, previous));
    std::optional<Plan> plan = makePlan(configuration, sizeLimit, !haveLast);
    if (!plan) return nullptr;
    text_ = std::make_shared<const std::string>(plan->assembleFrom(held ? std::string_view(*held) : previous));
    return text_;
}

std::optional<CodingCache::Plan> CodingCache::plan(const Configuration& configuration, std::size_t sizeLimit) {
    std::optional<Plan> plan = makePlan(configuration, sizeLimit, !layout_);
    if (plan) text_.reset();
    return plan;
}

std::optional<CodingCache::Plan> CodingCache::makePlan(const Configuration& configuration, std::size_t sizeLimit,
                                                       bool codeAll) {
    ++generation_;
    keysCoded_ = 0;
    Draft draft;
    appendConfiguration(draft, configuration);

    std::size_t size = draft.between.size();
    for (Draft::Key& key : draft.keys) {
        if (!key.coded && codeAll) key.coded = key.key->toJson(JsonForm::lossless).dump();
        if (key.coded) ++keysCoded_;
        size += key.coded ? key.coded->size() : key.kept->size;
    }
    lastSize_ = size;
    changedNothing_ = layout_ && keysCoded_ == 0 && draft.between == layout_->between &&
                      std::equal(draft.keys.begin(), draft.keys.end(), layout_->keys.begin(), layout_->keys.end(),
                                 [](const Draft::Key& key, const Layout::Slot& slot) {
                                     return key.at == slot.at && key.key.get() == slot.key;
                                 });
    // Too large: nothing is planned, and the kept texts keep pointing into the last text.
    if (size > sizeLimit) return std::nullopt;

    Plan plan;
    plan.previous_ = layout_;
    plan.held_ = text_;
    plan.size_ = size;
    plan.pieces_.reserve(draft.keys.size());
    auto layout = std::make_shared<Layout>();
    layout->keys.reserve(draft.keys.size());
    // Every key's place in the new text, from the sizes alone; the kept texts are read where they
    // were before any of them moves.
    std::size_t out = 0, from = 0;
    for (Draft::Key& key : draft.keys) {
        out += key.at - from;
        from = key.at;
        const std::size_t keySize = key.coded ? key.coded->size() : key.kept->size;
        if (!key.coded) plan.copies_ = true;
        plan.pieces_.push_back({key.coded ? 0 : key.kept->offset, std::move(key.coded)});
        layout->keys.push_back({key.at, key.key.get(), out, keySize});
        out += keySize;
    }
    for (std::size_t i = 0; i < draft.keys.size(); ++i) {
        Draft::Key& key = draft.keys[i];
        key.kept->key = std::move(key.key);
        key.kept->lastWrite = key.lastWrite;
        key.kept->offset = layout->keys[i].offset;
        key.kept->size = layout->keys[i].size;
        key.kept->usedIn = generation_;
    }
    layout->between = std::move(draft.between);
    layout->size = size;
    plan.layout_ = layout;
    layout_ = std::move(layout);
    if (!plan.copies_) plan.held_.reset();
    // Keys no longer in the document (deleted, or the configuration took other objects).
    std::erase_if(keys_, [this](const auto& entry) { return entry.second.usedIn != generation_; });
    return plan;
}

CodingCache::Text CodingCache::Plan::assemble(std::string_view last) const {
    if (held_) return std::make_shared<const std::string>(assembleFrom(*held_));
    if (copies_ && !(previous_ && isText(*previous_, last))) return nullptr;
    return std::make_shared<const std::string>(assembleFrom(last));
}

std::string CodingCache::Plan::assembleFrom(std::string_view last) const {
    std::string out;
    out.reserve(size_);
    const std::string& between = layout_->between;
    std::size_t from = 0;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        const Layout::Slot& slot = layout_->keys[i];
        out.append(between, from, slot.at - from);
        from = slot.at;
        if (pieces_[i].coded) out += *pieces_[i].coded;
        else out.append(last.substr(pieces_[i].from, slot.size));
        // The text's fresh pages are touched a piece at a time: on the store's thread, where it
        // can step aside while the window answers input.
        StoreWriter::stepAsideHere();
    }
    out.append(between, from);
    return out;
}

void CodingCache::appendConfiguration(Draft& draft, const Configuration& configuration) {
    appendMembers(draft.between, configuration, [&](const auto& value) {
        if (draft.changed) return true; // the check is over: nothing more is written
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, std::shared_ptr<Keymap>>) {
            appendKeymap(draft, *value);
            return true;
        } else {
            return false;
        }
    });
}

void CodingCache::appendKeymap(Draft& draft, const Keymap& keymap) {
    appendMembers(draft.between, keymap, [&](const auto& value) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, std::shared_ptr<DeviceRows>>) {
            appendDevice(draft, *value);
            return true;
        } else {
            return false;
        }
    });
}

void CodingCache::appendDevice(Draft& draft, const DeviceRows& device) {
    appendMembers(draft.between, device, [&](const auto& value) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, std::shared_ptr<Rows>>) {
            appendRows(draft, *value);
            return true;
        } else {
            return false;
        }
    });
}

void CodingCache::appendRows(Draft& draft, const Rows& rows) {
    std::string& out = draft.between;
    appendMembers(out, rows, [&](const auto& value) {
        using Value = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_same_v<Value, Rows::Keys>) {
            out += '[';
            bool firstKey = true;
            for (const auto& key : value) {
                if (!firstKey) out += ',';
                firstKey = false;
                appendKey(draft, key);
            }
            out += ']';
            return true;
        } else if constexpr (std::is_same_v<Value, std::shared_ptr<KeyboardKey>>) {
            appendKey(draft, value);
            return true;
        } else if constexpr (std::is_same_v<Value, std::vector<CustomUUID>>) {
            // As CustomUUID::toJson() dumps, without building it: an id's text needs no escaping.
            out += '[';
            bool firstId = true;
            for (const CustomUUID& entry : value) {
                if (!firstId) out += ',';
                firstId = false;
                out += "{\"id\":\"";
                out += entry.id.text();
                out += "\"}";
            }
            out += ']';
            return true;
        } else {
            return false;
        }
    });
}

void CodingCache::appendKey(Draft& draft, const std::shared_ptr<KeyboardKey>& key) {
    if (draft.changed) return;
    const std::uint64_t lastWrite = key->lastWriteInTree();
    // The weak pointer fails for a key that died and left its address to a new one.
    auto isCurrent = [&](const KeyText& kept) { return kept.key.lock() == key && kept.lastWrite == lastWrite; };
    if (draft.checking) {
        const auto kept = keys_.find(key.get());
        if (kept == keys_.end() || !isCurrent(kept->second)) draft.changed = true;
        else draft.keys.push_back({draft.between.size(), key, lastWrite, nullptr, std::nullopt});
        return;
    }
    KeyText& kept = keys_[key.get()];
    std::optional<std::string> coded;
    if (!isCurrent(kept) || kept.size == 0) coded = key->toJson(JsonForm::lossless).dump();
    draft.keys.push_back({draft.between.size(), key, lastWrite, &kept, std::move(coded)});
}

} // namespace kq
