#pragma once

// The one description of what a model class stores: for each stored member its JSON key, the
// member and its setter, its kind (a value, an enumeration in its raw-value or keyed-case form, a
// sub-object, a list of sub-objects or of values, or a reference to an object held elsewhere), a
// new object's value and when the file form writes it. The lossless form writes every member that
// differs from a new object's value. From it come the defaults check, the reset, both codings, the
// tree decoder, the walk of the latest write that the coding cache relies on, the positions by name
// that the streaming reader and the export use, and the member-by-member walks with which the
// coding cache and the file writer write a configuration a key at a time.
//
// A class describes itself by specialising StoredMembers<Class> with `list`, a constexpr tuple of
// member descriptors, in the coding's order:
//
//   template <> struct StoredMembers<ToDetail> {
//       static constexpr auto list = std::tuple{
//           persist::value("is_lazy", &ToDetail::is_lazy_, &ToDetail::setIs_lazy, false, <file form's test>),
//           ...};
//   };
// Adding a member is one line there; a test walks every described member of every class
// (tests/core/store/stored_members_test.cpp). Every property the class declares (KQ_PROPERTY) is
// described, or listed once in `notStored` with why; a property that is neither does not compile,
// and the compiler names it (`<name>_property`).
//
// Why a tuple of constexpr descriptors rather than an X-macro table or an array of type-erased
// rows: the members are of different types, and each use (a coding, a decoder, the defaults check)
// is a fold over the tuple in which every descriptor is a constant of its own type, so the compiler
// writes the straight-line code the hand-written versions were; the streaming reader, which finds
// a member by position at run time, gets a table of one function per member, as the switch it
// replaces. The properties stay declared where they were (widest first, for padding), and the
// description, being a C++ value, can be walked by a test.

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "coding/Coding.h"
#include "model/ChangeHub.h"
#include "model/EnumCoding.h"
#include "model/ModelObject.h"
#include "model/Uuid.h"

namespace kq {

// What a stored member holds, which decides how it is coded and compared with a new object's value.
enum class StoredKind {
    value,       // a boolean, number or text, coded as itself
    enumeration, // a member enumeration, coded as its raw value
    object,      // a sub-object, new when the owner is new, coded by its own toJson/fromJson
    list,        // a list of sub-objects, empty when the owner is new
    keyedCase,   // a member enumeration, coded as {"<raw value>": {}}
    reference,   // an object held elsewhere that the member points at, coded by the owner's hooks
};

// How the streaming reader limits a text member.
enum class StoredText { plain, shown, customJSON };

// Specialised after each described class, with `static constexpr auto list = std::tuple{...}`.
template <class Owner>
struct StoredMembers;

// A value type with a coding of its own (an enumeration that is not a member enumeration):
// specialised with static `Json toJson(const T&)` and `T fromJson(const Json&, const CodingPath&)`.
template <class T>
struct StoredCoding;

// A class whose decoders write its members through the setters (a notice and a write stamp each,
// nothing recorded) says so in its description: `static constexpr bool decodedThroughSetters = true;`.
template <class Owner>
inline constexpr bool decodedThroughSetters = requires {
    requires StoredMembers<Owner>::decodedThroughSetters;
};

namespace persist {

template <class T>
inline constexpr bool isOptional = false;
template <class T>
inline constexpr bool isOptional<std::optional<T>> = true;

// The file form writes the member when it differs from a new object's value, as the lossless form
// does.
struct WhenChanged {};

// Both forms always write the member, and a decoder requires it.
struct Always {};

// A sub-object's or a list's new value: a new, empty one.
struct NewObject {};
// A member without a value of its own in a new object (one its owner is made with): never reset.
struct Required {};

template <class Owner, class T, StoredKind Kind, class Default, class InFile>
struct Member {
    using OwnerType = Owner;
    using Type = T;
    static constexpr StoredKind kind = Kind;
    static constexpr bool hasDefault = !std::is_same_v<Default, Required>;
    static constexpr bool always = std::is_same_v<InFile, Always>;
    static constexpr bool hasCoding = requires(const T& v) { StoredCoding<T>::toJson(v); };
    // A list of values (coded by their own toJson/fromJson) rather than of sub-objects.
    static constexpr bool isValueList = requires { typename T::value_type; }
    &&!std::is_same_v<T, std::string> && !isOptional<T> && !hasCoding;
    // A value that codes itself (a key code): its toJson, and T::fromJson.
    static constexpr bool codesItself = !isValueList && requires(const T& v, const Json& j, const CodingPath& p) {
        { v.toJson() } -> std::same_as<Json>;
        { T::fromJson(j, p) } -> std::same_as<T>;
    };
    // A list of values that are shared objects (coded by their own toJson(form)/fromJson).
    static constexpr bool isObjectList = isValueList && requires { typename T::value_type::element_type; };

    std::string_view key;
    T Owner::*member;
    void (Owner::*set)(T);
    Default initial; // a new object's value, or a function giving it
    InFile inFile;   // whether the file form writes it (WhenChanged, or a test of the owner)
    // The file form writes it right after the member of this key rather than in the coding's order.
    std::string_view fileAfter = {};
    StoredText text = StoredText::plain;
    // For a member always written: what a decoder takes where it is missing or null, in place of
    // refusing the object (from the object's place in the document).
    T (*whenMissing)(const CodingPath&) = nullptr;
    // For a reference: its coding, and its reading from its value (at `at`).
    Json (*encode)(const Owner&, JsonForm) = nullptr;
    void (*decode)(Owner&, const Json& value, const CodingPath& at) = nullptr;

    T defaultValue() const {
        if constexpr (std::is_same_v<Default, NewObject> && isValueList) return T{};
        else if constexpr (std::is_same_v<Default, NewObject>) return std::make_shared<typename T::element_type>();
        else if constexpr (std::invocable<const Default&>) return T(initial());
        else return T(initial);
    }
    bool isDefault(const Owner& owner) const {
        const T& now = owner.*member;
        if constexpr (!hasDefault) return false;
        else if constexpr (Kind == StoredKind::list && isValueList) return now.empty();
        else if constexpr (Kind == StoredKind::list) return now->isEmpty();
        else if constexpr (Kind == StoredKind::object) return now->isAtDefaults();
        else if constexpr (std::invocable<const Default&>) return now == initial();
        else return now == initial;
    }
    bool isInFile(const Owner& owner) const {
        if constexpr (always) return true;
        else if constexpr (std::is_same_v<InFile, WhenChanged>) return !isDefault(owner);
        else return inFile(owner);
    }
    bool isInLossless(const Owner& owner) const { return always || !isDefault(owner); }
    Json toJson(const Owner& owner, JsonForm form) const {
        const T& now = owner.*member;
        if constexpr (Kind == StoredKind::reference) {
            return encode(owner, form);
        } else if constexpr (isValueList) {
            Json out = Json::array();
            for (const auto& entry : now) {
                if constexpr (isObjectList) out.push_back(entry->toJson(form));
                else out.push_back(entry.toJson());
            }
            return out;
        } else if constexpr (Kind == StoredKind::object || Kind == StoredKind::list) {
            if constexpr (requires { now->toJson(form); }) return now->toJson(form);
            else return now->toJson(); // one form only
        } else if constexpr (Kind == StoredKind::enumeration) return rawValueJson(now);
        else if constexpr (Kind == StoredKind::keyedCase) return keyedCaseJson(now);
        else if constexpr (hasCoding) return StoredCoding<T>::toJson(now);
        else if constexpr (codesItself) return now.toJson();
        else if constexpr (std::is_same_v<T, Uuid>) return now.text();
        else if constexpr (isOptional<T>) return now ? Json(*now) : Json(nullptr); // null where none
        else return Json(now);
    }
    // Missing or null gives a new object's value (or refuses the object, for a member always
    // written); another value must be of the member's type. `ThroughSetter`: stored by the setter.
    template <bool ThroughSetter = false>
    void read(Owner& owner, const Json& object, const CodingPath& path) const {
        if constexpr (Kind == StoredKind::reference) {
            // Required, and null where nothing is selected.
            const auto found = object.find(key);
            if (found == object.end()) json_read::member(object, key, path); // refuses it as missing
            decode(owner, *found, path / key);
        } else {
            readValue<ThroughSetter>(owner, object, path);
        }
    }
    template <bool ThroughSetter>
    void readValue(Owner& owner, const Json& object, const CodingPath& path) const {
        auto store = [&](auto&& value) {
            if constexpr (ThroughSetter) (owner.*set)(std::forward<decltype(value)>(value));
            else owner.*member = std::forward<decltype(value)>(value);
        };
        const Json* found =
            always && !whenMissing ? &json_read::member(object, key, path) : json_read::optionalMember(object, key);
        if (!found && whenMissing) {
            store(whenMissing(path));
            return;
        }
        if constexpr (hasDefault) {
            if (!found) {
                store(defaultValue());
                return;
            }
        }
        const CodingPath at = path / key;
        if constexpr (isValueList) {
            json_read::array(*found, at);
            T read;
            read.reserve(found->size());
            for (std::size_t i = 0; i < found->size(); ++i) {
                if constexpr (isObjectList) read.push_back(T::value_type::element_type::fromJson((*found)[i], at / i));
                else read.push_back(T::value_type::fromJson((*found)[i], at / i));
            }
            store(std::move(read));
        } else if constexpr (Kind == StoredKind::object || Kind == StoredKind::list)
            store(T::element_type::fromJson(*found, at));
        else if constexpr (Kind == StoredKind::enumeration) store(rawValueFromJson<T>(*found, at));
        else if constexpr (Kind == StoredKind::keyedCase) store(keyedCaseFromJson<T>(*found, at));
        else if constexpr (hasCoding) store(StoredCoding<T>::fromJson(*found, at));
        else if constexpr (codesItself) store(T::fromJson(*found, at));
        else if constexpr (std::is_same_v<T, bool>) store(json_read::boolean(*found, at));
        else if constexpr (std::is_same_v<T, double>) store(json_read::number(*found, at));
        else if constexpr (std::is_same_v<T, Uuid>) store(json_read::uuid(*found, at));
        else store(json_read::string(*found, at));
    }
    // The latest write in the sub-object's tree; 0 for a value, which the owner's own write covers.
    std::uint64_t lastWrite(const Owner& owner) const {
        if constexpr (isObjectList) {
            std::uint64_t latest = 0;
            for (const auto& entry : owner.*member) latest = std::max(latest, entry->lastWriteInTree());
            return latest;
        } else if constexpr (isValueList || Kind == StoredKind::reference) {
            return 0;
        } else if constexpr (Kind == StoredKind::object || Kind == StoredKind::list) {
            const auto& now = owner.*member;
            if constexpr (requires { now->lastWriteInTree(); }) return now->lastWriteInTree();
            else return now->lastWrite();
        } else {
            return 0;
        }
    }
    // A copy of this description that the file form writes after the member `key`.
    constexpr Member writtenAfter(std::string_view after) const {
        Member moved = *this;
        moved.fileAfter = after;
        return moved;
    }
    constexpr Member readOrElse(T (*missing)(const CodingPath&)) const {
        Member moved = *this;
        moved.whenMissing = missing;
        return moved;
    }
    constexpr Member limited(StoredText limit) const {
        Member moved = *this;
        moved.text = limit;
        return moved;
    }
};

template <class Owner, class T, class Default, class InFile = WhenChanged>
constexpr auto value(std::string_view key, T Owner::*member, void (Owner::*set)(T), Default initial,
                     InFile inFile = {}) {
    return Member<Owner, T, StoredKind::value, Default, InFile>{key, member, set, initial, inFile};
}

template <class Owner, class T, class InFile = WhenChanged>
constexpr auto enumeration(std::string_view key, T Owner::*member, void (Owner::*set)(T), T initial,
                           InFile inFile = {}) {
    return Member<Owner, T, StoredKind::enumeration, T, InFile>{key, member, set, initial, inFile};
}

template <class Owner, class T, class InFile = WhenChanged, class Default = NewObject>
constexpr auto object(std::string_view key, T Owner::*member, void (Owner::*set)(T), InFile inFile = {},
                      Default initial = {}) {
    return Member<Owner, T, StoredKind::object, Default, InFile>{key, member, set, initial, inFile};
}

template <class Owner, class T, class InFile = WhenChanged, class Default = NewObject>
constexpr auto list(std::string_view key, T Owner::*member, void (Owner::*set)(T), InFile inFile = {},
                    Default initial = {}) {
    return Member<Owner, T, StoredKind::list, Default, InFile>{key, member, set, initial, inFile};
}

template <class Owner, class T, class Default, class InFile = WhenChanged>
constexpr auto keyedCase(std::string_view key, T Owner::*member, void (Owner::*set)(T), Default initial,
                         InFile inFile = {}) {
    return Member<Owner, T, StoredKind::keyedCase, Default, InFile>{key, member, set, initial, inFile};
}

// A sub-object, or a list, always written and required on reading.
template <class Owner, class T>
constexpr auto requiredObject(std::string_view key, T Owner::*member, void (Owner::*set)(T)) {
    return object(key, member, set, Always{}, Required{});
}
template <class Owner, class T>
constexpr auto requiredList(std::string_view key, T Owner::*member, void (Owner::*set)(T)) {
    return list(key, member, set, Always{}, Required{});
}

// `initial` gives what a new object points at; the owner codes and reads the member itself.
template <class Owner, class T, class Initial>
constexpr auto reference(std::string_view key, T Owner::*member, void (Owner::*set)(T), Initial initial,
                         Json (*encode)(const Owner&, JsonForm),
                         void (*decode)(Owner&, const Json& value, const CodingPath& at)) {
    auto described = Member<Owner, T, StoredKind::reference, Initial, Always>{key, member, set, initial, {}};
    described.encode = encode;
    described.decode = decode;
    return described;
}

// A property that the class does not store, with why, for StoredMembers<Class>::notStored:
//   static constexpr auto notStored = std::tuple{persist::notStored(&T::id_, "drawn anew at every reading")};
template <class Owner, class T>
struct NotStored {
    T Owner::*member;
    std::string_view why;
};
template <class Owner, class T>
constexpr NotStored<Owner, T> notStored(T Owner::*member, std::string_view why) {
    return {member, why};
}

namespace detail {

template <class Owner>
constexpr auto notStoredList() {
    if constexpr (requires { StoredMembers<Owner>::notStored; }) return StoredMembers<Owner>::notStored;
    else return std::tuple<>{};
}

// The properties the class declares (KQ_PROPERTY, ModelObject.h), by position.
template <class Owner>
inline constexpr int declaredCount = decltype(Owner::kqDeclaredCount(declared::Rank<declared::kMost>{}))::value;
template <class Owner, int I>
inline constexpr auto declaredAt = Owner::template kqDeclared<Owner>(declared::At<I>{});

// How often the I-th property is described, and listed as not stored: once in all is right.
template <class Owner, int I>
consteval int timesAccountedFor() {
    constexpr auto property = declaredAt<Owner, I>;
    int times = 0;
    auto count = [&](const auto& entry) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(entry.member)>, decltype(property.member)>)
            if (entry.member == property.member) ++times;
    };
    std::apply([&](const auto&... entry) { (count(entry), ...); }, StoredMembers<Owner>::list);
    std::apply([&](const auto&... entry) { (count(entry), ...); }, notStoredList<Owner>());
    return times;
}

// Fails to compile for a property that is neither described nor listed as not stored (or is so
// more than once); the compiler names the class and the property (`<name>_property`).
template <class Owner, class Property, int Times>
struct PropertyDescribedOnce {
    static_assert(Times == 1, "a property of a class that describes what it stores is described once in its "
                              "StoredMembers, or listed once there as not stored with why");
    static constexpr bool value = true;
};

template <class Owner>
constexpr bool everyPropertyAccountedFor() {
    return []<int... I>(std::integer_sequence<int, I...>) {
        return (PropertyDescribedOnce<Owner, typename decltype(declaredAt<Owner, I>)::Name,
                                      timesAccountedFor<Owner, I>()>::value &&
                ...);
    }
    (std::make_integer_sequence<int, declaredCount<Owner>>{});
}

template <class Owner>
constexpr bool describesWhole() {
    static_assert(everyPropertyAccountedFor<Owner>());
    return true;
}

} // namespace detail

} // namespace persist

// The description of Owner, checked against the properties it declares.
template <class Owner>
constexpr const auto& storedList() {
    static_assert(persist::detail::describesWhole<Owner>());
    return StoredMembers<Owner>::list;
}

template <class Owner>
inline constexpr std::size_t storedCount = std::tuple_size_v<std::remove_cvref_t<decltype(storedList<Owner>())>>;

// Calls `f` with each member's description, in the coding's order.
template <class Owner, class F>
constexpr void forEachStored(F&& f) {
    std::apply([&](const auto&... member) { (f(member), ...); }, storedList<Owner>());
}

// The names of the properties the description stores, in the coding's order (a member that is no
// property, such as a row's key list, by its key).
template <class Owner>
std::vector<std::string_view> storedPropertyNames() {
    std::vector<std::string_view> names;
    forEachStored<Owner>([&](const auto& member) {
        std::string_view name = member.key;
        [&]<int... I>(std::integer_sequence<int, I...>) {
            (
                [&] {
                    constexpr auto property = persist::detail::declaredAt<Owner, I>;
                    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(member.member)>,
                                                 decltype(property.member)>)
                        if (member.member == property.member) name = property.name;
                }(),
                ...);
        }
        (std::make_integer_sequence<int, persist::detail::declaredCount<Owner>>{});
        names.push_back(name);
    });
    return names;
}

// The properties Owner declares that its description neither stores nor lists as not stored, or
// names more than once: what the check above refuses, for a test of the check itself.
template <class Owner>
std::vector<std::string_view> propertiesNotDescribedOnce() {
    std::vector<std::string_view> names;
    [&]<int... I>(std::integer_sequence<int, I...>) {
        ((persist::detail::timesAccountedFor<Owner, I>() != 1
              ? names.push_back(persist::detail::declaredAt<Owner, I>.name)
              : void()),
         ...);
    }
    (std::make_integer_sequence<int, persist::detail::declaredCount<Owner>>{});
    return names;
}

// The members' keys, by position.
template <class Owner>
constexpr std::array<std::string_view, storedCount<Owner>> storedKeys() {
    return std::apply(
        [](const auto&... member) { return std::array<std::string_view, sizeof...(member)>{member.key...}; },
        StoredMembers<Owner>::list);
}

// The key of the member of Owner that holds a `T`, where one member does.
template <class Owner, class T>
consteval std::string_view storedKeyHolding() {
    std::string_view key;
    forEachStored<Owner>([&](const auto& member) {
        if (std::is_same_v<typename std::remove_cvref_t<decltype(member)>::Type, T>) key = member.key;
    });
    return key;
}

// The position of the member of that key, or `missing`.
template <class Owner>
constexpr int storedPosition(std::string_view key, int missing = -1) {
    constexpr auto keys = storedKeys<Owner>();
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key) return static_cast<int>(i);
    return missing;
}

namespace persist::detail {

// The positions in the order the file form writes them: each member, then those written after it.
template <class Owner>
consteval auto fileOrder() {
    constexpr std::size_t n = storedCount<Owner>;
    std::array<std::string_view, n> after{};
    std::size_t at = 0;
    forEachStored<Owner>([&](const auto& member) { after[at++] = member.fileAfter; });
    constexpr auto keys = storedKeys<Owner>();
    std::array<std::size_t, n> order{};
    std::size_t next = 0;
    // A short walk: each member placed after another is followed by what is placed after it.
    auto place = [&](auto& self, std::size_t i) -> void {
        order[next++] = i;
        for (std::size_t j = 0; j < n; ++j)
            if (after[j] == keys[i]) self(self, j);
    };
    for (std::size_t i = 0; i < n; ++i)
        if (after[i].empty()) place(place, i);
    if (next != n) throw "a member is written after a key that is not described";
    return order;
}

} // namespace persist::detail

// Every member holds a new object's value (sub-objects compared by content).
template <class Owner>
bool storedAtDefaults(const Owner& owner) {
    return std::apply([&](const auto&... member) { return (member.isDefault(owner) && ...); },
                      StoredMembers<Owner>::list);
}

// Every member back to a new object's value through its setter, in the coding's order (one notice
// each; sub-objects are replaced by new ones).
template <class Owner>
void resetStored(Owner& owner) {
    forEachStored<Owner>([&](const auto& member) {
        if constexpr (std::remove_cvref_t<decltype(member)>::hasDefault) (owner.*member.set)(member.defaultValue());
    });
}

// Every member of `from` written into `owner` through its setter, in the coding's order (one notice
// each, also where `from` is `owner`). For a record of values only: sub-objects would be shared.
template <class Owner>
void copyStored(Owner& owner, const Owner& from) {
    forEachStored<Owner>([&](const auto& member) {
        using Described = std::remove_cvref_t<decltype(member)>;
        static_assert(Described::kind == StoredKind::value || Described::kind == StoredKind::enumeration);
        (owner.*member.set)(from.*member.member);
    });
}

// The lossless form: each member that differs from a new object's value, in the coding's order.
template <class Owner>
void writeStoredChanges(Json& out, const Owner& owner, JsonForm form) {
    forEachStored<Owner>([&](const auto& member) {
        if (member.isInLossless(owner)) out[member.key] = member.toJson(owner, form);
    });
}

// The file form: each member its test lets through, in the file form's order.
template <class Owner>
void writeStoredFile(Json& out, const Owner& owner, JsonForm form) {
    static constexpr auto order = persist::detail::fileOrder<Owner>();
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (
            [&] {
                const auto& member = std::get<order[I]>(StoredMembers<Owner>::list);
                if (member.isInFile(owner)) out[member.key] = member.toJson(owner, form);
            }(),
            ...);
    }
    (std::make_index_sequence<order.size()>{});
}

template <class Owner>
void writeStored(Json& out, const Owner& owner, JsonForm form) {
    if (form == JsonForm::lossless) writeStoredChanges(out, owner, form);
    else writeStoredFile(out, owner, form);
}

// Every member from the object `value`, each optional, in the coding's order (so a refusal names
// the first member that is wrong).
template <class Owner>
void readStored(Owner& owner, const Json& value, const CodingPath& path) {
    if constexpr (decodedThroughSetters<Owner>) {
        RecordingPause pause; // the object is new: there is nothing to undo
        forEachStored<Owner>([&](const auto& member) { member.template read<true>(owner, value, path); });
    } else {
        forEachStored<Owner>([&](const auto& member) { member.read(owner, value, path); });
    }
}

// The latest lastWrite() of the owner and of every sub-object its coding includes.
template <class Owner>
std::uint64_t storedLastWrite(const Owner& owner) {
    std::uint64_t latest = owner.lastWrite();
    forEachStored<Owner>([&](const auto& member) { latest = std::max(latest, member.lastWrite(owner)); });
    return latest;
}

// The member of that position as a `T`, or null when it is of another type.
template <class T, class Owner>
T* storedAt(Owner& owner, std::size_t position) {
    T* found = nullptr;
    std::size_t at = 0;
    forEachStored<std::remove_const_t<Owner>>([&](const auto& member) {
        using Described = typename std::remove_cvref_t<decltype(member)>::Type;
        if constexpr (std::is_same_v<Described, std::remove_const_t<T>>)
            if (at == position) found = &(owner.*member.member);
        ++at;
    });
    return found;
}

// The streaming reader's writes of one value read, by the member's position: each entry takes only
// what readStored would take for that member (a boolean for a flag, a number for a number, a text
// for a text, a known raw value for an enumeration) and says whether it did. One indirect call per
// member read, as the switch it replaces.
template <class Owner>
struct StoredAssignments {
    using Scalar = bool (*)(Owner&, const Json&);
    using Text = bool (*)(Owner&, std::string&);

    template <std::size_t I>
    static bool scalar(Owner& owner, const Json& value) {
        constexpr const auto& member = std::get<I>(StoredMembers<Owner>::list);
        using T = typename std::remove_cvref_t<decltype(member)>::Type;
        if constexpr (std::is_same_v<T, bool>) {
            if (!value.is_boolean()) return false;
            owner.*member.member = value.template get<bool>();
            return true;
        } else if constexpr (std::is_same_v<T, double>) {
            if (!value.is_number()) return false;
            owner.*member.member = value.template get<double>();
            return true;
        } else {
            return false;
        }
    }
    template <std::size_t I>
    static bool text(Owner& owner, std::string& value) {
        constexpr const auto& member = std::get<I>(StoredMembers<Owner>::list);
        using Described = std::remove_cvref_t<decltype(member)>;
        using T = typename Described::Type;
        if constexpr (Described::kind == StoredKind::enumeration) {
            const auto found = memberFromRawValue<T>(value);
            if (!found) return false;
            owner.*member.member = *found;
            return true;
        } else if constexpr (std::is_same_v<T, std::string>) {
            owner.*member.member = std::move(value);
            return true;
        } else if constexpr (std::is_same_v<T, Uuid>) {
            const auto id = Uuid::parse(value);
            if (!id) return false;
            owner.*member.member = *id;
            return true;
        } else {
            return false;
        }
    }
    static constexpr auto scalars = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<Scalar, sizeof...(I)>{&scalar<I>...};
    }
    (std::make_index_sequence<storedCount<Owner>>{});
    static constexpr auto texts = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<Text, sizeof...(I)>{&text<I>...};
    }
    (std::make_index_sequence<storedCount<Owner>>{});
};

// The values and enumerations (not the sub-objects) at a new object's values, without notices: what
// the streaming reader starts an object from.
template <class Owner>
void setStoredValuesToDefaults(Owner& owner) {
    forEachStored<Owner>([&](const auto& member) {
        using Described = std::remove_cvref_t<decltype(member)>;
        if constexpr (Described::hasDefault &&
                      (Described::kind == StoredKind::value || Described::kind == StoredKind::enumeration ||
                       Described::kind == StoredKind::keyedCase))
            owner.*member.member = member.defaultValue();
    });
}

// The sub-objects still unset (null) given new ones, without notices.
template <class Owner>
void fillStoredObjects(Owner& owner) {
    forEachStored<Owner>([&](const auto& member) {
        using Described = std::remove_cvref_t<decltype(member)>;
        if constexpr (Described::hasDefault && !Described::isValueList &&
                      (Described::kind == StoredKind::object || Described::kind == StoredKind::list))
            if (!(owner.*member.member)) owner.*member.member = member.defaultValue();
    });
}

// The member of that key as a `T`, or null when none is or it is of another type.
template <class T, class Owner>
T* storedNamed(Owner& owner, std::string_view key) {
    const int position = storedPosition<std::remove_const_t<Owner>>(key);
    return position < 0 ? nullptr : storedAt<T>(owner, static_cast<std::size_t>(position));
}

} // namespace kq
