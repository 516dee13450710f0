#pragma once

// Small configurations for the library and file tests.

#include <memory>
#include <string>

#include "model/document/Configuration.h"

namespace kq::test {

inline std::shared_ptr<Keymap> smallKeymap() {
    auto device = [](Devices section) {
        return std::make_shared<DeviceRows>(section, makeDefaultRows(), makeDefaultRows(), makeDefaultRows(),
                                            KeyboardSize::builtinSize, false);
    };
    return std::make_shared<Keymap>(device(Devices::other), device(Devices::main), device(Devices::mouse),
                                    KeycodeRegion::ANSI,
                                    std::make_shared<DeviceSections>(DeviceSet{Devices::main}));
}

inline std::shared_ptr<Configuration> smallConfiguration(const std::string& name) {
    return std::make_shared<Configuration>(name, smallKeymap());
}

inline std::shared_ptr<Macro> macroNamed(const std::string& name, ToDetail_macroCollection::Steps steps = {}) {
    return std::make_shared<Macro>(name, std::nullopt, ToDetail_macroCollection::make(std::move(steps)));
}

} // namespace kq::test
