#pragma once

// The store's coding of one configuration, made again after each change without coding the whole
// document every time. The keys hold nearly all of a configuration (90 targets each), so the text
// of every key is kept together with the latest write in its object tree; a key is coded again
// only when a write has reached its tree since, and the rest of the document, which is small, is
// coded afresh. The result is always the text of configuration.toJson(JsonForm::lossless).dump().
// The kept texts are no copies: they are views into the last text coded (or seeded), which the
// cache shares with whoever keeps that text (the library keeps it as the row's content).

#include <cstddef>
#include <cstdint>
#include <memory>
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

    // The lossless coding of `configuration` as it is now. The kept key texts point into it from
    // now on, so whoever keeps it shares it with the cache instead of holding another copy.
    Text encodeShared(const Configuration& configuration);
    // The same text as a copy of its own.
    std::string encode(const Configuration& configuration) { return *encodeShared(configuration); }

    // Keeps the text of every key as `coding` holds it, for a configuration just decoded from
    // `coding`, so that coding it again codes none of its keys. A kept text reads back as the key
    // is, and for a coding this cache or Configuration::toJson(JsonForm::lossless) wrote it is the
    // text a fresh coding gives. Keeps nothing and returns false when `coding` is not compact
    // JSON or does not list the configuration's keys where and as the configuration does. The
    // kept texts are views into `coding`, which the cache shares from then on.
    bool seed(const Configuration& configuration, Text coding);
    // The same for a text the cache takes a copy of.
    bool seed(const Configuration& configuration, std::string_view coding) {
        return seed(configuration, std::make_shared<const std::string>(coding));
    }

    // Forgets every kept text.
    void clear() {
        keys_.clear();
        text_.reset();
    }

    // How many keys the last encode() had to code again (the others were kept texts).
    std::size_t keysCodedLastTime() const { return keysCoded_; }
    // How many key texts are kept.
    std::size_t size() const { return keys_.size(); }

private:
    struct KeyText {
        std::weak_ptr<const KeyboardKey> key; // tells a new key at a freed address from the old one
        std::uint64_t lastWrite = 0;
        std::string_view text; // into text_
        std::uint64_t usedIn = 0; // the encode() that last wrote it
    };
    // Where a key's text lands in the text being coded; taken into the kept texts only once the
    // whole text is done, so a failure half-way leaves the kept texts as they were.
    struct Placed {
        KeyText* kept;
        std::shared_ptr<const KeyboardKey> key;
        std::uint64_t lastWrite;
        std::size_t offset;
        std::size_t size;
    };

    void appendKeymap(std::string& out, const Keymap& keymap);
    void appendDevice(std::string& out, const DeviceRows& device);
    void appendRows(std::string& out, const Rows& rows);
    void appendKey(std::string& out, const std::shared_ptr<KeyboardKey>& key);
    void keep(const std::shared_ptr<KeyboardKey>& key, std::string_view text);

    std::unordered_map<const KeyboardKey*, KeyText> keys_;
    Text text_; // what the kept texts are views into
    std::vector<Placed> placed_;
    std::uint64_t generation_ = 0;
    std::size_t keysCoded_ = 0;
};

} // namespace kq
