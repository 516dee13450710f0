/*
 * Gives the ten condition slots their numbers and lets a class hold one observed value per slot. A
 * single X-macro list feeds both the enumeration and its member traits, and a slot's number then
 * serves as the index into the display names and into the field table. Code can therefore loop
 * over allConditions and reach the matching property of a class through conditionField, without a
 * switch over the slots.
 */
#pragma once

// The ten condition slots of the target matrix: condition0 is the default slot. JSON form: the raw
// value string ("condition0").

#include <array>
#include <cstdint>
#include <string_view>

#include "keycodes/MemberEnum.h"

// clang-format off
#define KQ_SPECIFIC_CONDITIONS(X) X(condition0) X(condition1) X(condition2) X(condition3) X(condition4) \
    X(condition5) X(condition6) X(condition7) X(condition8) X(condition9)
// clang-format on

namespace kq {

// The order of the list sets the numbers. Moving or inserting an entry shifts what displayName and
// conditionField look up, so both tables and kConditionCount must change with it.
enum class SpecificCondition : std::uint8_t { KQ_SPECIFIC_CONDITIONS(KQ_MEMBER_ENUM_CASE) };
KQ_DEFINE_MEMBER_TRAITS(SpecificCondition, "SpecificCondition", KQ_SPECIFIC_CONDITIONS)

inline constexpr int kConditionCount = 10;

// The result is sized by kConditionCount, so that constant has to equal the number of entries in
// the list.
constexpr std::array<SpecificCondition, kConditionCount> allConditions() { return allMembers<SpecificCondition>(); }

// "Default", "Condition1" … "Condition9"; the initial name of a condition slot.
constexpr std::string_view displayName(SpecificCondition condition) {
    constexpr std::string_view names[] = {"Default",    "Condition1", "Condition2", "Condition3", "Condition4",
                                          "Condition5", "Condition6", "Condition7", "Condition8", "Condition9"};
    // Indexed without a range check: condition0 gives "Default" and condition3 gives "Condition3",
    // while a number above 9 would read past the table.
    return names[static_cast<std::size_t>(condition)];
}

} // namespace kq

// The observed properties condition0 … condition9 of a class that holds one value per slot, and
// `conditionField(slot)`, the field constant of a slot's property.
#define KQ_CONDITION_SLOT_PROPERTIES(Type)                                                                             \
    KQ_CONDITION_SLOT_FIELD_LOOKUP                                                                                     \
    KQ_PROPERTY(Type, condition0, setCondition0);                                                                      \
    KQ_PROPERTY(Type, condition1, setCondition1);                                                                      \
    KQ_PROPERTY(Type, condition2, setCondition2);                                                                      \
    KQ_PROPERTY(Type, condition3, setCondition3);                                                                      \
    KQ_PROPERTY(Type, condition4, setCondition4);                                                                      \
    KQ_PROPERTY(Type, condition5, setCondition5);                                                                      \
    KQ_PROPERTY(Type, condition6, setCondition6);                                                                      \
    KQ_PROPERTY(Type, condition7, setCondition7);                                                                      \
    KQ_PROPERTY(Type, condition8, setCondition8);                                                                      \
    KQ_PROPERTY(Type, condition9, setCondition9)

// Can stand ahead of the properties whose constants it names, because a member function's body is
// compiled as if the class were complete. The table is in slot order, so condition4 yields
// condition4Field.
#define KQ_CONDITION_SLOT_FIELD_LOOKUP                                                                                 \
public:                                                                                                                \
    static constexpr ::kq::Field conditionField(::kq::SpecificCondition condition) {                                   \
        const ::kq::Field fields[] = {condition0Field, condition1Field, condition2Field, condition3Field,              \
                                      condition4Field, condition5Field, condition6Field, condition7Field,              \
                                      condition8Field, condition9Field};                                               \
        return fields[static_cast<std::size_t>(condition)];                                                            \
    }
