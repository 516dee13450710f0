#pragma once

// One step of a macro: one output key with the modifiers sent together with it.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "keycodes/ToKeycode.h"
#include "coding/Coding.h"
#include "model/ModelObject.h"
#include "model/StoredMembers.h"
#include "model/OrderedList.h"
#include "model/Uuid.h"
#include "model/actions/ExportMark.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/WithModifier.h"

namespace kq {

class CustomizeKey_to;
class ToDetail_macroCollection;

// `array()` (from ListMember) is the step list that holds the step. Steps are equal when their
// ids are (operator== below); pointers to steps still compare by address.
class ToDetail_macro : public ModelObject, public ListMember<ToDetail_macroCollection> {
    struct Bare {};

public:
    // A new step sending `output`, with a new id unless one is given. A display text or symbol flag
    // that is not given is taken from the key code's keytop; an empty display text counts as given.
    explicit ToDetail_macro(ToKeycode output, std::optional<std::string> display = std::nullopt,
                            std::optional<bool> isSFSymbol = std::nullopt, Uuid id = Uuid::random());
    // For the decoder: no sub-objects yet.
    explicit ToDetail_macro(Bare) {}

    // The shared step that stands for "no step selected": the letter a, shown as "none", built on
    // first use. Compare with it by id.
    static const std::shared_ptr<ToDetail_macro>& placeholder();

    KQ_PROPERTY(Uuid, id, setId) = Uuid::random();
    KQ_PROPERTY(std::shared_ptr<OutputAndDisplay>, outputAndDisplay, setOutputAndDisplay);
    KQ_PROPERTY(std::shared_ptr<WithModifier>, withModifier, setWithModifier);
    // Raised by the key recorder while it records into this step.
    KQ_PROPERTY(bool, indicator, setIndicator) = false;

public:
    // Set by the rule generator on the step that stopped an export; never stored. Stored as an
    // ExportMark, so that an export can tell that none is set without a walk.
    static constexpr Field errorField{"error"};
    bool error() const noexcept { return static_cast<bool>(error_); }
    void setError(bool value) { writeField(&ToDetail_macro::error_, ExportMark(value), errorField); }

private:
    ExportMark error_;

public:
    // Copies the values into the step's own two records (they stay the step's objects).
    void apply(const OutputAndDisplay& outputAndDisplay, const WithModifier& withModifier);

    // A target-palette key dropped on the step: clears `error` and writes the item's output, label
    // and symbol flag into the step's own output record. A step sends no layer switch, so the
    // item's layer is not taken; modifiers and the recording marker stay.
    void apply(const CustomizeKey_to& customizeKey);

    friend bool operator==(const ToDetail_macro& a, const ToDetail_macro& b) { return a.id() == b.id(); }

    // All five members, always: "id", "outputAndDisplay", "withModifier", "error", "indicator"
    // (the last two always false: neither mark is stored).
    Json toJson(JsonForm form = JsonForm::file) const;
    // Every member is required and the id is kept. "error" and "indicator" must be there but are
    // not taken: a loaded step is never marked.
    static std::shared_ptr<ToDetail_macro> fromJson(const Json& value, const CodingPath& path = {});

    // The marks written as false after the stored members, required on reading and not taken.
    static constexpr std::array<std::string_view, 2> unstoredMarkKeys{"error", "indicator"};

private:
    friend struct StoredMembers<ToDetail_macro>;
};

// What a step stores: every member always written and required on reading.
template <>
struct StoredMembers<ToDetail_macro> {
    using T = ToDetail_macro;
    static constexpr auto list = std::tuple{
        persist::value("id", &T::id_, &T::setId, persist::Required{}, persist::Always{}),
        persist::object("outputAndDisplay", &T::outputAndDisplay_, &T::setOutputAndDisplay, persist::Always{},
                        persist::Required{}),
        persist::object("withModifier", &T::withModifier_, &T::setWithModifier, persist::Always{}, persist::Required{}),
    };
    static constexpr auto notStored = std::tuple{
        persist::notStored(&T::indicator_, "the recording marker, up while the recorder records into this step: "
                                           "written as false, never read"),
    };
};

} // namespace kq
