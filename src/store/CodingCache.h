#pragma once

// The store's coding of one configuration, made again after each change without coding the whole
// document every time. The keys hold nearly all of a configuration (90 targets each), and the
// combo lists can hold much too, so where the text of every key and combo list (each a part of the
// coding, CodingParts.h) lies in the last text coded is kept together with the latest write in its
// object tree; a part is coded again only when a write has reached its tree since, and the rest of
// the document, which is small, is coded afresh. A whole text is always the text of
// configuration.toJson(JsonForm::lossless).dump().
//
// The store keeps each part in a row of its own, under a number the cache gives it (or reads from
// the store with the text it seeds from): a save hands the store only the parts coded since, with
// the rest (change()). The last text itself need not stay in memory: the store holds it, and the
// cache is given it back, read from there, when it makes a whole text again. Whether anything
// changed since is found without it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/CodingParts.h"
#include "store/ConfigurationStore.h"

namespace kq {

class ComboArray;
class ComboForEachCondition;
class Configuration;
class KeyboardKey;
class Rows;
class DeviceRows;
class Keymap;

class CodingCache {
public:
    using Text = std::shared_ptr<const std::string>;

    // The lossless coding of `configuration` as it is now, which the cache holds from then on. The
    // texts of unchanged parts are copied from the last text coded or seeded: the one the cache
    // holds, or, once it let that go (release()), `previous`, which the caller reads back from
    // where that text went. A `previous` that is not that text (its size or any byte outside the
    // parts' texts differs) is not used: the parts are coded afresh instead. The parts coded here
    // are not in the store yet: the next change() writes them.
    //
    // A coding that would be longer than `sizeLimit` bytes is not made: the result is null, and the
    // cache stays as it was (lastSize() tells how long it would have been). Its size is known
    // before the text is put together, so the check costs nothing.
    Text encodeShared(const Configuration& configuration, std::string_view previous = {},
                      std::size_t sizeLimit = noSizeLimit);
    static constexpr std::size_t noSizeLimit = static_cast<std::size_t>(-1);
    // The same text as a copy of its own.
    std::string encode(const Configuration& configuration, std::string_view previous = {}) {
        return *encodeShared(configuration, previous);
    }

    // What a save of `configuration` writes to the store that holds the last text coded, seeded or
    // changed: the rest and the places of the parts, and the parts coded since or not yet written
    // (each new part under a number no part of the store has). From then on the cache takes the
    // store for holding every part as this change gives it (a caller whose write fails writes the
    // change's parts with the next one). Nothing past `sizeLimit`, as with encodeShared().
    std::optional<CodingChange> change(const Configuration& configuration, std::size_t sizeLimit = noSizeLimit);

    // Whether coding `configuration` now gives the last text coded or seeded, found without that
    // text and without coding any part: no write reached a part since, the parts are where they
    // were and the rest of the document codes as it did.
    bool unchanged(const Configuration& configuration);

    // Keeps where the text of every key and combo list is in `coding`, for a configuration just
    // decoded from it, so that coding it again codes none of them. A kept text reads back as its
    // part is, and for a coding this cache or Configuration::toJson(JsonForm::lossless) wrote it is
    // the text a fresh coding gives. `stored` says which of those texts the store holds as parts of
    // their own, and under which numbers: a text found at the place of one of them is taken for
    // stored. Keeps nothing and returns false when `coding` is not compact JSON or does not list
    // the configuration's keys and combo lists where and as the configuration does. The cache holds
    // `coding` from then on, as the last text.
    bool seed(const Configuration& configuration, Text coding, std::span<const PartInCoding> stored = {});
    // The same for a text the cache takes a copy of.
    bool seed(const Configuration& configuration, std::string_view coding, std::span<const PartInCoding> stored = {}) {
        return seed(configuration, std::make_shared<const std::string>(coding), stored);
    }

    // The store holds the last text coded now as `stored` parts (where each is in that text) and
    // no others: a row written afresh from it, as when a configuration taken out is put back.
    void storedAs(std::span<const PartInCoding> stored);

    // Lets go of the last text, which is kept elsewhere from now on: the next coding that copies a
    // part's text is given it as `previous`.
    void release() { text_.reset(); }
    // Whether the cache holds the last text (it has not let it go).
    bool holdsText() const { return text_ != nullptr; }

    // Forgets every kept text, and what the store holds.
    void clear() {
        parts_.clear();
        text_.reset();
        layout_.reset();
        nextNumber_ = 1;
    }

    // How many keys the last coding had to code again (the others were kept texts); the same for
    // combo lists.
    std::size_t keysCodedLastTime() const { return keysCoded_; }
    std::size_t comboListsCodedLastTime() const { return comboListsCoded_; }
    // The size of the coding the last encode() or change() made, or would have made past its size
    // limit.
    std::size_t lastSize() const { return lastSize_; }
    // Whether the last change() or encode() found the document as the last text coded or seeded has
    // it (no part written since, the rest coding as it did, the store holding every part), past its
    // size limit or not: what unchanged() tells, found by the same walk that makes the change.
    bool changedNothing() const { return changedNothing_; }
    // How many key texts are kept.
    std::size_t size() const;

private:
    struct PartText {
        // Tells a new object at a freed address from the old one.
        std::weak_ptr<const void> object;
        std::uint64_t lastWrite = 0;
        std::size_t offset = 0; // of its text in the last text
        std::size_t size = 0;
        std::uint64_t usedIn = 0; // the coding that last wrote it
        std::uint32_t number = 0; // its row in the store; 0 before it has one
        bool stored = false;      // whether that row holds its text
        bool isKey = false;
    };
    // A text as the parts' texts and everything else, one after another.
    struct Layout {
        struct Slot {
            std::size_t at;     // how much of `between` comes before the part's text
            const void* object; // the key or combo list
            std::size_t offset; // of the part's text in the whole text
            std::size_t size;
        };
        std::string between; // everything outside the parts' texts
        std::vector<Slot> parts;
        std::size_t size = 0; // of the whole text
    };
    // A coding under way: the text outside the parts, and each part with its place in it. A part
    // whose kept text is no longer current is coded into `coded`, or, when only checking, ends the
    // draft as changed.
    struct Draft {
        struct Part {
            std::size_t at;
            std::shared_ptr<KeyboardKey> key; // one of the two
            std::shared_ptr<ComboArray> list;
            std::uint64_t lastWrite;
            PartText* kept; // null while only checking
            std::optional<std::string> coded;
            std::size_t from = 0; // of a kept text, in the last text

            const void* object() const;
            std::string code() const;
        };
        bool checking = false;
        bool changed = false;
        std::string between;
        std::vector<Part> parts;
    };
    // The coding made ready: the draft's parts coded where they must be, with the layout of the
    // text it makes.
    struct Plan {
        Draft draft;
        std::shared_ptr<Layout> layout;
    };

    void appendConfiguration(Draft& draft, const Configuration& configuration);
    void appendKeymap(Draft& draft, const Keymap& keymap);
    void appendDevice(Draft& draft, const DeviceRows& device);
    void appendRows(Draft& draft, const Rows& rows);
    void appendCombos(Draft& draft, const ComboForEachCondition& combos);
    void appendPart(Draft& draft, std::shared_ptr<KeyboardKey> key, std::shared_ptr<ComboArray> list);
    // Whether `text` is the text `layout` describes, as far as it tells: its size and every byte
    // outside the parts' texts.
    static bool isText(const Layout& layout, std::string_view text);
    // The coding as a plan, each part coded anew when `codeAll`; nothing past `sizeLimit`. The
    // cache takes it for its last text.
    std::optional<Plan> makePlan(const Configuration& configuration, std::size_t sizeLimit, bool codeAll);
    // Takes the parts of the last text found at the places of `stored` for held under their
    // numbers, and the others for held by no row.
    void takeStored(std::span<const PartInCoding> stored);
    // The text of a plan, the kept texts copied from `last`.
    static std::string assemble(const Plan& plan, std::string_view last);

    std::unordered_map<const void*, PartText> parts_;
    Text text_;                            // the last text, until released
    std::shared_ptr<const Layout> layout_; // of the last text; null before any
    std::uint64_t generation_ = 0;
    std::uint32_t nextNumber_ = 1; // above every number the store may hold
    std::size_t keysCoded_ = 0;
    std::size_t comboListsCoded_ = 0;
    std::size_t lastSize_ = 0;
    bool changedNothing_ = false;
};

} // namespace kq
