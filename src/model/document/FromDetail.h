#pragma once

// What physical key a keyboard key is: its source key code and the label on its keytop.

#include <memory>
#include <optional>
#include <string>

#include "keycodes/FromKeycode.h"
#include "coding/Coding.h"
#include "model/ModelObject.h"
#include "model/StoredMembers.h"
#include "model/Uuid.h"

namespace kq {

class CustomizeKey_from;

class FromDetail : public ModelObject {
public:
    // A missing label or symbol flag is filled, each on its own, from the key code's keytop for
    // the region.
    FromDetail(FromKeycode output, std::optional<std::string> display, std::optional<bool> isSFSymbol,
               KeycodeRegion keycodeRegion);
    FromDetail(FromKeycode output, KeycodeRegion keycodeRegion)
        : FromDetail(output, std::nullopt, std::nullopt, keycodeRegion) {}
    // For the decoders: a new identifier, the values still to be read.
    struct Bare {};
    explicit FromDetail(Bare) : id_(Uuid::random()), output_(LetterKeys::a) {}

    // A source-palette key applied to this key: takes its output, label and symbol flag, each
    // through its observed setter. The id stays.
    void apply(const CustomizeKey_from& customizeKey);
    // Copies the three values of another source detail, each through its observed setter.
    void copy(const FromDetail& other);

    // The key as a person says it ("Left Shift", "Tab"), for screen readers.
    std::string spokenName() const;

    // As StoredMembers below says; "id" never.
    Json toJson() const;
    // A new identifier.
    static std::shared_ptr<FromDetail> fromJson(const Json& value, const CodingPath& path = {});

    KQ_PROPERTY(Uuid, id, setId);
    KQ_PROPERTY(FromKeycode, output, setOutput);
    KQ_SHOWN_TEXT_PROPERTY(display, setDisplay);
    KQ_PROPERTY(bool, isSFSymbol, setIsSFSymbol) = false;

private:
    friend struct StoredMembers<FromDetail>;
};

// What a key's source stores: its key code and label always (and required on reading), the symbol
// flag where it is on. The identifier is the object's own and is not stored.
template <>
struct StoredMembers<FromDetail> {
    using T = FromDetail;
    static constexpr auto list = std::tuple{
        persist::value("output", &T::output_, &T::setOutput, persist::Required{}, persist::Always{}),
        persist::value("display", &T::display_, &T::setDisplay, persist::Required{}, persist::Always{})
            .limited(StoredText::shown),
        persist::value("isSFSymbol", &T::isSFSymbol_, &T::setIsSFSymbol, false),
    };
    static constexpr auto notStored = std::tuple{
        persist::notStored(&T::id_, "the source's own: a key is known by the key's id, and every reading draws a "
                                    "new one"),
    };
};

} // namespace kq
