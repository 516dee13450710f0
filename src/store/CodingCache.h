#pragma once

// The store's coding of one configuration, made again after each change without coding the whole
// document every time. The keys hold nearly all of a configuration (90 targets each), so where the
// text of every key lies in the last text coded is kept together with the latest write in its
// object tree; a key is coded again only when a write has reached its tree since, and the rest of
// the document, which is small, is coded afresh. The result is always the text of
// configuration.toJson(JsonForm::lossless).dump().
//
// The last text itself need not stay in memory: once it is kept elsewhere (the store's row holds
// it), the cache lets it go and is given it back, read from there, when it codes again. Whether
// anything changed since is found without it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kq {

class Configuration;
class KeyboardKey;
class Rows;
class DeviceRows;
class Keymap;

class CodingCache {
    struct Layout;

public:
    using Text = std::shared_ptr<const std::string>;

    // A coding made ready on the thread that owns the model and put together on any other: the
    // text outside the keys, the texts of the keys coded anew, and where the texts of the others
    // are in the last text. It holds no model object.
    class Plan {
    public:
        // The size of the text it puts together.
        std::size_t size() const { return size_; }
        // Whether it copies key texts from a last text that it does not hold: assemble() is then
        // given that text, read back from where it was kept.
        bool needsLast() const { return copies_ && !held_; }
        // The text, with the kept key texts copied from `last` unless the plan holds the last text
        // itself. Null when `last` is not the text the plan was made against (its size or any byte
        // outside the key texts differs).
        Text assemble(std::string_view last = {}) const;

    private:
        friend class CodingCache;
        struct Piece {
            std::size_t from = 0; // of a kept text, in the last text
            std::optional<std::string> coded;
        };
        std::string assembleFrom(std::string_view last) const;

        std::shared_ptr<const Layout> layout_;   // of the text it puts together
        std::shared_ptr<const Layout> previous_; // of the last text
        std::vector<Piece> pieces_;              // one per slot of layout_
        Text held_;                              // the last text, when the cache held it
        std::size_t size_ = 0;
        bool copies_ = false;
    };

    // The lossless coding of `configuration` as it is now, which the cache holds from then on. The
    // texts of unchanged keys are copied from the last text coded or seeded: the one the cache
    // holds, or, once it let that go (release()), `previous`, which the caller reads back from
    // where that text went. A `previous` that is not that text (its size or any byte outside the
    // key texts differs) is not used: the keys are coded afresh instead.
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

    // What encodeShared() does, but the text is put together later, by the plan, on any thread.
    // Only the keys written since the last coding are coded; the kept texts are copied from the
    // last text, which the cache hands to the plan when it holds it. From then on the cache takes
    // the plan's text for its last text without holding it (as after release()): it is kept
    // where the plan's text goes. Nothing past `sizeLimit`, as with encodeShared().
    std::optional<Plan> plan(const Configuration& configuration, std::size_t sizeLimit = noSizeLimit);

    // Whether coding `configuration` now gives the last text coded or seeded, found without that
    // text and without coding any key: no write reached a key since, the keys are where they were
    // and the rest of the document codes as it did.
    bool unchanged(const Configuration& configuration);

    // Keeps where the text of every key is in `coding`, for a configuration just decoded from it,
    // so that coding it again codes none of its keys. A kept text reads back as the key is, and
    // for a coding this cache or Configuration::toJson(JsonForm::lossless) wrote it is the text a
    // fresh coding gives. Keeps nothing and returns false when `coding` is not compact JSON or
    // does not list the configuration's keys where and as the configuration does. The cache holds
    // `coding` from then on, as the last text.
    bool seed(const Configuration& configuration, Text coding);
    // The same for a text the cache takes a copy of.
    bool seed(const Configuration& configuration, std::string_view coding) {
        return seed(configuration, std::make_shared<const std::string>(coding));
    }

    // Lets go of the last text, which is kept elsewhere from now on: the next coding that copies a
    // key's text is given it as `previous`.
    void release() { text_.reset(); }
    // Whether the cache holds the last text (it has not let it go).
    bool holdsText() const { return text_ != nullptr; }

    // Forgets every kept text.
    void clear() {
        keys_.clear();
        text_.reset();
        layout_.reset();
    }

    // How many keys the last encode() had to code again (the others were kept texts).
    std::size_t keysCodedLastTime() const { return keysCoded_; }
    // The size of the coding the last encode() made, or would have made past its size limit.
    std::size_t lastSize() const { return lastSize_; }
    // Whether the last plan() or encode() found the document as the last text coded or seeded has
    // it (no key written since, the rest coding as it did), past its size limit or not: what
    // unchanged() tells, found by the same walk that makes the plan.
    bool changedNothing() const { return changedNothing_; }
    // How many key texts are kept.
    std::size_t size() const { return keys_.size(); }

private:
    struct KeyText {
        std::weak_ptr<const KeyboardKey> key; // tells a new key at a freed address from the old one
        std::uint64_t lastWrite = 0;
        std::size_t offset = 0; // of its text in the last text
        std::size_t size = 0;
        std::uint64_t usedIn = 0; // the encode() that last wrote it
    };
    // A text as the keys' texts and everything else, one after another.
    struct Layout {
        struct Slot {
            std::size_t at; // how much of `between` comes before the key's text
            const KeyboardKey* key;
            std::size_t offset; // of the key's text in the whole text
            std::size_t size;
        };
        std::string between; // everything outside the keys' texts
        std::vector<Slot> keys;
        std::size_t size = 0; // of the whole text
    };
    // A coding under way: the text outside the keys, and each key with its place in it. A key
    // whose kept text is no longer current is coded into `coded`, or, when only checking, ends the
    // draft as changed.
    struct Draft {
        struct Key {
            std::size_t at;
            std::shared_ptr<KeyboardKey> key;
            std::uint64_t lastWrite;
            KeyText* kept; // null while only checking
            std::optional<std::string> coded;
        };
        bool checking = false;
        bool changed = false;
        std::string between;
        std::vector<Key> keys;
    };

    void appendConfiguration(Draft& draft, const Configuration& configuration);
    void appendKeymap(Draft& draft, const Keymap& keymap);
    void appendDevice(Draft& draft, const DeviceRows& device);
    void appendRows(Draft& draft, const Rows& rows);
    void appendKey(Draft& draft, const std::shared_ptr<KeyboardKey>& key);
    // Whether `text` is the text `layout` describes, as far as it tells: its size and every byte
    // outside the keys' texts.
    static bool isText(const Layout& layout, std::string_view text);
    // The coding as a plan; every key coded anew when `codeAll`.
    std::optional<Plan> makePlan(const Configuration& configuration, std::size_t sizeLimit, bool codeAll);

    std::unordered_map<const KeyboardKey*, KeyText> keys_;
    Text text_;                            // the last text, until released
    std::shared_ptr<const Layout> layout_; // of the last text; null before any
    std::uint64_t generation_ = 0;
    std::size_t keysCoded_ = 0;
    std::size_t lastSize_ = 0;
    bool changedNothing_ = false;
};

} // namespace kq
