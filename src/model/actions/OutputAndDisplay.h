#pragma once

// One output of a target: the key code to send, its keycap label, whether that label names a
// symbol image, and the layer a layer key switches to.

#include <memory>
#include <string>

#include "keycodes/ToKeycode.h"
#include "coding/Coding.h"
#include "model/ModelObject.h"
#include "model/StoredMembers.h"
#include "keycodes/Layer.h"

namespace kq {

class OutputAndDisplay : public ModelObject {
public:
    // not_customized, "none", no symbol, layer0.
    OutputAndDisplay() = default;
    OutputAndDisplay(ToKeycode output, std::string display, bool isSFSymbol, Layer layerKey)
        : display_(std::move(display)), output_(output), isSFSymbol_(isSFSymbol), layerKey_(layerKey) {}

    // The text first, so the small members that follow share one word.
    KQ_SHOWN_TEXT_PROPERTY(display, setDisplay) = "none";
    KQ_PROPERTY(ToKeycode, output, setOutput) = ToKeycode::notCustomized();
    KQ_PROPERTY(bool, isSFSymbol, setIsSFSymbol) = false;
    KQ_PROPERTY(Layer, layerKey, setLayerKey) = Layer::layer0;

public:
    // Takes the four values of `from` through the setters, in the coding's order (four notices:
    // output, display, isSFSymbol, layerKey). The two records stay separate objects.
    void copy(const OutputAndDisplay& from);

    // The label as a person says it ("Right Command", "Layer 1"), for screen readers.
    std::string spokenName() const;

    // Whether all four values are those of a new record.
    bool isAtDefaults() const;

    // Both forms, as StoredMembers below says.
    Json toJson(JsonForm form = JsonForm::file) const;
    static std::shared_ptr<OutputAndDisplay> fromJson(const Json& value, const CodingPath& path = {});

private:
    friend struct StoredMembers<OutputAndDisplay>;
};

// What an output record stores: the label always (and required on reading), every other value
// where it is not a new record's. The file form leaves out exactly what the lossless form leaves
// out, so one coding serves both.
template <>
struct StoredMembers<OutputAndDisplay> {
    using T = OutputAndDisplay;
    static constexpr auto list = std::tuple{
        persist::value("output", &T::output_, &T::setOutput, ToKeycode::notCustomized()),
        persist::value("display", &T::display_, &T::setDisplay, "none", persist::Always{}).limited(StoredText::shown),
        persist::value("isSFSymbol", &T::isSFSymbol_, &T::setIsSFSymbol, false),
        persist::enumeration("layerKey", &T::layerKey_, &T::setLayerKey, Layer::layer0),
    };
};

class CustomizeKey_to;

// Writes a target-palette item's output, label, symbol flag and layer into `record` through its
// setters (four notices), the layer being layer0 for an item without one.
void writeItem(OutputAndDisplay& record, const CustomizeKey_to& item);

} // namespace kq
