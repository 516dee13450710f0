#pragma once

// A configuration whose main device has five keys a…e in its first row, with the other and mouse
// devices empty: the target palettes' actions walk, remap and combine these keys.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "../../model/document/LayoutFixtures.h"
#include "model/document/Configuration.h"

namespace kq::test {

struct FiveKeyFixture {
    std::vector<std::shared_ptr<KeyboardKey>> keys;
    std::shared_ptr<Configuration> configuration;

    explicit FiveKeyFixture(const std::string& name) {
        for (char c = 'a'; c <= 'e'; ++c) keys.push_back(key(letter(c)));
        auto keymap = test::keymap(device(Devices::other, emptyRows()), device(Devices::main, rows({keys})),
                                   device(Devices::mouse, emptyRows()), {Devices::main});
        configuration = std::make_shared<Configuration>(name, keymap);
    }
    Selections& selections() { return *configuration->selections(); }
    std::shared_ptr<ToDetail> target(std::size_t k, SpecificCondition condition = SpecificCondition::condition0,
                                     Layer layer = Layer::layer0) {
        return keys[k]->toDetail(condition, layer);
    }
};

} // namespace kq::test
