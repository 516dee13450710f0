#include "store/ConfigurationReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "coding/JsonReader.h"
#include "keycodes/FromKeycode.h"
#include "keycodes/ToKeycode.h"
#include "model/ChangeHub.h"
#include "model/Limits.h"
#include "model/StoredMembers.h"
#include "model/actions/DefaultMacro.h"
#include "model/actions/Macro.h"
#include "model/actions/MultiTapHoldCollection.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/ToDetail.h"
#include "model/actions/ToDetail_macro.h"
#include "model/actions/WithModifier.h"
#include "model/document/Configuration.h"
#include "model/document/DeviceDetail.h"
#include "model/document/FromDetail.h"
#include "model/document/PaletteTabs.h"
#include "model/document/PrebuiltKeys.h"
#include "model/document/RowIndex.h"

namespace kq {
namespace {

// A fixed set of names, each with a value, looked up by hash (open addressing), so that finding a
// member costs the same however many names its object may have.
class NameTable {
public:
    NameTable() = default;
    NameTable(std::initializer_list<std::pair<std::string_view, int>> entries) {
        for (const auto& [name, value] : entries) add(name, value);
    }
    // A name added before takes the new value.
    NameTable& add(std::string_view name, int value) {
        const auto kept =
            std::find_if(entries_.begin(), entries_.end(), [&](const auto& entry) { return entry.first == name; });
        if (kept != entries_.end()) kept->second = value;
        else entries_.emplace_back(name, value);
        rebuild();
        return *this;
    }
    template <class Names>
    NameTable& addEach(const Names& names, int value) {
        for (std::string_view name : names) entries_.emplace_back(name, value);
        rebuild();
        return *this;
    }
    // Each name with its position in `names`, counted from `first`.
    template <class Names>
    NameTable& addPositions(const Names& names, int first) {
        for (std::string_view name : names) entries_.emplace_back(name, first++);
        rebuild();
        return *this;
    }
    // Each name with its position in `names`.
    template <class Names>
    static NameTable positions(const Names& names) {
        NameTable table;
        int at = 0;
        for (std::string_view name : names) table.entries_.emplace_back(name, at++);
        table.rebuild();
        return table;
    }
    int find(std::string_view name, int missing) const {
        if (cells_.empty()) return missing;
        for (std::size_t cell = hash(name) & mask_;; cell = (cell + 1) & mask_) {
            const int entry = cells_[cell];
            if (entry < 0) return missing;
            if (entries_[static_cast<std::size_t>(entry)].first == name)
                return entries_[static_cast<std::size_t>(entry)].second;
        }
    }

private:
    // Of the first and last eight bytes and the length, which tell the names of one table apart
    // well enough (a name's whole text is compared anyway) at a fraction of a full hash's cost. Read
    // as whole words (the last one overlapping the first in a name of 9 to 15 bytes): a copy of a
    // length known only at run time is a call, and a name is looked up for every member read.
    static std::size_t hash(std::string_view name) {
        const std::size_t size = name.size();
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        if (size >= 8) {
            std::memcpy(&head, name.data(), 8);
            if (size > 8) std::memcpy(&tail, name.data() + size - 8, 8);
        } else {
            for (std::size_t i = 0; i < size; ++i)
                head |= std::uint64_t(static_cast<unsigned char>(name[i])) << (8 * i);
        }
        const std::uint64_t h = head * 0x9E3779B97F4A7C15ull ^ (tail + size) * 0xC2B2AE3D27D4EB4Full;
        return static_cast<std::size_t>(h ^ (h >> 32));
    }
    void rebuild() {
        std::size_t size = 8;
        while (size < entries_.size() * 4) size *= 2;
        cells_.assign(size, -1);
        mask_ = size - 1;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            std::size_t cell = hash(entries_[i].first) & mask_;
            while (cells_[cell] >= 0) cell = (cell + 1) & mask_;
            cells_[cell] = static_cast<int>(i);
        }
    }
    std::vector<std::pair<std::string_view, int>> entries_;
    std::vector<int> cells_;
    std::size_t mask_ = 0;
};

// The categories of a key code family (the members of its keyed form), each with its position.
const NameTable& keycodeCategories(bool toKeycodes) {
    auto categoriesOf = [](const KeycodeFamilyTable& family) {
        NameTable table;
        int at = 0;
        for (const KeycodeCategoryInfo& category : family.categories()) table.add(category.storedKey, at++);
        return table;
    };
    static const NameTable from = categoriesOf(FromKeycode::table());
    static const NameTable to = categoriesOf(ToKeycode::table());
    return toKeycodes ? to : from;
}

} // namespace

// Builds a key straight from the events of its JSON text, as KeyboardKey::fromJson builds it from
// a tree, without the tree (but for a target's multi-tap list, which the reader hands it whole). It
// takes only what fromJson takes without complaint: anything else (a member of the wrong kind, one
// missing or given twice) stops it; the reader then reads the input past members that later ones
// replace, or as a tree, which refuses it exactly as before.
class KeyEvents {
public:
    std::size_t depth() const { return depth_; }
    void clear() {
        depth_ = 0;
        key_.reset();
        source_.reset();
        target_.reset();
        output_.reset();
        modifiers_.reset();
    }

    // The key's object begins.
    void beginKey() {
        depth_ = 0;
        key_ = std::make_shared<KeyboardKey>(KeyboardKey::DecodeTag{});
        setStoredValuesToDefaults(*key_);
        push(Kind::key, 0);
    }
    bool open(std::string_view member, bool isArray) {
        if (isArray) return fail();
        Frame& top = frames_[depth_ - 1];
        switch (top.kind) {
        case Kind::key: {
            const int field = fieldsOf<KeyboardKey>().find(member, -1);
            if (!note(top, field)) return false;
            if (partOf<KeyboardKey>(field) == Part::fromDetail) {
                source_ = std::make_shared<FromDetail>(FromDetail::Bare{});
                return push(Kind::fromDetail, field);
            }
            if (partOf<KeyboardKey>(field) == Part::conditions) {
                slots_ = {};
                return push(Kind::conditions, field);
            }
            return fail();
        }
        case Kind::fromDetail: return openKeycode<FromDetail>(top, member);
        case Kind::output: return openKeycode<OutputAndDisplay>(top, member);
        case Kind::keycode: {
            const int category = keycodeCategories(keycodeIsTo_).find(member, -1);
            if (category < 0 || ++categories_ > 1) return fail();
            payloadRead_ = false;
            return push(Kind::payload, category);
        }
        case Kind::conditions: {
            const int slot = conditionSlots().find(member, -1);
            if (!note(top, slot)) return false;
            targets_ = {};
            return push(Kind::layers, slot);
        }
        case Kind::layers: {
            const int layer = layerSlots().find(member, -1);
            if (!note(top, layer)) return false;
            target_ = std::make_shared<ToDetail>(ToDetail::Bare{});
            setStoredValuesToDefaults(*target_);
            return push(Kind::target, layer);
        }
        case Kind::target: {
            const int field = targetFields().find(member, -1);
            if (!note(top, field)) return false;
            if (targetPart(field) == Part::output) {
                output_ = std::make_shared<OutputAndDisplay>();
                return push(Kind::output, field);
            }
            if (targetPart(field) == Part::modifiers) {
                modifiers_ = std::make_shared<WithModifier>();
                return push(Kind::modifiers, field);
            }
            return fail();
        }
        default: return fail();
        }
    }

    // A number, boolean or null.
    bool scalar(std::string_view member, const Json& value) {
        Frame& top = frames_[depth_ - 1];
        const bool isNull = value.is_null();
        switch (top.kind) {
        case Kind::key: return recordScalar(top, *key_, member, value);
        case Kind::fromDetail: return recordScalar(top, *source_, member, value);
        case Kind::conditions: return note(top, conditionSlots().find(member, -1)) && (isNull || fail());
        case Kind::layers: return note(top, layerSlots().find(member, -1)) && (isNull || fail());
        case Kind::target: {
            const int field = targetFields().find(member, -1);
            if (!note(top, field)) return false;
            if (isNull) return true; // every member of a target may be left out
            // An export's mark is not read back.
            if (field == kFormerMark) return value.is_boolean() || fail();
            return StoredAssignments<ToDetail>::scalars[static_cast<std::size_t>(field)](*target_, value) || fail();
        }
        case Kind::output: return recordScalar(top, *output_, member, value);
        case Kind::modifiers: return recordScalar(top, *modifiers_, member, value);
        default: return fail();
        }
    }

    bool string(std::string_view member, std::string& value) {
        Frame& top = frames_[depth_ - 1];
        switch (top.kind) {
        case Kind::key: return recordString(top, *key_, member, value);
        case Kind::fromDetail: return recordString(top, *source_, member, value);
        case Kind::payload: {
            if (member != "_0" || payloadRead_) return fail();
            payloadRead_ = true;
            // The member of the record that the key code's frame, below this one, is.
            const auto field = static_cast<std::size_t>(frames_[depth_ - 2].at);
            if (keycodeIsTo_) {
                const auto keycode = ToKeycode::make(static_cast<ToKeycodeCategory>(top.at), value);
                if (!keycode) return fail();
                *storedAt<ToKeycode>(*output_, field) = *keycode;
            } else {
                const auto keycode = FromKeycode::make(static_cast<FromKeycodeCategory>(top.at), value);
                if (!keycode) return fail();
                *storedAt<FromKeycode>(*source_, field) = *keycode;
            }
            return true;
        }
        case Kind::target: {
            const int field = targetFields().find(member, -1);
            if (!note(top, field)) return false;
            if (field == kFormerMark) return fail();
            return StoredAssignments<ToDetail>::texts[static_cast<std::size_t>(field)](*target_, value) || fail();
        }
        case Kind::output: return recordString(top, *output_, member, value);
        case Kind::modifiers: return recordString(top, *modifiers_, member, value);
        default: return fail();
        }
    }

    bool close() {
        const Frame closing = frames_[--depth_];
        switch (closing.kind) {
        case Kind::key:
            if (!readRequired<KeyboardKey>(closing)) return fail();
            key_->indicator_ = false;
            return true;
        case Kind::fromDetail: return closeRecord(closing, source_, *key_);
        case Kind::keycode: return categories_ == 1 || fail();
        case Kind::payload: return payloadRead_ || fail();
        case Kind::conditions:
            for (auto& slot : slots_)
                if (!slot) slot = ToDetailForEachLayer::makeDefault();
            *storedAt<std::shared_ptr<ToDetailForEachCondition>>(*key_, static_cast<std::size_t>(closing.at)) =
                std::make_shared<ToDetailForEachCondition>(std::move(slots_));
            return true;
        case Kind::layers:
            slots_[static_cast<std::size_t>(closing.at)] = std::make_shared<ToDetailForEachLayer>(std::move(targets_));
            return true;
        case Kind::target: {
            ToDetail& target = *target_;
            fillStoredObjects(target);
            if (!target.isAtDefaults()) targets_[static_cast<std::size_t>(closing.at)] = std::move(target_);
            target_.reset();
            return true;
        }
        case Kind::output: return closeRecord(closing, output_, *target_);
        case Kind::modifiers: return closeRecord(closing, modifiers_, *target_);
        }
        return fail();
    }

    // A multi-tap list begins as member `member` of the target being read: true when it is one.
    bool openMultiTapList(std::string_view member) {
        Frame& top = frames_[depth_ - 1];
        if (top.kind != Kind::target) return false;
        const int field = targetFields().find(member, -1);
        if (targetPart(field) != Part::list || !note(top, field)) return false;
        listAt_ = field;
        return true;
    }
    void setMultiTapList(std::shared_ptr<MultiTapHoldCollection> list) {
        *storedAt<std::shared_ptr<MultiTapHoldCollection>>(*target_, static_cast<std::size_t>(listAt_)) =
            std::move(list);
    }

    std::shared_ptr<KeyboardKey> takeKey() { return std::move(key_); }

private:
    enum class Kind : std::uint8_t { key, fromDetail, keycode, payload, conditions, layers, target, output, modifiers };
    struct Frame {
        Kind kind;
        int at;                 // the field, slot, layer or category it is in its parent
        std::uint32_t seen = 0; // the fields read so far
    };

    // A target's fields are the positions of its described members, and the former mark after them.
    static constexpr int kFormerMark = static_cast<int>(storedCount<ToDetail>);
    // What a described member holds, as the events build it: by the member's position, and none
    // for a field past the described ones (a target's former mark) or none at all.
    enum class Part : std::uint8_t {
        value,
        toKeycode,
        fromKeycode,
        output,
        modifiers,
        list,
        fromDetail,
        conditions,
        none
    };
    template <class Owner>
    static Part partOf(int field) {
        static constexpr auto parts = [] {
            std::array<Part, storedCount<Owner>> out{};
            std::size_t at = 0;
            forEachStored<Owner>([&](const auto& member) {
                using T = typename std::remove_cvref_t<decltype(member)>::Type;
                out[at++] = std::is_same_v<T, ToKeycode>                                   ? Part::toKeycode
                            : std::is_same_v<T, FromKeycode>                               ? Part::fromKeycode
                            : std::is_same_v<T, std::shared_ptr<OutputAndDisplay>>         ? Part::output
                            : std::is_same_v<T, std::shared_ptr<WithModifier>>             ? Part::modifiers
                            : std::is_same_v<T, std::shared_ptr<MultiTapHoldCollection>>   ? Part::list
                            : std::is_same_v<T, std::shared_ptr<FromDetail>>               ? Part::fromDetail
                            : std::is_same_v<T, std::shared_ptr<ToDetailForEachCondition>> ? Part::conditions
                                                                                           : Part::value;
            });
            return out;
        }();
        return field < 0 || field >= static_cast<int>(parts.size()) ? Part::none
                                                                    : parts[static_cast<std::size_t>(field)];
    }
    static Part targetPart(int field) { return partOf<ToDetail>(field); }
    // The fields of the members always written, which an object must have.
    template <class Owner>
    static constexpr std::uint32_t requiredFields() {
        std::uint32_t mask = 0;
        std::uint32_t at = 0;
        forEachStored<Owner>([&](const auto& member) {
            if (std::remove_cvref_t<decltype(member)>::always) mask |= std::uint32_t{1} << at;
            ++at;
        });
        return mask;
    }

    // Every member always written was read (a sub-object's only once built).
    template <class Owner>
    static bool readRequired(const Frame& closing) {
        return (closing.seen & requiredFields<Owner>()) == requiredFields<Owner>();
    }

    static_assert(kFormerMark < 32, "a frame notes its fields in 32 bits");

    static std::uint32_t bit(int field) { return std::uint32_t{1} << field; }

    // What fromJson would refuse, or read otherwise.
    static bool fail() { return false; }
    bool push(Kind kind, int at) {
        if (depth_ == frames_.size()) return fail();
        frames_[depth_++] = Frame{kind, at, 0};
        return true;
    }
    // Notes that `field` of `frame` is read: one it does not read, or one read twice, stops.
    bool note(Frame& frame, int field) {
        if (field < 0 || (frame.seen & bit(field))) return fail();
        frame.seen |= bit(field);
        return true;
    }

    // A described object's fields: the positions of its members.
    template <class Owner>
    static const NameTable& fieldsOf() {
        static_assert(storedCount<Owner> <= 32, "a frame notes its fields in 32 bits");
        static const NameTable table = NameTable::positions(storedKeys<Owner>());
        return table;
    }

    // A value of a key, a key's source or a target's record, which its object is read into.
    template <class Owner>
    bool recordScalar(Frame& top, Owner& owner, std::string_view member, const Json& value) {
        const int field = fieldsOf<Owner>().find(member, -1);
        if (!note(top, field)) return false;
        // A member always written may not be null; another one keeps a new object's value.
        if (value.is_null()) return !(requiredFields<Owner>() & bit(field)) || fail();
        return StoredAssignments<Owner>::scalars[static_cast<std::size_t>(field)](owner, value) || fail();
    }
    template <class Owner>
    bool recordString(Frame& top, Owner& owner, std::string_view member, std::string& value) {
        const int field = fieldsOf<Owner>().find(member, -1);
        if (!note(top, field)) return false;
        return StoredAssignments<Owner>::texts[static_cast<std::size_t>(field)](owner, value) || fail();
    }
    // A record's key code begins.
    template <class Owner>
    bool openKeycode(Frame& top, std::string_view member) {
        const int field = fieldsOf<Owner>().find(member, -1);
        if (!note(top, field)) return false;
        const Part part = partOf<Owner>(field);
        if (part != Part::toKeycode && part != Part::fromKeycode) return fail();
        keycodeIsTo_ = part == Part::toKeycode;
        categories_ = 0;
        return push(Kind::keycode, field);
    }
    // A record read whole goes to its owner's member, written through its setters first where its
    // decoder writes it so.
    template <class Record, class Owner>
    static bool closeRecord(const Frame& closing, std::shared_ptr<Record>& record, Owner& owner) {
        if (!readRequired<Record>(closing)) return fail();
        if constexpr (decodedThroughSetters<Record>) {
            RecordingPause pause;
            copyStored(*record, *record);
        }
        *storedAt<std::shared_ptr<Record>>(owner, static_cast<std::size_t>(closing.at)) = std::move(record);
        return true;
    }
    static const NameTable& targetFields() {
        static const NameTable table =
            NameTable::positions(storedKeys<ToDetail>()).add(ToDetail::formerMarkKey, kFormerMark);
        return table;
    }
    static const NameTable& conditionSlots() {
        static const NameTable table = NameTable::positions(MemberEnumTraits<SpecificCondition>::rawValues);
        return table;
    }
    static const NameTable& layerSlots() {
        static const NameTable table = NameTable::positions(MemberEnumTraits<Layer>::rawValues);
        return table;
    }
    std::array<Frame, 8> frames_{};
    std::size_t depth_ = 0;
    // The parts being read, one of each at a time.
    std::shared_ptr<KeyboardKey> key_;
    std::shared_ptr<FromDetail> source_;
    bool keycodeIsTo_ = false;
    int categories_ = 0;
    bool payloadRead_ = false;
    ToDetailForEachCondition::Slots slots_{};
    ToDetailForEachLayer::Targets targets_{};
    std::shared_ptr<ToDetail> target_;
    int listAt_ = 0; // the field of the list being read
    std::shared_ptr<OutputAndDisplay> output_;
    std::shared_ptr<WithModifier> modifiers_;
};

namespace {

// The roles of the values the reader tells apart, one per decoded type (and per place, where a
// type is counted in one place and not in another). Every other value is read past (kSkip) or,
// where a decoder reads a number, string, boolean or null, kept as one (kScalar).
enum Node : int {
    configuration = JsonReader::kAny + 1,
    shownText, // a string the window shows, whose length is limited
    userJSON,  // a custom JSON text, whose length is limited (for a file)
    conditionList,
    condition,
    selections,
    keymap,
    deviceSet,
    deviceSetSections,
    device,
    sectionDetail,
    deviceDetail,
    rows,
    keyRow,
    rowKey,
    arrowKey,
    selectedKey,
    idList,
    idRecord,
    fromDetail,
    fromKeycode,
    toKeycode,
    keycodePayload,
    targetMatrix,
    targetLayers,
    target,
    outputAndDisplay,
    withModifier,
    multiTapList,
    multiTapArray,
    multiTapStep,
    comboConditions,
    comboLayers,
    comboList,
    comboArray,
    combo,
    selectedCombo,
    macroList,
    macroArray,
    macro,
    selectedMacro,
    stepList,
    stepArray,
    step,
    selectedStepList,
    selectedStepArray,
    selectedStep,
    // Enumerations in their keyed form, {"<case>": {}}, and the payload of such a case.
    rowIndexCase,
    devicesCase,
    selectedTabCase,
    customOrMacroTabCase,
    fromTabCase,
    macroTabCase,
    unitPayload,
};

constexpr int kScalar = JsonReader::kScalar;
constexpr int kSkip = JsonReader::kSkip;

// The node of a described sub-object's or list's type.
template <class T>
constexpr int objectNode() {
    if constexpr (std::is_same_v<T, OutputAndDisplay>) return outputAndDisplay;
    else if constexpr (std::is_same_v<T, WithModifier>) return withModifier;
    else if constexpr (std::is_same_v<T, MultiTapHoldCollection>) return multiTapList;
    else if constexpr (std::is_same_v<T, FromDetail>) return fromDetail;
    else if constexpr (std::is_same_v<T, FromKeycode>) return fromKeycode;
    else if constexpr (std::is_same_v<T, ToKeycode>) return toKeycode;
    else if constexpr (std::is_same_v<T, ToDetailForEachCondition>) return targetMatrix;
    else if constexpr (std::is_same_v<T, ToDetail>) return target;
    else if constexpr (std::is_same_v<T, KeyboardSectionDetail>) return sectionDetail;
    else if constexpr (std::is_same_v<T, Rows>) return rows;
    else if constexpr (std::is_same_v<T, ToDetail_macroCollection>) return stepList;
    else if constexpr (std::is_same_v<T, std::vector<CustomUUID>>) return idList;
    else if constexpr (std::is_same_v<T, Rows::Keys>) return keyRow;
    else if constexpr (std::is_same_v<T, KeyboardKey>) return arrowKey;
    else if constexpr (std::is_same_v<T, DeviceDetail>) return deviceDetail;
    else if constexpr (std::is_same_v<T, ConditionDetailCollection>) return conditionList;
    else if constexpr (std::is_same_v<T, Selections>) return selections;
    else if constexpr (std::is_same_v<T, Keymap>) return keymap;
    else if constexpr (std::is_same_v<T, DeviceRows>) return device;
    else if constexpr (std::is_same_v<T, DeviceSections>) return deviceSet;
    else if constexpr (std::is_same_v<T, ComboForEachCondition>) return comboConditions;
    else if constexpr (std::is_same_v<T, MacroCollection>) return macroList;
    else static_assert(sizeof(T) == 0, "a sub-object the reader has no node for");
}

// The node of an enumeration in its keyed-case form, and of an object a selection points at.
template <class T>
constexpr int caseNodeOf() {
    if constexpr (std::is_same_v<T, RowIndex>) return rowIndexCase;
    else if constexpr (std::is_same_v<T, Devices>) return devicesCase;
    else if constexpr (std::is_same_v<T, SelectedTab>) return selectedTabCase;
    else if constexpr (std::is_same_v<T, CustomOrMacroTab>) return customOrMacroTabCase;
    else if constexpr (std::is_same_v<T, FromTab>) return fromTabCase;
    else if constexpr (std::is_same_v<T, MacroTab>) return macroTabCase;
    else static_assert(sizeof(T) == 0, "an enumeration the reader has no node for");
}
template <class T>
constexpr int selectedNode() {
    if constexpr (std::is_same_v<T, KeyboardKey>) return selectedKey;
    else if constexpr (std::is_same_v<T, Combo>) return selectedCombo;
    else if constexpr (std::is_same_v<T, Macro>) return selectedMacro;
    else if constexpr (std::is_same_v<T, ToDetail_macro>) return selectedStep;
    else static_assert(sizeof(T) == 0, "a selected object the reader has no node for");
}

// The members of a described class, each with the node its value is read as.
template <class Owner>
NameTable describedNodes() {
    NameTable table;
    forEachStored<Owner>([&](const auto& member) {
        using Described = std::remove_cvref_t<decltype(member)>;
        int node = kScalar;
        if constexpr (Described::isValueList) node = objectNode<typename Described::Type>();
        else if constexpr (Described::kind == StoredKind::object || Described::kind == StoredKind::list)
            node = objectNode<typename Described::Type::element_type>();
        else if constexpr (Described::codesItself) node = objectNode<typename Described::Type>();
        else if constexpr (std::is_same_v<typename Described::Type, DeviceSet>) node = deviceSetSections;
        else if constexpr (Described::kind == StoredKind::keyedCase) node = caseNodeOf<typename Described::Type>();
        else if constexpr (Described::kind == StoredKind::reference)
            node = selectedNode<typename Described::Type::element_type>();
        else if (member.text == StoredText::shown) node = shownText;
        else if (member.text == StoredText::customJSON) node = userJSON;
        table.add(member.key, node);
    });
    return table;
}

template <MemberEnum E>
int caseNode(std::string_view name) {
    return memberFromRawValue<E>(name) ? unitPayload : kSkip;
}

class Reader final : public JsonReader {
public:
    // `fromEvents`: keys are built straight from the events; else from a tree of each row.
    Reader(const ReadLimits& limits, bool fromEvents)
        : JsonReader(maxConfigurationDepth), rules_(limits), fromEvents_(fromEvents) {}

    // Whether a key was found that only the tree decoder can read or refuse as it should.
    bool needsTree() const { return needsTree_; }

    bool tooLongRefusal() const { return tooLong_; }
    bool decodingRefusal() const { return decoding_; }
    // The keys built while reading, which the document refers to (decode it from a path that carries them).
    const PrebuiltKeys& prebuiltKeys() const { return prebuilt_; }
    std::size_t shortenedTexts() const { return shortened_; }

    // The message of a count over its limit, once the whole input was read.
    std::string limitMessage() const {
        if (!limitCounter_) return {};
        return "it has " + std::to_string(*limitCounter_) + " " + std::string(limitWhat_) + " (at most " +
               std::to_string(limit_) + ").";
    }

protected:
    int memberNode(int node, std::string_view key) override {
        // The members each decoder reads, found by hash; the others are read past.
        auto in = [&](const NameTable& table) { return table.find(key, kSkip); };
        switch (node) {
        case configuration: {
            static const NameTable table = describedNodes<Configuration>();
            return in(table);
        }
        case conditionList: {
            static const NameTable table =
                NameTable().addEach(MemberEnumTraits<SpecificCondition>::rawValues, condition);
            return in(table);
        }
        case condition: {
            static const NameTable table = describedNodes<ConditionDetail>();
            return in(table);
        }
        case selections: {
            static const NameTable table = describedNodes<Selections>();
            return in(table);
        }
        case keymap: {
            static const NameTable table = describedNodes<Keymap>();
            return in(table);
        }
        case deviceSet: {
            static const NameTable table = describedNodes<DeviceSections>();
            return in(table);
        }
        case device: {
            static const NameTable table = describedNodes<DeviceRows>();
            return in(table);
        }
        case sectionDetail: {
            static const NameTable table = describedNodes<KeyboardSectionDetail>();
            return in(table);
        }
        case deviceDetail: {
            static const NameTable table = describedNodes<DeviceDetail>();
            return in(table);
        }
        case rows: {
            static const NameTable table = describedNodes<Rows>();
            return in(table);
        }
        case idRecord: return key == "id" ? kScalar : kSkip;
        case rowKey:
        case arrowKey:
        case selectedKey: {
            static const NameTable table = describedNodes<KeyboardKey>();
            return in(table);
        }
        case fromDetail: {
            static const NameTable table = describedNodes<FromDetail>();
            return in(table);
        }
        case fromKeycode: return keycodeCategories(false).find(key, -1) >= 0 ? keycodePayload : kSkip;
        case toKeycode: return keycodeCategories(true).find(key, -1) >= 0 ? keycodePayload : kSkip;
        case keycodePayload: return key == "_0" ? kScalar : kSkip;
        case targetMatrix: {
            static const NameTable table =
                NameTable().addEach(MemberEnumTraits<SpecificCondition>::rawValues, targetLayers);
            return in(table);
        }
        case targetLayers: {
            static const NameTable table = NameTable().addEach(MemberEnumTraits<Layer>::rawValues, target);
            return in(table);
        }
        case target: {
            static const NameTable table = describedNodes<ToDetail>().add(ToDetail::formerMarkKey, kScalar);
            return in(table);
        }
        case outputAndDisplay: {
            static const NameTable table = describedNodes<OutputAndDisplay>();
            return in(table);
        }
        case withModifier: {
            static const NameTable table = describedNodes<WithModifier>();
            return in(table);
        }
        case multiTapStep: {
            static const NameTable table = describedNodes<ToDetail_multi>();
            return in(table);
        }
        case comboConditions: {
            static const NameTable table =
                NameTable().addEach(MemberEnumTraits<SpecificCondition>::rawValues, comboLayers);
            return in(table);
        }
        case comboLayers: {
            static const NameTable table = NameTable().addEach(MemberEnumTraits<Layer>::rawValues, comboList);
            return in(table);
        }
        case combo:
        case selectedCombo: {
            static const NameTable table = describedNodes<Combo>();
            return in(table);
        }
        case macro:
        case selectedMacro: {
            static const NameTable table = describedNodes<Macro>();
            const int found = in(table);
            return found == stepList && node == selectedMacro ? selectedStepList : found;
        }
        case step:
        case selectedStep: {
            static const NameTable table =
                describedNodes<ToDetail_macro>().addEach(ToDetail_macro::unstoredMarkKeys, kScalar);
            return in(table);
        }
        // The ordered lists: their elements and their order.
        case multiTapList:
        case comboList:
        case macroList:
        case stepList:
        case selectedStepList:
            if (key == "idsInOrderCollection") return idList;
            if (key != "_collection") return kSkip;
            switch (node) {
            case multiTapList: return multiTapArray;
            case comboList: return comboArray;
            case macroList: return macroArray;
            case stepList: return stepArray;
            default: return selectedStepArray;
            }
        case rowIndexCase: return caseNode<RowIndex>(key);
        case devicesCase: return caseNode<Devices>(key);
        case selectedTabCase: return caseNode<SelectedTab>(key);
        case customOrMacroTabCase: return caseNode<CustomOrMacroTab>(key);
        case fromTabCase: return caseNode<FromTab>(key);
        case macroTabCase: return caseNode<MacroTab>(key);
        // An object where another value belongs (its decoder refuses it by its type), and the
        // payload of a keyed case, whose members no decoder reads.
        default: return kSkip;
        }
    }

    int elementNode(int node) override {
        switch (node) {
        case deviceSetSections: return devicesCase;
        case keyRow: return rowKey;
        case idList: return idRecord;
        case multiTapArray: return multiTapStep;
        case comboArray: return combo;
        case macroArray: return macro;
        case stepArray: return step;
        case selectedStepArray: return selectedStep;
        // An array where an object belongs: its decoder refuses it by its type.
        default: return kSkip;
        }
    }

    bool began(int node, bool isNull) override {
        switch (node) {
        case rowKey: count(keys_, rules_.keys, "keys, more than any keyboard setup"); break;
        case arrowKey:
            // An arrow key given as null is no key (the decoder refuses it).
            if (!isNull) count(keys_, rules_.keys, "keys, more than any keyboard setup");
            break;
        case combo: count(combos_, rules_.combos, "combos, more than any configuration uses"); break;
        case step: count(steps_, rules_.macroSteps, "macro steps, more than any configuration uses"); break;
        default: break;
        }
        return true;
    }

    bool readString(int node, std::string& value) override {
        if (node == userJSON) return readUserJSON(value);
        const std::size_t limit = rules_.shownTextLength;
        if (node != shownText || value.size() <= limit) return true;
        const std::size_t characters = characterCount(value);
        if (characters <= limit) return true;
        if (rules_.shortenTexts) {
            value.resize(firstCharacters(value, limit).size());
            ++shortened_;
            return true;
        }
        std::string refusal;
        withPath([&](const CodingPath& path) {
            const std::string where = path.text();
            refusal = where == storedKeyHolding<Configuration, std::string>()
                          ? tooLongText("The configuration's name", characters, limit)
                          : tooLongText("The text at " + where, characters, limit);
        });
        tooLong_ = true;
        return refuseHere(std::move(refusal));
    }

    bool follows(int node, bool isArray) override {
        return fromEvents_ && !isArray && (node == rowKey || node == arrowKey);
    }
    bool followedOpen(int node, bool isArray, std::string_view member, Json** tree) override {
        if (keyEvents_.depth() == 0) {
            keyEvents_.beginKey();
            return true;
        }
        // A multi-tap list is read as a tree, by its own decoder, once it is complete.
        if (node == multiTapList && !isArray && keyEvents_.openMultiTapList(member)) {
            multiTapTree_ = Json();
            *tree = &multiTapTree_;
            return true;
        }
        return keyEvents_.open(member, isArray) || toTree();
    }
    bool followedScalar(int /*node*/, const Json& value, std::string_view member) override {
        return keyEvents_.scalar(member, value) || toTree();
    }
    bool followedString(int node, std::string& value, std::string_view member) override {
        if ((node == shownText || node == userJSON) && !readString(node, value)) return false;
        return keyEvents_.string(member, value) || toTree();
    }
    bool followedClose(int /*node*/, Json* standIn) override {
        if (!keyEvents_.close()) return toTree();
        if (keyEvents_.depth() == 0 && standIn) *standIn = prebuilt_.add(keyEvents_.takeKey());
        return true;
    }

    bool finished(int node, Json& value) override {
        if (fromEvents_ && node == multiTapList && &value == &multiTapTree_) {
            try {
                keyEvents_.setMultiTapList(MultiTapHoldCollection::fromJson(value));
            } catch (const DecodingError&) {
                return toTree();
            }
            multiTapTree_ = Json();
            return true;
        }
        if (fromEvents_) {
            // Every key of a row was built as it was read; an element that is no object is left to
            // the tree decoder to refuse.
            if (node == keyRow && value.is_array())
                for (const Json& element : value.get_ref<const Json::array_t&>())
                    if (!element.is_binary()) return toTree();
            return true;
        }
        // A row of keys becomes keys once it is read whole, so a row over the key limit builds none;
        // an arrow key as soon as it is read.
        if (node == keyRow && value.is_array()) {
            bool built = true;
            withPathOfContainer([&](const CodingPath& path) {
                auto& elements = value.get_ref<Json::array_t&>();
                for (std::size_t i = 0; i < elements.size() && built; ++i) built = buildKey(elements[i], path / i);
            });
            return built;
        }
        if (node == arrowKey && value.is_object()) {
            bool built = true;
            withPathOfContainer([&](const CodingPath& path) { built = buildKey(value, path); });
            return built;
        }
        return true;
    }

    void restart() override {
        prebuilt_.clear();
        keyEvents_.clear();
        multiTapTree_ = Json();
        needsTree_ = false;
        keys_ = combos_ = steps_ = 0;
        limitCounter_ = nullptr;
        tooLong_ = decoding_ = false;
        shortened_ = 0;
    }

private:
    // A custom JSON text is never shortened: one over the limit refuses the input.
    bool readUserJSON(const std::string& value) {
        const std::size_t limit = rules_.userJSONLength;
        if (value.size() <= limit) return true;
        const std::size_t characters = characterCount(value);
        if (characters <= limit) return true;
        std::string refusal;
        withPath([&](const CodingPath& path) {
            refusal = tooLongText("The custom JSON at " + path.text(), characters, limit);
        });
        tooLong_ = true;
        return refuseHere(std::move(refusal));
    }

    // Stops the reading: the input is read again as a tree.
    bool toTree() {
        needsTree_ = true;
        return stopReading("read as a tree");
    }

    void count(std::size_t& counter, std::size_t limit, std::string_view what) {
        if (++counter > limit && building()) {
            // Counting goes on without building anything, so the message can give the total.
            limitCounter_ = &counter;
            limitWhat_ = what;
            limit_ = limit;
            stopBuilding("over");
        }
    }

    bool buildKey(Json& value, const CodingPath& path) {
        try {
            value = prebuilt_.add(KeyboardKey::fromJson(value, path));
            return true;
        } catch (const DecodingError& error) {
            decoding_ = true;
            return refuse(error.what(), error.path());
        }
    }

    ReadLimits rules_;
    bool fromEvents_;
    bool needsTree_ = false;
    KeyEvents keyEvents_;
    Json multiTapTree_; // a multi-tap list of the key being read
    PrebuiltKeys prebuilt_;
    std::size_t keys_ = 0;
    std::size_t combos_ = 0;
    std::size_t steps_ = 0;
    const std::size_t* limitCounter_ = nullptr;
    std::string_view limitWhat_;
    std::size_t limit_ = 0;
    bool tooLong_ = false;
    bool decoding_ = false;
    std::size_t shortened_ = 0;
};

} // namespace

ReadLimits ReadLimits::of(ConfigurationSource source) {
    if (source == ConfigurationSource::storedRow)
        return {maxConfigurationKeys,
                maxStoredCombos,
                maxStoredMacroSteps,
                maxShownTextLength,
                true,
                maxStoredRowSize,
                std::numeric_limits<std::size_t>::max()};
    return {maxConfigurationKeys, maxConfigurationCombos, maxConfigurationMacroSteps, maxShownTextLength, false};
}

std::string placeInText(std::string_view bytes, std::size_t offset) {
    offset = std::min(offset, bytes.size());
    const std::string_view before = bytes.substr(0, offset);
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t lineStart = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    return "at byte offset " + std::to_string(offset) + ", line " + std::to_string(line) + ", column " +
           std::to_string(offset - lineStart + 1);
}

std::string placedSentence(std::string sentence, std::string_view place) {
    if (sentence.ends_with('.')) sentence.pop_back();
    // No second pair of parentheses after a first.
    if (sentence.ends_with(')')) return sentence + ", " + std::string(place) + ".";
    return sentence + " (" + std::string(place) + ").";
}

ConfigurationRead readConfiguration(std::string_view bytes, const ReadLimits& limits) {
    ConfigurationRead result;
    using Problem = ConfigurationRead::Problem;
    if (bytes.size() > limits.size) {
        result.problem = Problem::tooLarge;
        return result;
    }
    try {
        // Reading a document is no edit: nothing of it goes into any undo history, and no
        // listener hears of the objects being built.
        BuildScope building;
        // The document outlives the reader, so the keys already built are freed before it is.
        Json document;
        std::optional<Reader> reader;
        reader.emplace(limits, true);
        bool read = reader->read(bytes, document, configuration);
        if (!read && reader->needsTree()) {
            result.keysReadAsTrees = true;
            // What the keys' events could not build is read, or refused, by the tree decoder.
            document = Json();
            reader.reset();
            reader.emplace(limits, false);
            read = reader->read(bytes, document, configuration);
        }
        if (!read) {
            result.offset = reader->offset();
            switch (reader->failure()) {
            case JsonReader::Failure::syntax:
                result.problem = Problem::notJson;
                result.reason = reader->reason();
                break;
            case JsonReader::Failure::tooDeep: result.problem = Problem::tooDeep; break;
            case JsonReader::Failure::outOfMemory:
                result.problem = Problem::outOfMemory;
                result.offset = 0;
                break;
            case JsonReader::Failure::refused:
            case JsonReader::Failure::none:
                if (reader->decodingRefusal()) {
                    result.problem = Problem::notConfiguration;
                    result.reason = reader->reason();
                } else if (reader->tooLongRefusal()) {
                    result.problem = Problem::tooLong;
                    result.reason = reader->reason();
                } else {
                    result.problem = Problem::tooMany;
                    result.reason = reader->limitMessage();
                }
                break;
            }
            return result;
        }
        try {
            result.configuration = Configuration::fromJson(document, CodingPath(&reader->prebuiltKeys()));
        } catch (const DecodingError& error) {
            result.problem = Problem::notConfiguration;
            result.reason = error.what();
            result.offset = JsonReader::offsetOf(bytes, error.path());
            return result;
        }
        result.shortenedTexts = reader->shortenedTexts();
    } catch (const std::bad_alloc&) {
        result = {};
        result.problem = Problem::outOfMemory;
    } catch (const std::exception& error) {
        result.problem = Problem::notConfiguration;
        result.reason = error.what();
    }
    return result;
}

} // namespace kq
