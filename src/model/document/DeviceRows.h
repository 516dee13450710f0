#pragma once

// One device of a layout: which device it is, with its identifiers, and its main, sub and
// ten-key blocks, each with a switch. A switched-off block keeps and saves its keys but is
// neither drawn nor exported.

#include <memory>
#include <optional>
#include <string>

#include "coding/Coding.h"
#include "model/Geometry.h"
#include "model/ModelObject.h"
#include "model/actions/KeyMetrics.h"
#include "model/document/DeviceDetail.h"
#include "model/document/KeyboardSize.h"
#include "model/document/Rows.h"

namespace kq {

class DeviceRows : public ModelObject {
public:
    using Keys = Rows::Keys;

    // The main block is on; the sub block unless the size is builtinSize; the ten-key block only
    // for fullSize.
    DeviceRows(Devices section, std::shared_ptr<Rows> mainRows, std::shared_ptr<Rows> subRows,
               std::shared_ptr<Rows> tenkeyRows, KeyboardSize keyboardSize, bool isBuiltinKeyboard,
               std::optional<std::string> productID = std::nullopt, std::optional<std::string> vendorID = std::nullopt);

    // The frame of the drawn device; reads only the metrics' baseSizeX, clamped.
    Size layoutSize(const KeyMetrics& keySize) const;
    // The keys of the switched-on blocks in the order main, sub, ten-key.
    Keys enabledKeysWithoutSpacers() const;
    Keys enabledOrderedRows() const;
    // The largest row count of the switched-on blocks; 0 when none is on.
    double maxRowCount() const;

    // All seven keys, always written and required.
    Json toJson(JsonForm form = JsonForm::file) const;
    static std::shared_ptr<DeviceRows> fromJson(const Json& value, const CodingPath& path = {});

    KQ_PROPERTY(std::shared_ptr<KeyboardSectionDetail>, sectionDetail, setSectionDetail);
    KQ_PROPERTY(std::shared_ptr<Rows>, mainRows, setMainRows);
    KQ_PROPERTY(bool, isEnableMain, setIsEnableMain) = true;
    KQ_PROPERTY(std::shared_ptr<Rows>, subRows, setSubRows);
    KQ_PROPERTY(bool, isEnableSub, setIsEnableSub) = false;
    KQ_PROPERTY(std::shared_ptr<Rows>, tenkeyRows, setTenkeyRows);
    KQ_PROPERTY(bool, isEnableTenkey, setIsEnableTenkey) = false;

private:
    friend struct StoredMembers<DeviceRows>;
    struct DecodeTag {
        explicit DecodeTag() = default;
    };

public:
    explicit DeviceRows(DecodeTag) {}
};

// What a device stores: every member always written and required on reading.
template <>
struct StoredMembers<DeviceRows> {
    using T = DeviceRows;
    static constexpr auto list = std::tuple{
        persist::object("sectionDetail", &T::sectionDetail_, &T::setSectionDetail, persist::Always{},
                        persist::Required{}),
        persist::object("mainRows", &T::mainRows_, &T::setMainRows, persist::Always{}, persist::Required{}),
        persist::value("isEnableMain", &T::isEnableMain_, &T::setIsEnableMain, persist::Required{}, persist::Always{}),
        persist::object("subRows", &T::subRows_, &T::setSubRows, persist::Always{}, persist::Required{}),
        persist::value("isEnableSub", &T::isEnableSub_, &T::setIsEnableSub, persist::Required{}, persist::Always{}),
        persist::object("tenkeyRows", &T::tenkeyRows_, &T::setTenkeyRows, persist::Always{}, persist::Required{}),
        persist::value("isEnableTenkey", &T::isEnableTenkey_, &T::setIsEnableTenkey, persist::Required{},
                       persist::Always{}),
    };
};

} // namespace kq
