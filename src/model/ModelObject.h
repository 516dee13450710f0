#pragma once

// The base of every model class.
//
// Conventions for model classes:
//   - Objects live in std::shared_ptr and are made with std::make_shared (constructors are public
//     for that reason, but never build one on the stack or by value). Identity is the address:
//     equality and hashing of model objects are those of the pointers unless a class says
//     otherwise. Objects are neither copied nor moved.
//   - Each observed property `name` has the getter `name()`, the setter `setName(...)` (the
//     property name with its first letter in upper case: `setIsTapHoldEnabled`,
//     `setTo_if_held_down_threshold_milliseconds`) and the field constant `nameField`, which
//     notices and watchers use. The setter stores the value, notifies the ChangeHub with the
//     field, and records its inverse. KQ_PROPERTY declares all four.
//   - Constructors and decoders store into the members directly, without notice.

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "model/ChangeHub.h"
#include "model/Limits.h"

namespace kq {

// The properties a class declares with KQ_PROPERTY, numbered in the order the class declares them
// as the compiler reads the class, so that a check can walk them and compare them with what the
// class describes as stored (StoredMembers.h). Each property adds a declaration of
// `kqDeclaredCount` for the next number, which hides the ones before; the latest is found by
// overload ranking (a Rank<n> is a Rank<n - 1>).
namespace declared {

inline constexpr int kMost = 64; // properties of one class at most
template <int N>
struct Rank : Rank<N - 1> {};
template <>
struct Rank<0> {};
template <int N>
struct At {};

// Property `name` of the class, stored in `member`; `Tag` is a type named after the property, for
// the compiler's messages.
template <class Pointer, class Tag>
struct Property {
    using Name = Tag;
    std::string_view name;
    Pointer member;
};

} // namespace declared

class ModelObject : public std::enable_shared_from_this<ModelObject> {
public:
    // No property yet (declared only: a class's properties are counted in unevaluated calls).
    static std::integral_constant<int, 0> kqDeclaredCount(declared::Rank<0>);

    virtual ~ModelObject() = default;
    ModelObject(const ModelObject&) = delete;
    ModelObject& operator=(const ModelObject&) = delete;

    // The hub's count of observed writes (ChangeHub::writeCount) at this object's latest one; 0
    // when none was made since the object was built. A cached coding of an object tree stays
    // current while no object of the tree has a later write than when it was made.
    std::uint64_t lastWrite() const noexcept { return lastWrite_; }

    // This object as the root of a configuration document; null for every other object. The hub
    // asks it on every write, so it must stay this cheap.
    virtual const Configuration* asConfiguration() const noexcept { return nullptr; }

protected:
    ModelObject() = default;

    // The observed write of one stored member of the derived class `Self`: store, notify, record.
    template <class Self, class T, class V>
    void writeField(T Self::*member, V&& value, Field field);

public:
    // Records a custom inverse for writes that do more than store a member (such as ordered lists,
    // which keep back links). `apply` is called with the direction to replay; the change keeps
    // `self` alive. Does nothing while the hub is not recording.
    static void recordChange(ModelObject& self, Field field, std::function<void(Change::Direction)> apply);

private:
    friend class ChangeHub;
    // Bookkeeping of the hub, not a value of the object: set on every notice, const or not.
    mutable std::uint64_t lastWrite_ = 0;
};

template <class Self, class T, class V>
void ModelObject::writeField(T Self::*member, V&& value, Field field) {
    static_assert(std::derived_from<Self, ModelObject>);
    Self& self = static_cast<Self&>(*this);
    ChangeHub& hub = ChangeHub::instance();
    if (!hub.recording()) {
        self.*member = std::forward<V>(value);
        hub.notify(self, field);
        return;
    }
    T old = std::exchange(self.*member, std::forward<V>(value));
    hub.notify(self, field);
    if constexpr (std::equality_comparable<T>) {
        if (old == self.*member) return; // nothing to undo
    }
    // An object that no shared_ptr owns cannot be kept alive by a change, so it is not recorded.
    std::shared_ptr<Self> owner = std::static_pointer_cast<Self>(self.weak_from_this().lock());
    if (!owner) return;
    T now = self.*member;
    Self* target = owner.get();
    if constexpr (std::equality_comparable<T>) {
        // Shared with the check of whether a later write put the old value back.
        auto before = std::make_shared<const T>(std::move(old));
        Change change{std::move(owner), field,
                      [target, member, field, before, now = std::move(now)](Change::Direction direction) {
                          target->writeField(member, direction == Change::Direction::undo ? *before : now, field);
                      }};
        change.holdsOldValue = [target, member, before] { return target->*member == *before; };
        hub.record(std::move(change));
    } else {
        hub.record(
            Change{std::move(owner), field,
                   [target, member, field, old = std::move(old), now = std::move(now)](Change::Direction direction) {
                       target->writeField(member, direction == Change::Direction::undo ? old : now, field);
                   }});
    }
}

inline void ModelObject::recordChange(ModelObject& self, Field field, std::function<void(Change::Direction)> apply) {
    ChangeHub& hub = ChangeHub::instance();
    if (!hub.recording()) return;
    std::shared_ptr<ModelObject> owner = self.weak_from_this().lock();
    if (!owner) return;
    hub.record(Change{std::move(owner), field, std::move(apply)});
}

} // namespace kq

// Numbers the property `name` among the class's properties (namespace declared above):
// `kqDeclared<Class>(At<n>)` gives the n-th one's name and member.
#define KQ_DECLARED_PROPERTY(Type, name)                                                                               \
public:                                                                                                                \
    struct name##_property;                                                                                            \
    static constexpr int name##_position =                                                                             \
        decltype(kqDeclaredCount(::kq::declared::Rank<::kq::declared::kMost>{}))::value;                               \
    static std::integral_constant<int, name##_position + 1> kqDeclaredCount(                                           \
        ::kq::declared::Rank<name##_position + 1>);                                                                    \
    template <class Self>                                                                                              \
    static constexpr auto kqDeclared(::kq::declared::At<name##_position>) {                                            \
        return ::kq::declared::Property<Type Self::*, name##_property>{#name, &Self::name##_};                         \
    }

// Declares an observed property: the field constant `name##Field`, the getter `name()`, the
// setter `Setter(value)` and the stored member `name##_`, which the class's constructors and
// decoders write directly. A default member initialiser may follow:
//   KQ_PROPERTY(bool, isLazy, setIsLazy) = false;
// Leaves the class in `private:` access. A class that describes what it stores (StoredMembers.h)
// must describe the property or list it as not stored, or it does not compile.
#define KQ_PROPERTY(Type, name, Setter)                                                                                \
    KQ_DECLARED_PROPERTY(Type, name)                                                                                   \
public:                                                                                                                \
    static constexpr ::kq::Field name##Field{#name};                                                                   \
    const Type& name() const noexcept { return name##_; }                                                              \
    void Setter(Type value) {                                                                                          \
        this->writeField(&std::remove_cvref_t<decltype(*this)>::name##_, std::move(value), name##Field);               \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    Type name##_

// A text property that the window shows (a name, a legend, an identifier): as KQ_PROPERTY, but
// its setter keeps at most maxShownTextLength characters of what it is given, so no edit stores
// more than a configuration may hold.
#define KQ_SHOWN_TEXT_PROPERTY(name, Setter)                                                                           \
    KQ_DECLARED_PROPERTY(std::string, name)                                                                            \
public:                                                                                                                \
    static constexpr ::kq::Field name##Field{#name};                                                                   \
    const std::string& name() const noexcept { return name##_; }                                                       \
    void Setter(std::string value) {                                                                                   \
        ::kq::shortenShownText(value);                                                                                 \
        this->writeField(&std::remove_cvref_t<decltype(*this)>::name##_, std::move(value), name##Field);               \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    std::string name##_
