#pragma once

// What physical key a keyboard key is: its source key code and the label on its keytop.

#include <memory>
#include <optional>
#include <string>

#include "keycodes/FromKeycode.h"
#include "coding/Coding.h"
#include "model/ModelObject.h"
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

    // A source-palette key applied to this key: takes its output, label and symbol flag, each
    // through its observed setter. The id stays.
    void apply(const CustomizeKey_from& customizeKey);
    // Copies the three values of another source detail, each through its observed setter.
    void copy(const FromDetail& other);

    // The key as a person says it ("Left Shift", "Tab"), for screen readers.
    std::string spokenName() const;

    // {"output": ..., "display": ..., "isSFSymbol": true}; the flag only when set, "id" never.
    Json toJson() const;
    // A new identifier; "output" and "display" required, "isSFSymbol" optional.
    static std::shared_ptr<FromDetail> fromJson(const Json& value, const CodingPath& path = {});

    KQ_PROPERTY(Uuid, id, setId);
    KQ_PROPERTY(FromKeycode, output, setOutput);
    KQ_SHOWN_TEXT_PROPERTY(display, setDisplay);
    KQ_PROPERTY(bool, isSFSymbol, setIsSFSymbol) = false;
};

} // namespace kq
