#pragma once

// A configuration's coding as the store keeps it: in parts, each in a row of its own, so that a
// save writes the parts an edit changed and not the whole text. The parts are the texts of the
// keys (nearly all of a large configuration: 90 targets each) and of the combo lists (one per
// condition slot and layer); the rest is the text around them, with the place of each part in it.
// The coding is the rest with every part put back at its place, byte for byte.
//
// Where the parts of a coding are is found from its text alone: it is a configuration's compact
// JSON, whose keys and combo lists stand at fixed places of its structure. A text that does not
// read so (malformed, of another shape, written with whitespace) has no parts: its rest is all of it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "keycodes/Layer.h"
#include "model/StoredMembers.h"
#include "model/document/ConditionSlot.h"
#include "model/document/Keymap.h"

namespace kq {

// Where a part stands in the rest: `at` bytes of the rest come before it. Parts are numbered
// within their configuration; a number names the same row from save to save.
struct PartPlace {
    std::size_t at = 0;
    std::uint32_t number = 0;

    friend bool operator==(const PartPlace&, const PartPlace&) = default;
};

// The places as the store keeps them beside the rest: "at:number", joined by commas, in order.
std::string placesText(const std::vector<PartPlace>& places);
// The places read back, checked against a rest of `restSize` bytes: each at no further than the
// rest and no earlier than the one before, each number at least 1 and given once. Nothing when the
// text is not such a list.
std::optional<std::vector<PartPlace>> readPlaces(std::string_view text, std::size_t restSize);

// A part's text in a whole coding: [first, second).
using CodingRange = std::pair<std::size_t, std::size_t>;

// The texts of a configuration's parts in its compact coding, by where they belong: keys by device,
// block and member (a row's keys in order), combo lists by condition slot and layer. A member given
// twice counts the last time, as the reader takes it.
struct CodingPartTexts {
    struct Block {
        std::array<std::optional<std::vector<CodingRange>>, storedCount<Rows>> lists;
        std::array<std::optional<CodingRange>, storedCount<Rows>> keys;
    };
    std::array<std::array<std::optional<Block>, storedCount<DeviceRows>>, storedCount<Keymap>> blocks;
    std::array<std::array<std::optional<CodingRange>, kLayerCount>, kConditionCount> comboLists;

    // Every range, in the text's order.
    std::vector<CodingRange> ranges() const;
};

// Nothing when `coding` is not one compact JSON object (whitespace between its tokens included).
std::optional<CodingPartTexts> findCodingParts(std::string_view coding);

// A part of a whole coding: its number and where its text is.
struct PartInCoding {
    std::uint32_t number = 0;
    CodingRange range;

    friend bool operator==(const PartInCoding&, const PartInCoding&) = default;
};

// A coding cut into its rest and its parts, numbered 1, 2, … in the text's order.
struct SplitCoding {
    std::string rest;
    std::vector<PartPlace> places;
    std::vector<PartInCoding> parts; // by place
};
SplitCoding splitCoding(std::string_view coding);

} // namespace kq
