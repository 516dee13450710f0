#include "store/ConfigurationReader.h"

#include <algorithm>
#include <array>
#include <new>
#include <span>

#include "coding/JsonReader.h"
#include "keycodes/FromKeycode.h"
#include "keycodes/ToKeycode.h"
#include "model/ChangeHub.h"
#include "model/Limits.h"
#include "model/document/Configuration.h"
#include "model/document/PaletteTabs.h"
#include "model/document/PrebuiltKeys.h"

namespace kq {
namespace {

// The roles of the values the reader tells apart, one per decoded type (and per place, where a
// type is counted in one place and not in another). Every other value is read past (kSkip) or,
// where a decoder reads a number, string, boolean or null, kept as one (kScalar).
enum Node : int {
    configuration = JsonReader::kAny + 1,
    shownText, // a string the window shows, whose length is limited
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

template <class Names>
bool among(const Names& names, std::string_view name) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// `node` when `name` is among `names`, else kSkip.
template <class Names>
int ifAmong(const Names& names, std::string_view name, int node) {
    return among(names, name) ? node : kSkip;
}

template <MemberEnum E>
int caseNode(std::string_view name) {
    return among(MemberEnumTraits<E>::rawValues, name) ? unitPayload : kSkip;
}

bool isCategory(const KeycodeFamilyTable& table, std::string_view name) {
    return std::ranges::any_of(table.categories(),
                               [&](const KeycodeCategoryInfo& category) { return category.storedKey == name; });
}

// The members each decoder reads, where they are plain values; the others are read past.
constexpr std::array<std::string_view, 3> kConditionScalars{"type", "value", "isEnabled"};
constexpr std::array<std::string_view, 3> kSelectionScalars{"layer", "condition", "toTab"};
constexpr std::array<std::string_view, 3> kDevices{"other", "main", "mouse"};
constexpr std::array<std::string_view, 3> kBlocks{"mainRows", "subRows", "tenkeyRows"};
constexpr std::array<std::string_view, 3> kDeviceScalars{"isEnableMain", "isEnableSub", "isEnableTenkey"};
constexpr std::array<std::string_view, 7> kDeviceDetailScalars{
    "is_builtin_keyboard", "product_id", "is_product_id_Enabled", "vendor_id", "is_vendor_id_Enabled",
    "location_id",         "is_location_id_Enabled"};
constexpr std::array<std::string_view, 6> kRows{"row1", "row2", "row3", "row4", "row5", "row6"};
constexpr std::array<std::string_view, 6> kRowOrders{"idsInOrderRow1", "idsInOrderRow2", "idsInOrderRow3",
                                                     "idsInOrderRow4", "idsInOrderRow5", "idsInOrderRow6"};
constexpr std::array<std::string_view, 4> kArrows{"arrow_left", "arrow_up", "arrow_down", "arrow_right"};
constexpr std::array<std::string_view, 4> kKeyScalars{"id", "unitSize", "keyShape", "isSpacer"};
constexpr std::array<std::string_view, 10> kConditions{"condition0", "condition1", "condition2", "condition3",
                                                       "condition4", "condition5", "condition6", "condition7",
                                                       "condition8", "condition9"};
constexpr std::array<std::string_view, 9> kLayers{"layer0", "layer1", "layer2", "layer3", "layer4",
                                                  "layer5", "layer6", "layer7", "layer8"};
constexpr std::array<std::string_view, 20> kTargetScalars{
    "isTapHoldEnabled", "tapHoldType", "is_held_down_threshold_enabled", "to_if_held_down_threshold_milliseconds",
    "is_alone_timeout_enabled", "to_if_alone_timeout_milliseconds", "is_lazy", "is_repeat", "isCustomized_tap",
    "isMacro_tap", "macro_id_tap", "isCustomized_hold", "isMacro_hold", "macro_id_hold", "isMultiTapHoldEnabled",
    "isMultiTapThresholdEnabled", "multiTapThreshold", "isUserCustomJSONEnabled", "userJSONContent", "error"};
constexpr std::array<std::string_view, 2> kHalvesOutput{"outputAndDisplay_tap", "outputAndDisplay_hold"};
constexpr std::array<std::string_view, 2> kHalvesModifiers{"withModifier_tap", "withModifier_hold"};
constexpr std::array<std::string_view, 2> kOutputScalars{"isSFSymbol", "layerKey"};
constexpr std::array<std::string_view, 6> kModifierFlags{"isWithModifier", "isWithShift",  "isWithControl",
                                                         "isWithCommand",  "isWithOption", "isWithFunction"};
constexpr std::array<std::string_view, 7> kMultiTapScalars{"id",           "isCustomized_tap",  "isMacro_tap",
                                                           "macro_id_tap", "isCustomized_hold", "isMacro_hold",
                                                           "macro_id_hold"};
constexpr std::array<std::string_view, 7> kComboScalars{
    "id",           "isThresholdEnabled", "comboThreshold", "detect_key_down_uninterruptedly", "key_down_order",
    "key_up_order", "key_up_when_all_keys_up"};
constexpr std::array<std::string_view, 2> kMacroScalars{"id", "dictionary_key"};
constexpr std::array<std::string_view, 3> kStepScalars{"id", "error", "indicator"};

std::string tooLongText(std::string_view what, std::size_t characters, std::size_t limit) {
    return std::string(what) + " is too long: " + std::to_string(characters) + " characters, at most " +
           std::to_string(limit) + ".";
}

class Reader final : public JsonReader {
public:
    explicit Reader(const ReadLimits& limits) : JsonReader(maxConfigurationDepth), rules_(limits) {}

    bool tooLongRefusal() const { return tooLong_; }
    bool decodingRefusal() const { return decoding_; }
    std::size_t shortenedTexts() const { return shortened_; }

    // The message of a count over its limit, once the whole input was read.
    std::string limitMessage() const {
        if (!limitCounter_) return {};
        return "it has " + std::to_string(*limitCounter_) + " " + std::string(limitWhat_) + " (at most " +
               std::to_string(limit_) + ").";
    }

protected:
    int memberNode(int node, std::string_view key) override {
        switch (node) {
        case configuration:
            if (key == "name") return shownText;
            if (key == "conditionDetailCollection") return conditionList;
            if (key == "displayKeySize") return kScalar;
            if (key == "selections") return selections;
            if (key == "keymap") return keymap;
            if (key == "comboCollection") return comboConditions;
            if (key == "macroCollection") return macroList;
            return kSkip;
        case conditionList: return ifAmong(kConditions, key, condition);
        case condition: return key == "name" ? shownText : ifAmong(kConditionScalars, key, kScalar);
        case selections:
            if (key == "tab") return selectedTabCase;
            if (key == "keyboardKey") return selectedKey;
            if (key == "combo") return selectedCombo;
            if (key == "macro") return selectedMacro;
            if (key == "toDetail_macro") return selectedStep;
            if (key == "customOrMacroTab") return customOrMacroTabCase;
            if (key == "fromTab") return fromTabCase;
            if (key == "macroTab") return macroTabCase;
            return ifAmong(kSelectionScalars, key, kScalar);
        case keymap:
            if (among(kDevices, key)) return device;
            if (key == "validSections") return deviceSet;
            return key == "keycodeRegion" ? kScalar : kSkip;
        case deviceSet: return key == "sections" ? deviceSetSections : kSkip;
        case device:
            if (among(kBlocks, key)) return rows;
            if (key == "sectionDetail") return sectionDetail;
            return ifAmong(kDeviceScalars, key, kScalar);
        case sectionDetail:
            if (key == "section") return devicesCase;
            return key == "deviceDetail" ? deviceDetail : kSkip;
        case deviceDetail: return key == "device_name" ? shownText : ifAmong(kDeviceDetailScalars, key, kScalar);
        case rows:
            if (among(kRows, key)) return keyRow;
            if (among(kArrows, key)) return arrowKey;
            if (among(kRowOrders, key)) return idList;
            if (key == "rowIndex_arrow") return rowIndexCase;
            return key == "enableArrowKeys" ? kScalar : kSkip;
        case idRecord: return key == "id" ? kScalar : kSkip;
        case rowKey:
        case arrowKey:
        case selectedKey:
            if (key == "fromDetail") return fromDetail;
            if (key == "toDetailCollection") return targetMatrix;
            return ifAmong(kKeyScalars, key, kScalar);
        case fromDetail:
            if (key == "output") return fromKeycode;
            if (key == "display") return shownText;
            return key == "isSFSymbol" ? kScalar : kSkip;
        case fromKeycode: return isCategory(FromKeycode::table(), key) ? keycodePayload : kSkip;
        case toKeycode: return isCategory(ToKeycode::table(), key) ? keycodePayload : kSkip;
        case keycodePayload: return key == "_0" ? kScalar : kSkip;
        case targetMatrix: return ifAmong(kConditions, key, targetLayers);
        case targetLayers: return ifAmong(kLayers, key, target);
        case target:
            if (among(kHalvesOutput, key)) return outputAndDisplay;
            if (among(kHalvesModifiers, key)) return withModifier;
            if (key == "multiTapHoldCollection") return multiTapList;
            return ifAmong(kTargetScalars, key, kScalar);
        case outputAndDisplay:
            if (key == "output") return toKeycode;
            if (key == "display") return shownText;
            return ifAmong(kOutputScalars, key, kScalar);
        case withModifier: return ifAmong(kModifierFlags, key, kScalar);
        case multiTapStep:
            if (among(kHalvesOutput, key)) return outputAndDisplay;
            if (among(kHalvesModifiers, key)) return withModifier;
            return ifAmong(kMultiTapScalars, key, kScalar);
        case comboConditions: return ifAmong(kConditions, key, comboLayers);
        case comboLayers: return ifAmong(kLayers, key, comboList);
        case combo:
        case selectedCombo:
            if (key == "simultaneouses") return idList;
            if (key == "toDetail") return target;
            return ifAmong(kComboScalars, key, kScalar);
        case macro:
        case selectedMacro:
            if (key == "name") return shownText;
            if (key == "toDetailCollection") return node == macro ? stepList : selectedStepList;
            return ifAmong(kMacroScalars, key, kScalar);
        case step:
        case selectedStep:
            if (key == "outputAndDisplay") return outputAndDisplay;
            if (key == "withModifier") return withModifier;
            return ifAmong(kStepScalars, key, kScalar);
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
            refusal = where == "name" ? tooLongText("The configuration's name", characters, limit)
                                      : tooLongText("The text at " + where, characters, limit);
        });
        tooLong_ = true;
        return refuseHere(std::move(refusal));
    }

    bool finished(int node, Json& value) override {
        // A row of keys becomes keys once it is read whole, so a row over the key limit builds none;
        // an arrow key as soon as it is read.
        if (node == keyRow && value.is_array()) {
            bool built = true;
            withPathOfContainer([&](const CodingPath& path) {
                auto& elements = value.get_ref<Json::array_t&>();
                for (std::size_t i = 0; i < elements.size() && built; ++i)
                    built = buildKey(elements[i], path / i);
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
        keys_ = combos_ = steps_ = 0;
        limitCounter_ = nullptr;
        tooLong_ = decoding_ = false;
        shortened_ = 0;
    }

private:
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
        return {maxConfigurationKeys, maxStoredCombos, maxStoredMacroSteps, maxShownTextLength, true};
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
    if (bytes.size() > maxConfigurationFileSize) {
        result.problem = Problem::tooLarge;
        return result;
    }
    try {
        // Reading a document is no edit: nothing of it goes into any undo history, and no
        // listener hears of the objects being built.
        BuildScope building;
        // The document outlives the reader, so the keys already built are freed before it is.
        Json document;
        Reader reader(limits);
        if (!reader.read(bytes, document, configuration)) {
            result.offset = reader.offset();
            switch (reader.failure()) {
            case JsonReader::Failure::syntax:
                result.problem = Problem::notJson;
                result.reason = reader.reason();
                break;
            case JsonReader::Failure::tooDeep: result.problem = Problem::tooDeep; break;
            case JsonReader::Failure::outOfMemory:
                result.problem = Problem::outOfMemory;
                result.offset = 0;
                break;
            case JsonReader::Failure::refused:
            case JsonReader::Failure::none:
                if (reader.decodingRefusal()) {
                    result.problem = Problem::notConfiguration;
                    result.reason = reader.reason();
                } else if (reader.tooLongRefusal()) {
                    result.problem = Problem::tooLong;
                    result.reason = reader.reason();
                } else {
                    result.problem = Problem::tooMany;
                    result.reason = reader.limitMessage();
                }
                break;
            }
            return result;
        }
        try {
            result.configuration = Configuration::fromJson(document);
        } catch (const DecodingError& error) {
            result.problem = Problem::notConfiguration;
            result.reason = error.what();
            result.offset = JsonReader::offsetOf(bytes, error.path());
            return result;
        }
        result.shortenedTexts = reader.shortenedTexts();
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
