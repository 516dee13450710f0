/*
 * Builds the errors of an export, words them and gathers the failures of one run. A factory stores
 * the case with the object or field name that belongs to it; problem() picks the sentence from
 * these, and ExportPlace::text() says where it happened. While the rules are walked,
 * ExportFailures::add() gives each error its place and drops repeated device and slot failures. At
 * the end throwIfAny() throws the first failure with the others inside it, and message() turns
 * that one error into the full text.
 */
#include "export/ExportError.h"

#include "model/Limits.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/ToDetail.h"
#include "model/actions/ToDetail_macro.h"
#include "model/document/DeviceDetail.h"
#include "model/document/FromDetail.h"

namespace kq {

namespace {

// A name as a message shows it.
std::string named(const std::string& text, NameLength names) {
    return names == NameLength::whole ? text : elidedInMiddle(text, kNameInMessage);
}

// The quotes go on after shortening, so the closing one is never cut off and neither counts
// towards the limit.
std::string inQuotes(const std::string& text, NameLength names) { return "\u201C" + named(text, names) + "\u201D"; }

// " (“Q”)": what an output's keycap shows, in words; nothing where no key is set.
std::string quotedLabel(const OutputAndDisplay* record, NameLength names) {
    // The result brings its own leading space, so callers append it directly; when it is empty the
    // sentence closes up without a double space.
    if (!record || record->output().isNotCustomized()) return {};
    return " (" + inQuotes(labelInWords(record->display(), record->isSFSymbol(), record->output().rawValue()), names) +
           ")";
}

std::string trimmed(const std::string& text) {
    constexpr std::string_view blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    // Text of blanks alone must return here, as substr() throws for a start of npos. Otherwise "
    // 12 " has its first character at 1 and its last at 2, so 2 - 1 + 1 = 2 characters are kept.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A device identifier as the device form labels it: "vendor_id", "product_id", "location_id".
std::string identifierInWords(const std::string& field) {
    // Every other name is worded as location_id, matching the fallback in identifierText, so the
    // label and the quoted value stay in step.
    if (field == "vendor_id" || field == "product_id") return field;
    return "location_id";
}

// The text of a device's identifier: the stored member of the mark's name.
const std::string* identifierText(const DeviceDetail* device, const std::string& field) {
    // The result points into the device, so it must not be used after the device is gone. A null
    // device gives null, which problem() treats like an empty text.
    if (!device) return nullptr;
    if (const std::string* text = storedNamed<const std::string>(*device, field)) return text;
    return &device->location_id();
}

// The setting that holds a timing value, as the inspectors label it.
std::string timingSetting(const std::string& field) {
    // These are the stored names of the settings; any name not listed is worded as the Tap Hold
    // threshold, so a further timing setting needs its own line.
    if (field == "multiTapThreshold") return "Multi Tap Hold threshold";
    if (field == "comboThreshold") return "Threshold of its Simultaneous Options";
    return "Tap Hold threshold";
}

// The inspector section that holds a target's own JSON: it is titled differently for keys and combos.
std::string userJSONSection(const std::optional<ExportPlace>& place) {
    // An error that has no place yet gets the title used for keys.
    return place && place->kind == ExportPlace::Kind::combo ? "Custom JSON" : "UserCustomJSON";
}

bool isSharedPlace(ExportError::Case errorCase) {
    using C = ExportError::Case;
    // Both isOfDeviceOrSlot() and ExportFailures::add() depend on this list. A case added here is
    // placed at its condition slot by add(), unless add() is taught otherwise as it is for device
    // identifiers.
    return errorCase == C::invalidDeviceIdentifier || errorCase == C::invalidFingerCount ||
           errorCase == C::invalidConditionPattern;
}

} // namespace

std::string labelInWords(std::string_view display, bool isSymbol, std::string_view keyName) {
    if (!isSymbol && !display.empty()) return std::string(display);
    std::string words(keyName);
    for (char& c : words)
        if (c == '_') c = ' ';
    return words;
}

std::string ExportPlace::text(NameLength names) const {
    switch (kind) {
    case Kind::key:
        return "Key " + inQuotes(name, names) + " on " + named(device, names) + " (condition " + inQuotes(slot, names) +
               ", " + layer + ")";
    // The joined legends may take 2 * 60 = 120 characters, twice the limit of a single name. The
    // layer is never shortened.
    case Kind::combo:
        // Its keys' legends, each quoted already: shortened together, as one name of several.
        return (name.empty()
                    ? std::string("Combo without keys")
                    : "Combo " + (names == NameLength::whole ? name : elidedInMiddle(name, 2 * kNameInMessage))) +
               " (condition " + inQuotes(slot, names) + ", " + layer + ")";
    case Kind::device: return "Device " + inQuotes(name, names);
    case Kind::condition: return "Condition " + inQuotes(name, names);
    }
    // Each kind returns inside the switch; this serves only a value outside the enumeration.
    return name;
}

bool ExportError::isOfDeviceOrSlot() const { return isSharedPlace(case_); }

// The constructor is private, so code outside the class creates errors through these factories,
// which pair each case with the member that belongs to it.
ExportError ExportError::invalidKeycodeList_from(std::shared_ptr<const FromDetail> fromDetail) {
    ExportError error(Case::invalidKeycodeList_from);
    error.fromDetail_ = std::move(fromDetail);
    return error;
}

ExportError ExportError::invalidKeycodeList_tap(std::shared_ptr<const ToDetail> toDetail) {
    ExportError error(Case::invalidKeycodeList_tap);
    error.toDetail_ = std::move(toDetail);
    return error;
}

ExportError ExportError::invalidKeycodeList_hold(std::shared_ptr<const ToDetail> toDetail) {
    ExportError error(Case::invalidKeycodeList_hold);
    error.toDetail_ = std::move(toDetail);
    return error;
}

// The record may be null, since stepHalf passes on whatever the step holds; the message then names
// no key.
ExportError ExportError::invalidKeycodeList_multiAction(std::shared_ptr<const OutputAndDisplay> oad) {
    ExportError error(Case::invalidKeycodeList_multiAction);
    error.oad_ = std::move(oad);
    return error;
}

ExportError ExportError::invalidMicroAction(std::shared_ptr<const ToDetail_macro> step) {
    ExportError error(Case::invalidMicroAction);
    error.step_ = std::move(step);
    return error;
}

// These cases have fixed sentences and carry no object; only the place tells one occurrence from
// another.
ExportError ExportError::invalidMacroInMacroCollection() { return ExportError(Case::invalidMacroInMacroCollection); }
ExportError ExportError::emptyMacroAction() { return ExportError(Case::emptyMacroAction); }
ExportError ExportError::invalidIDinKeymap() { return ExportError(Case::invalidIDinKeymap); }
ExportError ExportError::shortageOfSimultaneous() { return ExportError(Case::shortageOfSimultaneous); }
ExportError ExportError::emptyPreset() { return ExportError(Case::emptyPreset); }

// The field does three jobs: it selects the stored text to quote, names the identifier in the
// message, and lets add() keep two bad identifiers of one device apart.
ExportError ExportError::invalidDeviceIdentifier(std::shared_ptr<const DeviceDetail> device, std::string field) {
    ExportError error(Case::invalidDeviceIdentifier);
    error.device_ = std::move(device);
    error.field_ = std::move(field);
    return error;
}

// The condition is kept for callers of condition(); the message takes the slot's name from the
// place instead.
ExportError ExportError::invalidFingerCount(SpecificCondition condition) {
    ExportError error(Case::invalidFingerCount);
    error.condition_ = condition;
    return error;
}

ExportError ExportError::invalidConditionPattern(SpecificCondition condition, std::string field) {
    ExportError error(Case::invalidConditionPattern);
    error.condition_ = condition;
    error.field_ = std::move(field);
    return error;
}

ExportError ExportError::invalidUserJSON(std::shared_ptr<const ToDetail> toDetail) {
    ExportError error(Case::invalidUserJSON);
    error.toDetail_ = std::move(toDetail);
    return error;
}

ExportError ExportError::userJSONPlaceholder(std::shared_ptr<const ToDetail> toDetail) {
    ExportError error(Case::userJSONPlaceholder);
    error.toDetail_ = std::move(toDetail);
    return error;
}

ExportError ExportError::invalidTimingValue(std::shared_ptr<const ToDetail> toDetail, std::string field) {
    ExportError error(Case::invalidTimingValue);
    error.toDetail_ = std::move(toDetail);
    error.field_ = std::move(field);
    return error;
}

// The text shares field_ with the setting names of other cases, so field() returns it for this
// case.
ExportError ExportError::internalError(std::string where) {
    ExportError error(Case::internalError);
    error.field_ = std::move(where);
    return error;
}

// Any object may be null and the place may be unset, so each branch has to yield a sentence
// without them. The sentences speak of "its" key or section because failureLines() puts the place
// in front.
std::string ExportError::problem(NameLength names) const {
    constexpr std::string_view cannotBeWritten = " cannot be written into a rule file.";
    switch (case_) {
    case Case::invalidKeycodeList_from:
        return "Its own key" + std::string(cannotBeWritten) + " Choose its key again in the DeviceEdit tab.";
    case Case::invalidKeycodeList_tap:
        // Nothing was set to send: a combo's multi-tap steps begin with its tap half, as it has no key
        // of its own to send on the first press.
        if (toDetail_ && !toDetail_->isCustomized_tap() && toDetail_->isMultiTapHoldEnabled()) {
            // Reached when the tap half is unset and multi-tap is on, one way
            // getKeycodeInfo_TapHold fails with neither half set. There is no label to quote, so
            // the advice differs from the general sentence below. An error without a place gets
            // the combo wording.
            if (place_ && place_->kind == ExportPlace::Kind::key)
                return "Its first press types the key itself, which" + std::string(cannotBeWritten) +
                       " Set its tap half, or switch \u201CMulti Tap Hold\u201D off.";
            return "Its first press sends its tap half, which is not set: a combo has no key of its own to send "
                   "instead. Set its tap half, or switch \u201CMulti Tap Hold\u201D off.";
        }
        return "The key it sends when tapped" +
               quotedLabel(toDetail_ ? toDetail_->outputAndDisplay_tap().get() : nullptr, names) +
               std::string(cannotBeWritten) + " Set its tap half again, or reset it.";
    case Case::invalidKeycodeList_hold:
        return "The key it sends when held" +
               quotedLabel(toDetail_ ? toDetail_->outputAndDisplay_hold().get() : nullptr, names) +
               std::string(cannotBeWritten) + " Set its hold half again, or reset it.";
    case Case::invalidKeycodeList_multiAction:
        return "A key of its multi-tap steps" + quotedLabel(oad_.get(), names) + std::string(cannotBeWritten) +
               " Set that step again, or delete it.";
    case Case::invalidMicroAction:
        return "A step of its macro" + quotedLabel(step_ ? step_->outputAndDisplay().get() : nullptr, names) +
               " sends a key that cannot be written into a rule file. Set that step again in the Macro tab, or "
               "delete it.";
    case Case::invalidMacroInMacroCollection: return "The assigned macro could not be found. It may have been deleted.";
    case Case::emptyMacroAction: return "The assigned macro is empty and contains no actions.";
    case Case::invalidIDinKeymap: return "A key assigned to the combo could not be found on the keyboard.";
    case Case::shortageOfSimultaneous: return "A combo must include at least two simultaneous key presses.";
    case Case::emptyPreset: return "This preset does not contain any customizations.";
    case Case::invalidDeviceIdentifier: {
        // The error holds no copy of the text, so it is fetched from the device again and trimmed,
        // which keeps surrounding blanks out of the quotes.
        const std::string* stored = identifierText(device_.get(), field_);
        const std::string text = stored ? trimmed(*stored) : std::string();
        const std::string name = identifierInWords(field_);
        switch (readIdentifier(text, field_).kind) {
        case IdentifierReading::Kind::empty:
            return "Its " + name + " is switched on but not set. Enter it, or switch it off.";
        case IdentifierReading::Kind::hexWithoutPrefix:
            // The correction is built from the user's own text: 1f is answered with the suggestion
            // 0x1f.
            return "Its " + name + " " + inQuotes(text, names) + " is hexadecimal without 0x in front. Write it as " +
                   inQuotes("0x" + text, names) + ", or in decimal.";
        case IdentifierReading::Kind::number:
        case IdentifierReading::Kind::wrong: break;
        }
        // The upper bound is 2^64 - 1, the largest unsigned 64-bit number.
        return "Its " + name + " " + inQuotes(text, names) +
               " is not a whole number from 0 to 18446744073709551615, written in decimal or in hexadecimal after 0x.";
    }
    case Case::invalidFingerCount: return "Its finger count must be a whole number.";
    case Case::invalidConditionPattern:
        // Any field other than input_sources is described as the bundle identifier.
        return std::string(field_ == "input_sources" ? "Its input source language" : "Its bundle identifier") +
               " is not a valid regular expression.";
    case Case::invalidUserJSON:
        return "The text in its " + userJSONSection(place_) +
               " section is not JSON that Karabiner-Elements can read (one or more JSON objects). Correct it, or "
               "switch the section off.";
    case Case::userJSONPlaceholder:
        return "Its " + userJSONSection(place_) +
               " section holds a note from Keyquilt instead of a rule. When exporting to Karabiner-Elements, please "
               "switch this section off, or write a rule into it.";
    case Case::invalidTimingValue:
        // The upper bound is 2^31 - 1, the largest signed 32-bit number.
        return "Its " + timingSetting(field_) + " must be a whole number of milliseconds from 0 to 2147483647.";
    // The only case that shows field_ to the user word for word; the others translate it or leave
    // it out.
    case Case::internalError: return "The export stopped on an internal error. " + field_;
    }
    return {};
}

// Goes one level deep: the others() of a carried error are not followed. That is enough for what
// throwIfAny() builds, where the first error holds all the rest directly.
std::vector<std::string> ExportError::failureLines(NameLength names) const {
    std::vector<std::string> lines;
    lines.reserve(1 + others_.size());
    auto line = [names](const ExportError& error) {
        // An error thrown without a place gives its problem alone, with no colon in front.
        return error.place_ ? error.place_->text(names) + ": " + error.problem(names) : error.problem(names);
    };
    lines.push_back(line(*this));
    for (const ExportError& other : others_) lines.push_back(line(other));
    return lines;
}

std::string ExportError::message() const {
    const std::vector<std::string> lines = failureLines();
    // There is at least one line, that of this error, so front() is valid. A single failure is
    // shown plainly; three give "3 problems stop the export:" followed by three bullet lines.
    if (lines.size() == 1) return lines.front();
    std::string text = std::to_string(lines.size()) + " problems stop the export:";
    for (const std::string& line : lines) text += "\n\u2022 " + line;
    return text;
}

// Building the message allocates and may throw, which would end the program in a noexcept
// function, so a fixed text is returned instead. The text is stored in what_ because the returned
// pointer must outlive the call; another call rewrites it, so a pointer from an earlier call
// should not be kept.
const char* ExportError::what() const noexcept {
    try {
        what_ = message();
    } catch (...) {
        return "ExportError";
    }
    return what_.c_str();
}

bool ExportFailures::add(ExportError error, ExportPlace place) {
    // The place is replaced before the search below, because the kept errors were stored with
    // their replaced places and would not equal the key's or combo's own.
    if (isSharedPlace(error.errorCase())) {
        // Every key of the device or slot meets the same failure: it is named once, by its owner.
        if (error.errorCase() == ExportError::Case::invalidDeviceIdentifier) {
            // The device's own name is preferred; the name from the key's place is used only when
            // the error carries no device.
            const std::string name = error.deviceDetail() ? error.deviceDetail()->device_name() : place.device;
            // Slot, layer and device stay empty, so places of two keys on the same device compare
            // equal whatever their slots and layers.
            place = {ExportPlace::Kind::device, name, {}, {}, {}};
        } else {
            place = {ExportPlace::Kind::condition, place.slot, {}, {}, {}};
        }
        // Case, place and field must all match: a bad vendor_id met by fifty keys is kept once,
        // while a bad product_id of the same device is kept beside it. Failures of a single key or
        // combo skip this search and are all kept.
        for (const ExportError& kept : failures_)
            if (kept.errorCase() == error.errorCase() && kept.place() == place && kept.field() == error.field())
                return false;
    }
    error.setPlace(std::move(place));
    failures_.push_back(std::move(error));
    // The size is 1 only right after the first failure is stored. A dropped repeat has returned
    // false already, as an earlier failure must exist for it to match.
    return failures_.size() == 1;
}

void ExportFailures::throwIfAny() {
    if (failures_.empty()) return;
    // The first error is moved out and its emptied element stays at index 0, so the loop starts at
    // 1 and adds the rest in walking order.
    ExportError first = std::move(failures_.front());
    for (std::size_t i = 1; i < failures_.size(); ++i) first.addOther(std::move(failures_[i]));
    // Cleared before the throw, so the collector holds no moved-from errors and a second call
    // throws nothing.
    failures_.clear();
    throw first;
}

} // namespace kq
