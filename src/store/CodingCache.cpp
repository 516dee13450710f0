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
#include "model/actions/ComboCollection.h"
#include "model/document/Configuration.h"
#include "store/StoreWriter.h"

namespace kq {

// The members of the configuration, its keymap, devices and blocks are written here in the order
// and form of their toJson (from their descriptions, but for the keymap's and the combo matrix's);
// the tests hold the two to the same text.

namespace {

// Whether a described member holds `T`.
template <class T, class Member>
constexpr bool holds = std::is_same_v<typename std::remove_cvref_t<Member>::Type, T>;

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
// itself where parts are kept apart in it, and says whether it did.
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

// Whether `kept` is the text of `object` as it is now.
bool isCurrent(const std::weak_ptr<const void>& kept, const std::shared_ptr<const void>& object) {
    return !kept.owner_before(object) && !object.owner_before(kept) && !kept.expired();
}

} // namespace

const void* CodingCache::Draft::Part::object() const {
    return key ? static_cast<const void*>(key.get()) : static_cast<const void*>(list.get());
}

std::string CodingCache::Draft::Part::code() const {
    return key ? key->toJson(JsonForm::lossless).dump() : list->toJson(JsonForm::lossless).dump();
}

std::size_t CodingCache::size() const {
    return static_cast<std::size_t>(
        std::count_if(parts_.begin(), parts_.end(), [](const auto& entry) { return entry.second.isKey; }));
}

bool CodingCache::seed(const Configuration& configuration, Text codingText, std::span<const PartInCoding> stored) {
    clear();
    if (!codingText) return false;
    const std::string_view coding = *codingText;
    const std::optional<CodingPartTexts> texts = findCodingParts(coding);
    if (!texts) return false;

    // The parts in the order the coding visits them, each with the place of its text.
    struct Found {
        CodingRange range;
        std::shared_ptr<KeyboardKey> key;
        std::shared_ptr<ComboArray> list;
    };
    std::vector<Found> found;
    auto seedBlock = [&](const CodingPartTexts::Block& block, const Rows& rows) {
        bool all = true;
        std::size_t at = 0;
        forEachStored<Rows>([&](const auto& member) {
            const std::size_t i = at++;
            if constexpr (holds<Rows::Keys, decltype(member)>) {
                const auto& ranges = block.lists[i];
                const Rows::Keys& keys = rows.*member.member;
                if (!ranges || ranges->size() != keys.size()) all = false;
                else
                    for (std::size_t k = 0; k < keys.size(); ++k) found.push_back({(*ranges)[k], keys[k], nullptr});
            } else if constexpr (holds<std::shared_ptr<KeyboardKey>, decltype(member)>) {
                if (!block.keys[i]) all = false;
                else found.push_back({*block.keys[i], rows.*member.member, nullptr});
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
                    all =
                        all && texts->blocks[at][block] && seedBlock(*texts->blocks[at][block], *(rows.*member.member));
            });
        }
    });
    const ComboForEachCondition& combos = *configuration.comboCollection();
    for (SpecificCondition condition : allConditions())
        for (Layer layer : allLayers()) {
            const auto& range = texts->comboLists[static_cast<std::size_t>(condition)][static_cast<std::size_t>(layer)];
            if (!range) all = false;
            else found.push_back({*range, nullptr, combos.comboArray(condition, layer)});
        }
    if (!all) return false;

    // The layout in the text's own order, which need not be the order a coding writes.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.range.first < b.range.first; });
    auto layout = std::make_shared<Layout>();
    layout->size = coding.size();
    std::size_t at = 0;
    for (const Found& part : found) {
        if (part.range.first < at) {
            clear(); // one part's text inside another's
            return false;
        }
        layout->between.append(coding, at, part.range.first - at);
        const void* object = part.key ? static_cast<const void*>(part.key.get()) : part.list.get();
        PartText& kept = parts_[object];
        if (part.key) kept.object = part.key;
        else kept.object = part.list;
        kept.isKey = part.key != nullptr;
        kept.lastWrite = part.key ? part.key->lastWriteInTree() : part.list->lastWriteInTree();
        kept.offset = part.range.first;
        kept.size = part.range.second - part.range.first;
        layout->parts.push_back({layout->between.size(), object, kept.offset, kept.size});
        at = part.range.second;
    }
    layout->between.append(coding, at);
    layout_ = std::move(layout);
    text_ = std::move(codingText);
    takeStored(stored);
    return true;
}

void CodingCache::storedAs(std::span<const PartInCoding> stored) {
    if (layout_) takeStored(stored);
}

void CodingCache::takeStored(std::span<const PartInCoding> stored) {
    std::unordered_map<std::size_t, const PartInCoding*> storedAt;
    nextNumber_ = 1;
    for (const PartInCoding& part : stored) {
        storedAt.emplace(part.range.first, &part);
        nextNumber_ = std::max<std::uint32_t>(nextNumber_, part.number + 1);
    }
    for (const Layout::Slot& slot : layout_->parts) {
        PartText& kept = parts_[slot.object];
        const auto row = storedAt.find(slot.offset);
        const bool found =
            row != storedAt.end() && row->second->range == CodingRange{slot.offset, slot.offset + slot.size};
        kept.number = found ? row->second->number : 0;
        kept.stored = found;
    }
}

bool CodingCache::isText(const Layout& layout, std::string_view text) {
    if (text.size() != layout.size) return false;
    std::size_t at = 0, from = 0;
    for (const Layout::Slot& slot : layout.parts) {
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
    if (draft.changed || draft.between != layout_->between || draft.parts.size() != layout_->parts.size()) return false;
    for (std::size_t i = 0; i < draft.parts.size(); ++i) {
        if (draft.parts[i].at != layout_->parts[i].at || draft.parts[i].object() != layout_->parts[i].object)
            return false;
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
    // What was coded here is not in the store yet.
    for (const Draft::Part& part : plan->draft.parts)
        if (part.coded) part.kept->stored = false;
    text_ = std::make_shared<const std::string>(assemble(*plan, held ? std::string_view(*held) : previous));
    return text_;
}

std::optional<CodingChange> CodingCache::change(const Configuration& configuration, std::size_t sizeLimit) {
    std::optional<Plan> plan = makePlan(configuration, sizeLimit, !layout_);
    if (!plan) return std::nullopt;
    text_.reset(); // the store holds it once the change is written
    CodingChange change;
    change.rest = std::move(plan->draft.between);
    change.places.reserve(plan->layout->parts.size());
    for (Draft::Part& part : plan->draft.parts) {
        PartText& kept = *part.kept;
        if (kept.number == 0) kept.number = nextNumber_++;
        change.places.push_back({part.at, kept.number});
        if (part.coded) change.parts.push_back({kept.number, std::move(*part.coded)});
        // Current, but not in its row (it was coded for a whole text, or the row was not found
        // with it): the cache does not hold its text, so it is coded again.
        else if (!kept.stored) change.parts.push_back({kept.number, part.code()});
        kept.stored = true;
    }
    return change;
}

std::optional<CodingCache::Plan> CodingCache::makePlan(const Configuration& configuration, std::size_t sizeLimit,
                                                       bool codeAll) {
    ++generation_;
    keysCoded_ = 0;
    comboListsCoded_ = 0;
    Plan plan;
    Draft& draft = plan.draft;
    appendConfiguration(draft, configuration);

    std::size_t size = draft.between.size();
    bool allStored = true;
    for (Draft::Part& part : draft.parts) {
        if (!part.coded && codeAll) part.coded = part.code();
        if (part.coded) ++(part.key ? keysCoded_ : comboListsCoded_);
        size += part.coded ? part.coded->size() : part.kept->size;
        allStored = allStored && part.kept->stored && part.kept->number != 0;
    }
    lastSize_ = size;
    changedNothing_ = layout_ && keysCoded_ == 0 && comboListsCoded_ == 0 && allStored &&
                      draft.between == layout_->between &&
                      std::equal(draft.parts.begin(), draft.parts.end(), layout_->parts.begin(), layout_->parts.end(),
                                 [](const Draft::Part& part, const Layout::Slot& slot) {
                                     return part.at == slot.at && part.object() == slot.object;
                                 });
    // Too large: nothing is planned, and the kept texts keep pointing into the last text.
    if (size > sizeLimit) return std::nullopt;

    auto layout = std::make_shared<Layout>();
    layout->parts.reserve(draft.parts.size());
    // Every part's place in the new text, from the sizes alone; the kept texts are read where they
    // were before any of them moves.
    std::size_t out = 0, from = 0;
    for (Draft::Part& part : draft.parts) {
        out += part.at - from;
        from = part.at;
        const std::size_t partSize = part.coded ? part.coded->size() : part.kept->size;
        if (!part.coded) part.from = part.kept->offset;
        layout->parts.push_back({part.at, part.object(), out, partSize});
        out += partSize;
    }
    for (std::size_t i = 0; i < draft.parts.size(); ++i) {
        Draft::Part& part = draft.parts[i];
        PartText& kept = *part.kept;
        if (part.key) kept.object = part.key;
        else kept.object = part.list;
        kept.isKey = part.key != nullptr;
        kept.lastWrite = part.lastWrite;
        kept.offset = layout->parts[i].offset;
        kept.size = layout->parts[i].size;
        kept.usedIn = generation_;
    }
    layout->between = draft.between;
    layout->size = size;
    plan.layout = layout;
    layout_ = std::move(layout);
    // Parts no longer in the document (deleted, or the configuration took other objects).
    std::erase_if(parts_, [this](const auto& entry) { return entry.second.usedIn != generation_; });
    return plan;
}

std::string CodingCache::assemble(const Plan& plan, std::string_view last) {
    std::string out;
    out.reserve(plan.layout->size);
    const std::string& between = plan.layout->between;
    std::size_t from = 0;
    for (std::size_t i = 0; i < plan.draft.parts.size(); ++i) {
        const Layout::Slot& slot = plan.layout->parts[i];
        const Draft::Part& part = plan.draft.parts[i];
        out.append(between, from, slot.at - from);
        from = slot.at;
        if (part.coded) out += *part.coded;
        else out.append(last.substr(part.from, slot.size));
        // The text's fresh pages are touched a part at a time: on the store's thread, where it can
        // step aside while the window answers input.
        StoreWriter::stepAsideHere();
    }
    out.append(between, from);
    return out;
}

void CodingCache::appendConfiguration(Draft& draft, const Configuration& configuration) {
    appendMembers(draft.between, configuration, [&](const auto& value) {
        if (draft.changed) return true; // the check is over: nothing more is written
        using Value = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_same_v<Value, std::shared_ptr<Keymap>>) {
            appendKeymap(draft, *value);
            return true;
        } else if constexpr (std::is_same_v<Value, std::shared_ptr<ComboForEachCondition>>) {
            appendCombos(draft, *value);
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
                appendPart(draft, key, nullptr);
            }
            out += ']';
            return true;
        } else if constexpr (std::is_same_v<Value, std::shared_ptr<KeyboardKey>>) {
            appendPart(draft, value, nullptr);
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

// As ComboForEachCondition::toJson() writes it: every slot, each with every layer's list.
void CodingCache::appendCombos(Draft& draft, const ComboForEachCondition& combos) {
    std::string& out = draft.between;
    out += '{';
    bool firstCondition = true;
    for (SpecificCondition condition : allConditions()) {
        appendName(out, firstCondition, rawValue(condition));
        out += '{';
        bool firstLayer = true;
        for (Layer layer : allLayers()) {
            appendName(out, firstLayer, rawValue(layer));
            appendPart(draft, nullptr, combos.comboArray(condition, layer));
        }
        out += '}';
    }
    out += '}';
}

void CodingCache::appendPart(Draft& draft, std::shared_ptr<KeyboardKey> key, std::shared_ptr<ComboArray> list) {
    if (draft.changed) return;
    const std::uint64_t lastWrite = key ? key->lastWriteInTree() : list->lastWriteInTree();
    const void* object = key ? static_cast<const void*>(key.get()) : list.get();
    const std::shared_ptr<const void> owner =
        key ? std::shared_ptr<const void>(key) : std::shared_ptr<const void>(list);
    // The weak pointer fails for an object that died and left its address to a new one.
    auto current = [&](const PartText& kept) { return isCurrent(kept.object, owner) && kept.lastWrite == lastWrite; };
    if (draft.checking) {
        const auto kept = parts_.find(object);
        if (kept == parts_.end() || !current(kept->second)) draft.changed = true;
        else draft.parts.push_back({draft.between.size(), std::move(key), std::move(list), lastWrite, nullptr, {}});
        return;
    }
    PartText& kept = parts_[object];
    if (!isCurrent(kept.object, owner)) kept = PartText{}; // another object: its number and row are not this one's
    Draft::Part part{draft.between.size(), std::move(key), std::move(list), lastWrite, &kept, std::nullopt};
    if (!current(kept) || kept.size == 0) part.coded = part.code();
    draft.parts.push_back(std::move(part));
}

} // namespace kq
