#pragma once

// The one way a configuration is read from JSON bytes: configuration files, ZIP entries and the
// store's rows alike. The bytes are read once, straight towards the model: members that no decoder
// uses are read past without being built, each row of keys becomes keys as soon as it is read, and
// the limits (nesting, keys, combos, macro steps, shown text length) are checked while reading,
// before what breaks them is built.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace kq {

class Configuration;

struct ConfigurationRead {
    enum class Problem {
        none,
        notJson,          // a syntax error: `reason` and `offset`
        tooDeep,          // nested deeper than maxConfigurationDepth
        tooMany,          // `reason`: "it has N keys, more than …"
        tooLong,          // `reason`: a sentence naming the text that is too long
        notConfiguration, // `reason`: the decoder's error
        outOfMemory,
    };

    std::shared_ptr<Configuration> configuration; // set when problem is none
    Problem problem = Problem::none;
    std::string reason;
    std::size_t offset = 0;

    explicit operator bool() const { return configuration != nullptr; }
};

// Reads a configuration (file or stored form) from `bytes`. Throws nothing. The configuration has a
// fresh id and was built without notices.
ConfigurationRead readConfiguration(std::string_view bytes);

} // namespace kq
