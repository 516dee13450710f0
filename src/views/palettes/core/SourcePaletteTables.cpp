/*
 * Builds the source-key palettes as plain tables, turns one table entry into the two items of a
 * cell, filters keys by a search text and writes a tapped item to the selected keyboard key. Each
 * palette function returns a new table, and the small helpers differ in where a label comes from:
 * a fixed string, the ANSI catalogue or the case name. Tables hold no item objects, so their ids
 * first appear in sourceCellItems(). Only assignToSelectedKey() changes the document, and it makes
 * all its refusals before it opens an undo step.
 */
#include "views/palettes/core/SourcePaletteTables.h"

#include "model/ChangeHub.h"
#include "model/Diagnostics.h"
#include "model/actions/CustomizeKey.h"
#include "model/document/Configuration.h"
#include "model/document/FromDetail.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Keymap.h"
#include "model/document/Selections.h"
#include "views/palettes/core/PaletteText.h"

namespace kq {
namespace {

using F = FromKeycode;

// The flag is the only difference from text(): with true the string is a symbol image's name, with
// false it is drawn as it stands. A symbol name passed to text() would show up as words.
SourceKeyEntry symbol(FromKeycode key, std::string name) { return {key, std::move(name), true}; }
SourceKeyEntry text(FromKeycode key, std::string label) { return {key, std::move(label), false}; }

// Takes the half-open index range [from, to) in declaration order and stops early at the end of
// the enumeration, so a `to` that is too large only shortens the row. Members at or after `to` are
// left out without notice: a range of (0, 10) gives indexes 0 to 9.
template <MemberEnum E>
std::vector<SourceKeyEntry> caseNameKeys(std::size_t from, std::size_t to) {
    std::vector<SourceKeyEntry> row;
    const auto members = allMembers<E>();
    for (std::size_t i = from; i < to && i < members.size(); ++i) row.push_back(caseNameSourceKey(F(members[i])));
    return row;
}

// Keeps the order of the list it is given, not the declaration order, so a caller arranges the row
// by the way it writes the list.
template <MemberEnum E>
std::vector<SourceKeyEntry> catalogueKeys(std::initializer_list<E> members) {
    std::vector<SourceKeyEntry> row;
    for (E member : members) row.push_back(catalogueSourceKey(F(member)));
    return row;
}

} // namespace

SourceKeyEntry catalogueSourceKey(FromKeycode key) {
    // The symbol flag is taken together with the label, since the catalogue may answer with either
    // a text or an image name. Both must come from the same lookup or the cell would draw an image
    // name as text.
    const DisplayInfo info = key.displayInfo(KeycodeRegion::ANSI);
    return {key, std::string(info.display), info.isSFSymbol};
}

// Only the label is changed; the output keeps the key itself, so a case name such as a_b reads "a
// b" and still assigns a_b.
SourceKeyEntry caseNameSourceKey(FromKeycode key) { return {key, blanksForUnderscores(key.rawValue()), false}; }

SourcePaletteTable modifierSourcePalette() {
    using M = F::ModifierKeys;
    // The left and right key of a pair carry the same symbol, so their cells look alike and only
    // the output and the place in the row tell them apart. The nested braces are section, rows,
    // row and key, from the outside in.
    return {
        {"Modifiers",
         {{symbol(M::left_shift, "shift"), symbol(M::right_shift, "shift"), symbol(M::left_control, "control"),
           symbol(M::right_control, "control"), symbol(M::left_command, "command"), symbol(M::right_command, "command"),
           symbol(M::left_option, "option"), symbol(M::right_option, "option"), symbol(M::keyboard_fn, "globe")}}}};
}

SourcePaletteTable symbolSourcePalette() {
    using C = F::ControlsAndSymbols;
    // Twelve labels are fixed here; the section key alone asks the catalogue, so its label and
    // symbol flag follow any change made there.
    return {{"Symbols",
             {{text(C::hyphen, "-"), text(C::equal_sign_or_caret, "="), text(C::open_square_bracket, "["),
               text(C::close_square_bracket, "]"), text(C::commercial_at_jis, "@"), text(C::backslash_or_yen, "\\"),
               text(C::semicolon, ";"), text(C::single_quotation_or_colon, "'"), text(C::grave_accent, "`"),
               text(C::comma, ","), text(C::period, "."), text(C::slash, "/"), catalogueSourceKey(F(C::section))}}}};
}

SourcePaletteTable mouseSourcePalette() {
    const auto buttons = allMembers<F::MouseButtons>();
    // The range is half-open and, unlike in caseNameKeys(), is not cut at the end of the
    // enumeration: the calls below need at least 32 members in it.
    auto row = [&](std::size_t from, std::size_t to) {
        std::vector<SourceKeyEntry> keys;
        for (std::size_t i = from; i < to; ++i) {
            const F key(buttons[i]);
            // The first three buttons are named by what they are; the rest by their case name.
            static constexpr const char* kNamed[] = {"L click", "R click", "M click"};
            // The index counts through the whole enumeration, not the row, so the named buttons
            // appear only at the start of the first row. The test i < 3 also keeps kNamed, which
            // has three entries, from being read past its end.
            keys.push_back(text(key, i < 3 ? std::string(kNamed[i]) : std::string(key.rawValue())));
        }
        return keys;
    };
    return {{"Mouse buttons", {row(0, 10), row(10, 20), row(20, 32)}}};
}

SourcePaletteTable controlSourcePalette() {
    using C = F::ControlsAndSymbols;
    using A = F::ArrowKeys;
    using J = F::Japanese;
    using P = F::KeysInPCKeyboards;
    using Media = F::MediaControls;
    using D = F::DPad;
    using L = F::ApplicationLaunchKeys;

    // Sections are returned in the order they are pushed. Fixed labels are used where the wording
    // is chosen here, catalogueKeys() where the catalogue's legend serves, and caseNameKeys() for
    // whole groups taken by index.
    SourcePaletteTable palette;
    palette.push_back({"Text Control",
                       {{symbol(C::return_or_enter, "return"), symbol(C::escape, "escape"),
                         symbol(C::delete_or_backspace, "delete.left"), symbol(C::delete_forward, "delete.right"),
                         symbol(C::tab, "arrow.right.to.line"), text(C::spacebar, "␣"),
                         catalogueSourceKey(F(Media::lock_key_on_magic_keyboard_without_touch_id))}}});
    palette.push_back({"Arrow",
                       {catalogueKeys({A::up_arrow, A::down_arrow, A::left_arrow, A::right_arrow, A::page_up,
                                       A::page_down, A::home, A::end})}});
    // 変換 before 無変換, as on a Japanese keyboard, not in declaration order.
    palette.push_back({"Japanese",
                       {{text(J::eisuu, "英数"), text(J::kana, "かな"), text(J::pc_henkan, "変換"),
                         text(J::pc_mu_henkan, "無変換"), text(J::pc_kana, "pcカナ")}}});
    // Two rows, of eight and nine keys. Symbols and texts are mixed within a row, so each key
    // states its own kind through symbol() or text().
    palette.push_back(
        {"PC Keyboard Control",
         {{symbol(P::print_screen, "printer"), text(P::scroll_lock, "scroll lock"), text(P::pause, "pause"),
           symbol(P::insert, "text.insert"), symbol(P::application, "filemenu.and.selection"),
           symbol(P::help, "questionmark.circle"), symbol(P::power, "power"), text(P::execute, "execute")},
          {text(P::menu, "menu"), text(P::select, "select"), text(P::stop, "stop"), text(P::again, "again"),
           text(P::undo, "undo"), text(P::cut, "cut"), text(P::copy, "copy"), text(P::paste, "paste"),
           text(P::find, "find")}}});
    // Both rows draw on the same media enumeration, seven keys each, in the order written here.
    palette.push_back(
        {"Sound",
         {catalogueKeys({Media::rewind, Media::play_or_pause, Media::fast_forward, Media::mute, Media::volume_decrement,
                         Media::volume_incremnt, Media::eject}),
          catalogueKeys({Media::scan_previous_track, Media::scan_next_track, Media::stop, Media::bass_boost,
                         Media::loudness, Media::bass_decrement, Media::bass_increment})}});
    palette.push_back({"Light", {catalogueKeys({Media::brightness_down, Media::brightness_up})}});
    palette.push_back({"D Pad",
                       {{text(D::dpad_up, "pad up"), text(D::dpad_down, "pad down"), text(D::dpad_left, "pad left"),
                         text(D::dpad_right, "pad right")}}});
    // The labels name applications, while the outputs are launch key codes. Editing a label
    // changes what the cell shows and leaves what it assigns as it was.
    palette.push_back({"Application Launch",
                       {{text(L::al_consumer_control_configuration, "Music"), text(L::al_word_processor, "Pages"),
                         text(L::al_text_editor, "TextEdit"), text(L::al_spreadsheet, "Numbers"),
                         text(L::al_presentation_app, "Keynote"), text(L::al_email_reader, "Mail"),
                         text(L::al_calculator, "Calc"), text(L::al_local_machine_browser, "Finder"),
                         text(L::al_internet_browser, "safari"), text(L::al_dictionary, "Dictio")}}});
    palette.push_back({"Generic GUI Application Control", {caseNameKeys<F::GenericGUIApplicationControlKeys>(0, 8)}});
    palette.push_back({"Remote Controls Button",
                       {caseNameKeys<F::RemoteControlButtons>(0, 11), caseNameKeys<F::RemoteControlButtons>(11, 22)}});
    palette.push_back({"Generic Desktop Key", {caseNameKeys<F::GenericDesktopKeys>(0, 1)}});
    // The two ranges meet at index 10, which belongs to the second row: the first holds indexes 0
    // to 9, the second 10 to 20. A member added beyond index 20 shows up only once the upper bound
    // is raised.
    palette.push_back({"Others", {caseNameKeys<F::Others>(0, 10), caseNameKeys<F::Others>(10, 21)}});
    return palette;
}

SourceCellItems sourceCellItems(const SourceKeyEntry& key) {
    // Called once for the cell and once for the drag. Copying the first pointer instead would put
    // one object, with one id, in both places. Capturing the key by reference is enough, since the
    // lambda does not outlive this call.
    auto make = [&key] {
        return std::make_shared<CustomizeKey_from>(key.output, key.display, key.isUsingSFSymbol, key.unitSize,
                                                   key.keyShape);
    };
    auto shown = make();
    return {shown, DragClass{.customizeKey_from = make()}};
}

std::vector<FromKeycode> filterSourceKeys(std::span<const FromKeycode> keys, std::string_view searchText,
                                          KeycodeRegion region) {
    // An empty text returns a copy of the whole list without looking up a single label.
    if (searchText.empty()) return {keys.begin(), keys.end()};
    std::vector<FromKeycode> kept;
    // Matches are appended as they are met, so the result keeps the order of `keys`, and a key
    // listed twice is kept twice. No match gives an empty list.
    for (const FromKeycode& key : keys)
        if (containsIgnoringCase(key.displayInfo(region).display, searchText)) kept.push_back(key);
    return kept;
}

// The result says whether the tap was accepted. Each false return comes before the diagnostic and
// the ActionScope, so a refused tap leaves neither output nor an undo step.
bool assignToSelectedKey(Configuration& configuration, const CustomizeKey_from& item) {
    const auto& selections = configuration.selections();
    if (!selections) return false;
    // Holding a shared pointer of its own keeps this key valid for the rest of the call, even
    // after the selection has moved on to another key.
    const std::shared_ptr<KeyboardKey> key = selections->keyboardKey();
    // The placeholder is recognised by identity, not by its contents, and counts as no selection.
    if (!key || key == KeyboardKey::placeholder()) return false;
    // Only a key the keyboard draws: one of a switched-off block or of a removed device is not on
    // show, and the inspector does not edit it either.
    if (!configuration.keymap() || !configuration.keymap()->drawsKey(key)) return false;
    printDiagnostic("ontapped");
    // Opened before the first write and closed on return, so the new source and the moved
    // selection fall into the same step.
    ActionScope action(kAssignSourceStep);
    if (const auto& source = key->fromDetail()) source->apply(item);
    // The next key is looked up from the key just written, not from the selection. When keyAfter()
    // gives nothing, the selection stays where it is and the tap still counts as done.
    if (const auto& keymap = configuration.keymap())
        if (auto next = keymap->keyAfter(key->id())) selections->setKeyboardKey(std::move(next));
    return true;
}

} // namespace kq
