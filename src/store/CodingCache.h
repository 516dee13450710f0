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
public:
    using Text = std::shared_ptr<const std::string>;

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
        layout_ = {};
    }

    // How many keys the last encode() had to code again (the others were kept texts).
    std::size_t keysCodedLastTime() const { return keysCoded_; }
    // The size of the coding the last encode() made, or would have made past its size limit.
    std::size_t lastSize() const { return lastSize_; }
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
            bool operator==(const Slot&) const = default;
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
    // Whether `text` is the last text, as far as the layout tells: its size and every byte
    // outside the keys' texts.
    bool isLastText(std::string_view text) const;

    std::unordered_map<const KeyboardKey*, KeyText> keys_;
    Text text_; // the last text, until released
    Layout layout_; // of the last text
    std::uint64_t generation_ = 0;
    std::size_t keysCoded_ = 0;
    std::size_t lastSize_ = 0;
};

} // namespace kq
