#include "store/CodingCache.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "coding/Coding.h"
#include "model/document/Configuration.h"
#include "store/StoreWriter.h"

namespace kq {

// The members of the configuration, its keymap, devices and blocks are written here in the order
// and form of their toJson; the tests hold the two to the same text.

namespace {

constexpr std::array<std::string_view, kRowCount> kRowMembers{"row1", "row2", "row3", "row4", "row5", "row6"};
constexpr std::array<std::string_view, kRowCount> kIdMembers{"idsInOrderRow1", "idsInOrderRow2", "idsInOrderRow3",
                                                             "idsInOrderRow4", "idsInOrderRow5", "idsInOrderRow6"};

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
    constexpr std::array<std::string_view, 3> kDeviceMembers{"other", "main", "mouse"};
    constexpr std::array<std::string_view, 3> kBlockMembers{"mainRows", "subRows", "tenkeyRows"};
    constexpr std::array<std::string_view, 4> kArrowMembers{"arrow_left", "arrow_up", "arrow_down", "arrow_right"};
    using Range = std::pair<std::size_t, std::size_t>;
    struct BlockTexts {
        std::array<std::optional<std::vector<Range>>, kRowCount> rows;
        std::array<std::optional<Range>, 4> arrows;
    };
    // [device][block], as the text has them; a member given twice counts the last time, as the
    // reader takes it.
    std::array<std::array<std::optional<BlockTexts>, 3>, 3> blocks;

    const CompactScanner scan(coding);
    auto readBlock = [&](BlockTexts& block, std::size_t at) {
        return scan.object(at, [&](std::string_view name, std::size_t value) {
            if (const int row = positionOf(kRowMembers, name); row >= 0) {
                auto& keys = block.rows[static_cast<std::size_t>(row)].emplace();
                return scan.array(value, [&](std::size_t element) {
                    const std::size_t end = scan.skip(element);
                    keys.emplace_back(element, end);
                    return end;
                });
            }
            const std::size_t end = scan.skip(value);
            if (const int arrow = positionOf(kArrowMembers, name); arrow >= 0)
                block.arrows[static_cast<std::size_t>(arrow)] = Range{value, end};
            return end;
        });
    };
    const std::size_t end = scan.object(0, [&](std::string_view name, std::size_t value) {
        if (name != "keymap") return scan.skip(value);
        blocks = {};
        return scan.object(value, [&](std::string_view deviceName, std::size_t device) {
            const int d = positionOf(kDeviceMembers, deviceName);
            if (d < 0) return scan.skip(device);
            auto& deviceBlocks = blocks[static_cast<std::size_t>(d)];
            deviceBlocks = {};
            return scan.object(device, [&](std::string_view blockName, std::size_t block) {
                const int b = positionOf(kBlockMembers, blockName);
                if (b < 0) return scan.skip(block);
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
        for (RowIndex row : kAllRowIndexes) {
            const auto& ranges = texts.rows[indexOf(row)];
            const Rows::Keys& keys = rows.rowKeys(row);
            if (!ranges || ranges->size() != keys.size()) return false;
            for (std::size_t i = 0; i < keys.size(); ++i) found.push_back({(*ranges)[i], &keys[i]});
        }
        const std::array<const std::shared_ptr<KeyboardKey>*, 4> arrows{&rows.arrow_left(), &rows.arrow_up(),
                                                                        &rows.arrow_down(), &rows.arrow_right()};
        for (std::size_t i = 0; i < arrows.size(); ++i) {
            if (!texts.arrows[i]) return false;
            found.push_back({*texts.arrows[i], arrows[i]});
        }
        return true;
    };
    const Keymap& keymap = *configuration.keymap();
    const std::array<const DeviceRows*, 3> devices{keymap.other().get(), keymap.main().get(), keymap.mouse().get()};
    for (std::size_t d = 0; d < devices.size(); ++d) {
        const std::array<const Rows*, 3> rows{devices[d]->mainRows().get(), devices[d]->subRows().get(),
                                              devices[d]->tenkeyRows().get()};
        for (std::size_t b = 0; b < rows.size(); ++b) {
            if (!blocks[d][b] || !seedBlock(*blocks[d][b], *rows[b])) return false;
        }
    }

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
    std::string& out = draft.between;
    bool first = true;
    out += '{';
    appendName(out, first, "name");
    appendValue(out, Json(configuration.name()));
    appendName(out, first, "conditionDetailCollection");
    appendValue(out, configuration.conditionDetailCollection()->toJson());
    appendName(out, first, "displayKeySize");
    appendValue(out, Json(configuration.displayKeySize()));
    appendName(out, first, "selections");
    appendValue(out, configuration.selections()->toJson(JsonForm::lossless));
    appendName(out, first, "keymap");
    appendKeymap(draft, *configuration.keymap());
    if (draft.changed) return;
    appendName(out, first, "comboCollection");
    appendValue(out, configuration.comboCollection()->toJson(JsonForm::lossless));
    appendName(out, first, "macroCollection");
    appendValue(out, configuration.macroCollection()->toJson(JsonForm::lossless));
    out += '}';
}

void CodingCache::appendKeymap(Draft& draft, const Keymap& keymap) {
    std::string& out = draft.between;
    bool first = true;
    out += '{';
    appendName(out, first, "other");
    appendDevice(draft, *keymap.other());
    appendName(out, first, "main");
    appendDevice(draft, *keymap.main());
    appendName(out, first, "mouse");
    appendDevice(draft, *keymap.mouse());
    appendName(out, first, "validSections");
    appendValue(out, keymap.validSections()->toJson());
    appendName(out, first, "keycodeRegion");
    appendValue(out, kq::toJson(keymap.keycodeRegion()));
    out += '}';
}

void CodingCache::appendDevice(Draft& draft, const DeviceRows& device) {
    std::string& out = draft.between;
    bool first = true;
    out += '{';
    appendName(out, first, "sectionDetail");
    appendValue(out, device.sectionDetail()->toJson());
    appendName(out, first, "mainRows");
    appendRows(draft, *device.mainRows());
    appendName(out, first, "isEnableMain");
    appendValue(out, Json(device.isEnableMain()));
    appendName(out, first, "subRows");
    appendRows(draft, *device.subRows());
    appendName(out, first, "isEnableSub");
    appendValue(out, Json(device.isEnableSub()));
    appendName(out, first, "tenkeyRows");
    appendRows(draft, *device.tenkeyRows());
    appendName(out, first, "isEnableTenkey");
    appendValue(out, Json(device.isEnableTenkey()));
    out += '}';
}

void CodingCache::appendRows(Draft& draft, const Rows& rows) {
    std::string& out = draft.between;
    bool first = true;
    out += '{';
    for (RowIndex row : kAllRowIndexes) {
        appendName(out, first, kRowMembers[indexOf(row)]);
        out += '[';
        bool firstKey = true;
        for (const auto& key : rows.rowKeys(row)) {
            if (!firstKey) out += ',';
            firstKey = false;
            appendKey(draft, key);
        }
        out += ']';
    }
    for (RowIndex row : kAllRowIndexes) {
        appendName(out, first, kIdMembers[indexOf(row)]);
        // As CustomUUID::toJson() dumps, without building it: an id's text needs no escaping.
        out += '[';
        bool firstId = true;
        for (const CustomUUID& entry : rows.idsInOrder(row)) {
            if (!firstId) out += ',';
            firstId = false;
            out += "{\"id\":\"";
            out += entry.id.text();
            out += "\"}";
        }
        out += ']';
    }
    appendName(out, first, "enableArrowKeys");
    appendValue(out, Json(rows.enableArrowKeys()));
    appendName(out, first, "rowIndex_arrow");
    appendValue(out, kq::toJson(rows.rowIndex_arrow()));
    appendName(out, first, "arrow_left");
    appendKey(draft, rows.arrow_left());
    appendName(out, first, "arrow_up");
    appendKey(draft, rows.arrow_up());
    appendName(out, first, "arrow_down");
    appendKey(draft, rows.arrow_down());
    appendName(out, first, "arrow_right");
    appendKey(draft, rows.arrow_right());
    out += '}';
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
