#pragma once

// The one way a configuration is read from JSON bytes: configuration files, ZIP entries and the
// store's rows alike. The bytes are read once, straight towards the model: members that no decoder
// uses are read past without being built (or kept), at every level, each key is built from the
// reader's events as it is read, with no tree of it, and the limits (size, nesting, keys, combos,
// macro steps, shown text length) are checked while reading, before what breaks them is built. A
// key that the events cannot build as the tree decoder would (one that it refuses) has the input
// read once more with a tree per row of keys, so that the refusal is the tree decoder's, word for
// word.
//
// A file must keep to every limit. A stored row may have been written before the editor kept to
// the count and text limits, so it is read more leniently: a shown text over its limit is
// shortened (and counted, so the window can say so), a custom JSON text may be of any length, and
// size, combos and macro steps may go past the editor's caps up to the ceilings that protect
// memory.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model/Limits.h"

namespace kq {

class Configuration;

enum class ConfigurationSource { file, storedRow };

// How far what is read may go: the limits of model/Limits.h that a source keeps to (of(source)),
// or smaller ones, which let a fuzzer reach them with small inputs. Nesting is always that of
// model/Limits.h.
struct ReadLimits {
    std::size_t keys;
    std::size_t combos;
    std::size_t macroSteps;
    std::size_t shownTextLength;                    // in characters
    bool shortenTexts;                              // else a longer text refuses the input
    std::uintmax_t size = maxConfigurationFileSize; // in bytes; a larger input is refused unread
    // In characters; a longer custom JSON text refuses the input (JSON is never shortened).
    std::size_t userJSONLength = maxUserJSONLength;

    static ReadLimits of(ConfigurationSource source);
};

struct ConfigurationRead {
    enum class Problem {
        none,
        tooLarge,         // more than the limits' size in bytes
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
    // Where the problem is: the byte offset of the syntax error, or of the value a refusal
    // concerns (unless the problem is size or memory).
    std::size_t offset = 0;
    // For a stored row: how many shown texts were longer than their limit and were shortened to it.
    std::size_t shortenedTexts = 0;
    // Whether the keys could not all be built from the reader's events, so that the input was read
    // once more with a tree per row of keys (slower, and a sign that the two ways of reading a key
    // differ).
    bool keysReadAsTrees = false;

    explicit operator bool() const { return configuration != nullptr; }
};

// Reads a configuration (file or stored form) from `bytes` under the limits of `source`. Throws
// nothing. The configuration has a fresh id and was built without notices.
ConfigurationRead readConfiguration(std::string_view bytes, const ReadLimits& limits);
inline ConfigurationRead readConfiguration(std::string_view bytes,
                                           ConfigurationSource source = ConfigurationSource::file) {
    return readConfiguration(bytes, ReadLimits::of(source));
}

// "at byte offset N, line L, column C" for a place in `bytes` (lines and columns counted from 1,
// columns in bytes).
std::string placeInText(std::string_view bytes, std::size_t offset);
// `sentence` saying where: "… too long (at byte offset 12)." or "… (at most 3000), at byte offset 12."
std::string placedSentence(std::string sentence, std::string_view place);

} // namespace kq
