#pragma once

// A drawn keyboard as data: its key table (what each drawn key sends and shows, how wide and in
// which outline) and the layout tree that places those keys. The source and the target keyboards
// are both this, over FromKeycode and ToKeycode respectively; the widgets only paint the laid-out
// cells and hand the picked key on.

#include <cctype>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/document/KeyShape.h"
#include "views/palettes/core/DrawnKeyboardLayout.h"

namespace kq {

template <class Code>
struct DrawnKey {
    Code output;
    std::string display; // a text, or a symbol image's name
    bool isUsingSFSymbol = false;
    double unitSize = 1.0;
    KeyShape keyShape = KeyShape::square;

    friend bool operator==(const DrawnKey&, const DrawnKey&) = default;
};

template <class Code>
struct DrawnKeyboard {
    double keySize = 0.0;             // B of every cell, whatever the configuration's key size
    std::vector<DrawnKey<Code>> keys; // in the order the rows write them out
    DrawnNode root;

    std::vector<DrawnKeyGeometry> geometry() const {
        std::vector<DrawnKeyGeometry> result;
        result.reserve(keys.size());
        for (const auto& key : keys) result.push_back({key.keyShape, key.unitSize});
        return result;
    }
    DrawnLayout layOut() const { return kq::layOut(root, geometry(), keySize); }
};

// A lower-case name with its first letter upper-cased ("f12" → "F12", "q" → "Q"), as the keytops
// of letters and function keys show them.
inline std::string capitalizedName(std::string_view name) {
    std::string text(name);
    bool wordStart = true;
    for (char& c : text) {
        const auto u = static_cast<unsigned char>(c);
        c = static_cast<char>(wordStart ? std::toupper(u) : std::tolower(u));
        wordStart = std::isspace(u) != 0;
    }
    return text;
}

// Appends keys to a table and hands back their layout nodes.
template <class Code>
class DrawnKeyboardBuilder {
public:
    explicit DrawnKeyboardBuilder(std::vector<DrawnKey<Code>>& keys) : keys_(keys) {}

    DrawnNode key(Code output, std::string display, bool isSymbol, double unitSize = 1.0,
                  KeyShape shape = KeyShape::square) {
        keys_.push_back({output, std::move(display), isSymbol, unitSize, shape});
        return DrawnNode::keyAt(keys_.size() - 1);
    }
    // A key labelled with its own lower-case name, capitalised (letters, function keys).
    DrawnNode named(Code output, double unitSize = 1.0) {
        return key(output, capitalizedName(output.rawValue()), false, unitSize);
    }

private:
    std::vector<DrawnKey<Code>>& keys_;
};

} // namespace kq
