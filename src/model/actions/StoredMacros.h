#pragma once

// The built-in macro library: kana macros that type the romaji of one or two hiragana, operator
// macros that type a two-character operator, and bracket macros that type a pair and step back
// between them. Each table is built once per run, on first use, and never changes; its macros
// belong to no configuration. A macro's name and dictionary key are both its library key.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "keycodes/ToKeycode.h"

namespace kq {

class Macro;

// One entry of a table's source: the key and the key codes it types, in order.
struct StoredMacroSource {
    std::string key;
    std::vector<ToKeycode> codes;
};

// Macros by library key, in the order they were added.
class StoredMacroTable {
public:
    const std::vector<std::shared_ptr<Macro>>& macros() const { return macros_; }
    std::size_t size() const { return macros_.size(); }
    // Exact key match; nullptr when absent.
    std::shared_ptr<Macro> find(std::string_view key) const;
    bool contains(std::string_view key) const { return index_.contains(key); }

    // Adds the macro under `key` unless the key is taken; returns whether it was added.
    bool insert(std::string key, std::shared_ptr<Macro> macro);

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };
    std::vector<std::shared_ptr<Macro>> macros_;
    std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> index_;
};

// Builds one macro per entry: one step per key code, each labelled with the key code's keytop.
// A key that is already taken is skipped with a warning line in the log.
StoredMacroTable makeStoredMacros(std::span<const StoredMacroSource> entries);

// The three tables: 139 kana, 13 operator and 5 bracket macros.
const StoredMacroTable& storedKanaMacros();
const StoredMacroTable& storedOperatorMacros();
const StoredMacroTable& storedBracketMacros();

// Which of two macros with the same key a merge keeps: always the one already there. Tells about
// the conflict in the log.
const std::shared_ptr<Macro>& resolveMacroConflict(const std::shared_ptr<Macro>& existing,
                                                   const std::shared_ptr<Macro>& incoming);
// Merges tables in the given order; on a shared key the earlier table wins.
StoredMacroTable mergeStoredMacros(std::span<const StoredMacroTable* const> tables);

// All built-in macros (kana, operators, brackets merged in that order): 157 entries, the tables'
// own macro objects. Built once and reused.
const StoredMacroTable& storedMacros();

// The built-in macro whose key is canonically equivalent to `identifier`; nullptr when none.
std::shared_ptr<Macro> storedMacro(std::string_view identifier);

// `text` with every hiragana followed by a combining voiced or semi-voiced sound mark (U+3099,
// U+309A) replaced by its precomposed letter. The library's keys are precomposed hiragana and
// ASCII, and canonical decomposition only ever splits these marks off such keys, so this is all
// the normalisation their comparison needs. Other text is returned unchanged.
std::string composeKanaMarks(std::string_view text);

} // namespace kq
