#include "store/ConfigurationReader.h"

#include <array>
#include <new>

#include "coding/JsonReader.h"
#include "model/ChangeHub.h"
#include "model/document/Configuration.h"
#include "model/document/PrebuiltKeys.h"
#include "store/ConfigurationFile.h"

namespace kq {
namespace {

// The roles of the values the reader tells apart; everything else is kept whole (kAny) or read
// past (kSkip).
enum Node : int {
    configuration = JsonReader::kAny + 1,
    keymap,
    device,
    rows,
    keyRow,
    rowKey,
    arrowKey,
    targetMatrix,
    targetLayers,
    target,
    comboConditions,
    comboLayers,
    comboList,
    comboArray,
    combo,
    macroList,
    macroArray,
    macro,
    stepList,
    stepArray,
    step,
};

template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::string_view candidate : names)
        if (candidate == name) return true;
    return false;
}

// The members each decoder reads; the others are read past.
constexpr std::array<std::string_view, 4> kConfigurationScalars{"name", "conditionDetailCollection",
                                                                "displayKeySize", "selections"};
constexpr std::array<std::string_view, 3> kDevices{"other", "main", "mouse"};
constexpr std::array<std::string_view, 3> kBlocks{"mainRows", "subRows", "tenkeyRows"};
constexpr std::array<std::string_view, 4> kDeviceScalars{"sectionDetail", "isEnableMain", "isEnableSub",
                                                         "isEnableTenkey"};
constexpr std::array<std::string_view, 6> kRows{"row1", "row2", "row3", "row4", "row5", "row6"};
constexpr std::array<std::string_view, 8> kRowsScalars{
    "idsInOrderRow1", "idsInOrderRow2", "idsInOrderRow3", "idsInOrderRow4",
    "idsInOrderRow5", "idsInOrderRow6", "enableArrowKeys", "rowIndex_arrow"};
constexpr std::array<std::string_view, 4> kArrows{"arrow_left", "arrow_up", "arrow_down", "arrow_right"};
constexpr std::array<std::string_view, 5> kKeyScalars{"id", "unitSize", "keyShape", "isSpacer", "fromDetail"};
constexpr std::array<std::string_view, 10> kConditions{"condition0", "condition1", "condition2", "condition3",
                                                       "condition4", "condition5", "condition6", "condition7",
                                                       "condition8", "condition9"};
constexpr std::array<std::string_view, 9> kLayers{"layer0", "layer1", "layer2", "layer3", "layer4",
                                                  "layer5", "layer6", "layer7", "layer8"};
constexpr std::array<std::string_view, 25> kTargetMembers{
    "isTapHoldEnabled", "tapHoldType", "is_held_down_threshold_enabled", "to_if_held_down_threshold_milliseconds",
    "is_alone_timeout_enabled", "to_if_alone_timeout_milliseconds", "is_lazy", "is_repeat", "isCustomized_tap",
    "outputAndDisplay_tap", "withModifier_tap", "isMacro_tap", "macro_id_tap", "isCustomized_hold",
    "outputAndDisplay_hold", "withModifier_hold", "isMacro_hold", "macro_id_hold", "isMultiTapHoldEnabled",
    "multiTapHoldCollection", "isMultiTapThresholdEnabled", "multiTapThreshold", "isUserCustomJSONEnabled",
    "userJSONContent", "error"};

// Member names whose string values the window shows.
bool isShownText(std::string_view key) { return key == "name" || key == "display" || key == "device_name"; }

std::string tooLongText(std::string_view what, std::size_t characters) {
    return std::string(what) + " is too long: " + std::to_string(characters) + " characters, at most " +
           std::to_string(maxShownTextLength) + ".";
}

class Reader final : public JsonReader {
public:
    Reader() : JsonReader(maxConfigurationDepth) {}

    std::size_t keys() const { return keys_; }

protected:
    int memberNode(int node, std::string_view key) override {
        switch (node) {
        case configuration:
            if (key == "keymap") return keymap;
            if (key == "comboCollection") return comboConditions;
            if (key == "macroCollection") return macroList;
            return among(kConfigurationScalars, key) ? kAny : kSkip;
        case keymap:
            if (among(kDevices, key)) return device;
            return key == "validSections" || key == "keycodeRegion" ? kAny : kSkip;
        case device:
            if (among(kBlocks, key)) return rows;
            return among(kDeviceScalars, key) ? kAny : kSkip;
        case rows:
            if (among(kRows, key)) return keyRow;
            if (among(kArrows, key)) return arrowKey;
            return among(kRowsScalars, key) ? kAny : kSkip;
        case rowKey:
        case arrowKey:
            if (key == "toDetailCollection") return targetMatrix;
            return among(kKeyScalars, key) ? kAny : kSkip;
        case targetMatrix: return among(kConditions, key) ? targetLayers : kSkip;
        case targetLayers: return among(kLayers, key) ? target : kSkip;
        case target: return among(kTargetMembers, key) ? kAny : kSkip;
        case comboConditions: return among(kConditions, key) ? comboLayers : kSkip;
        case comboLayers: return among(kLayers, key) ? comboList : kSkip;
        case comboList:
        case macroList:
        case stepList:
            if (key == "_collection") return node == comboList ? comboArray : node == macroList ? macroArray : stepArray;
            return key == "idsInOrderCollection" ? kAny : kSkip;
        case macro: return key == "toDetailCollection" ? stepList : kAny;
        default: return kAny;
        }
    }

    int elementNode(int node) override {
        switch (node) {
        case keyRow: return rowKey;
        case comboArray: return combo;
        case macroArray: return macro;
        case stepArray: return step;
        default: return kAny;
        }
    }

    bool began(int node, bool isNull) override {
        switch (node) {
        case rowKey: count(keys_, maxConfigurationKeys, "keys, more than any keyboard setup"); break;
        case arrowKey:
            // An arrow key given as null is no key (the decoder refuses it).
            if (!isNull) count(keys_, maxConfigurationKeys, "keys, more than any keyboard setup");
            break;
        case combo: count(combos_, maxConfigurationCombos, "combos, more than any configuration uses"); break;
        case step: count(steps_, maxConfigurationMacroSteps, "macro steps, more than any configuration uses"); break;
        default: break;
        }
        return true;
    }

    bool readString(int /*node*/, std::string_view key, const std::string& value) override {
        if (!isShownText(key) || value.size() <= maxShownTextLength) return true;
        const std::size_t characters = characterCount(value);
        if (characters <= maxShownTextLength) return true;
        std::string refusal;
        withPath([&](const CodingPath& path) {
            const std::string where = path.text();
            refusal = where == "name" ? tooLongText("The configuration's name", characters)
                                      : tooLongText("The text at " + where, characters);
        });
        tooLong_ = true;
        return refuse(std::move(refusal));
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

public:
    bool tooLongRefusal() const { return tooLong_; }
    bool decodingRefusal() const { return decoding_; }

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
            return refuse(error.what());
        }
    }

public:
    // The message of a count over its limit, once the whole input was read.
    std::string limitMessage() const {
        if (!limitCounter_) return {};
        return "it has " + std::to_string(*limitCounter_) + " " + std::string(limitWhat_) + " (at most " +
               std::to_string(limit_) + ").";
    }

private:
    PrebuiltKeys prebuilt_;
    std::size_t keys_ = 0;
    std::size_t combos_ = 0;
    std::size_t steps_ = 0;
    const std::size_t* limitCounter_ = nullptr;
    std::string_view limitWhat_;
    std::size_t limit_ = 0;
    bool tooLong_ = false;
    bool decoding_ = false;
};

} // namespace

ConfigurationRead readConfiguration(std::string_view bytes) {
    ConfigurationRead result;
    using Problem = ConfigurationRead::Problem;
    try {
        // Reading a document is no edit: nothing of it goes into any undo history, and no
        // listener hears of the objects being built.
        BuildScope building;
        // The document outlives the reader, so the keys already built are freed before it is.
        Json document;
        Reader reader;
        if (!reader.read(bytes, document, configuration)) {
            switch (reader.failure()) {
            case JsonReader::Failure::syntax:
                result.problem = Problem::notJson;
                result.reason = reader.reason();
                result.offset = reader.offset();
                break;
            case JsonReader::Failure::tooDeep: result.problem = Problem::tooDeep; break;
            case JsonReader::Failure::outOfMemory: result.problem = Problem::outOfMemory; break;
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
        result.configuration = Configuration::fromJson(document);
    } catch (const std::bad_alloc&) {
        result = {};
        result.problem = Problem::outOfMemory;
    } catch (const DecodingError& error) {
        result.problem = Problem::notConfiguration;
        result.reason = error.what();
    } catch (const std::exception& error) {
        result.problem = Problem::notConfiguration;
        result.reason = error.what();
    }
    return result;
}

} // namespace kq
