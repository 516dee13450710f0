#include "store/SampleLayouts.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>

#include "model/actions/CustomizeKey.h"
#include "model/document/Configuration.h"
#include "model/document/KeymapTemplates.h"
#include "store/ConfigurationFileCoding.h"

namespace kq {
namespace {

// A layout's changes as two strings of equal length: the US keys and what each types.
struct KeyTable {
    std::string_view usKeys;
    std::string_view outputs;
};

// The key arrangements of the alternative layouts, from their published descriptions: keys not
// listed stay as they are. M shiki lists only its basic keys; Dvorak and DvorakJP share one table
// (DvorakJP's Japanese part lives in the input method's romaji table, not in the keys).
constexpr KeyTable kOnishi{"-wertyuioasdfghjkl;bnm,./", "/lu,.fwryeiao-ktnsh;gdmjb"};
constexpr KeyTable kWakasagi{"wertyuiopsdfghjkl;zxcvbnm,./", "prdcbkuyxtnswmheio/,lgjfv;z."};
constexpr KeyTable kAstarte{"wertyuiopasdfghjkl;cvbnm,./", "puy,jdhgwioea.ktnsr/c;mlfbv"};
constexpr KeyTable kEucalyn{"ertyuiosdfghjl;bnm,.", ",.;mrdyoeiugtsnfbhjl"};
constexpr KeyTable kMShiki{"yuioasdfghjkl;nm,./", "myrweuiaokstnhgzd,b"};
constexpr KeyTable kDvorak{"-=qwertyuiop[]sdfghjkl;'zxcvbn,./", "[]',.pyfgcrl/=oeuidhtns-;qjkxbwvz"};
constexpr KeyTable kMTGAP{"qwertyuiopasdfghjkl;zxcvbnm,./", "ypoujkdlcwinea,mhtsrqz/.;bfgvx"};
constexpr KeyTable kColemak{"ertyuiopsdfgjkl;n", "fpgjluy;rstdneiok"};
constexpr KeyTable kWorkman{"wertyuiopdfhjkl;cvbnm", "drwbjfup;htyneoimcvkl"};
constexpr KeyTable kPoqteaQP{"qertyuiopasdfghjkl;bnm", "yflmkpoq;ursnhdteaijbg"};
constexpr KeyTable kUcieaVanilla{"qwertyuiop[asdfghjkl;'xcvbn,./", "pyuo-kdhfxqciea'gtnsrv/,.;wlbj"};

std::optional<KeyTable> tableOf(StoredConfiguration sample) {
    switch (sample) {
    case StoredConfiguration::onishi: return kOnishi;
    case StoredConfiguration::wakasagi: return kWakasagi;
    case StoredConfiguration::astarte: return kAstarte;
    case StoredConfiguration::eucalyn: return kEucalyn;
    case StoredConfiguration::m_shiki: return kMShiki;
    case StoredConfiguration::dvorakJP: return kDvorak;
    case StoredConfiguration::mtgap: return kMTGAP;
    case StoredConfiguration::colemak: return kColemak;
    case StoredConfiguration::workman: return kWorkman;
    case StoredConfiguration::dvorak: return kDvorak;
    case StoredConfiguration::poqtea: return kPoqteaQP;
    case StoredConfiguration::uciea_vanilla: return kUcieaVanilla;
    case StoredConfiguration::onik:
    case StoredConfiguration::layerSample: return std::nullopt;
    }
    return std::nullopt;
}

using CS = FromKeycode::ControlsAndSymbols;
using TCS = ToKeycode::ControlsAndSymbols;

// The main block's keys of the device in use, in row order.
Rows::Keys mainBlockKeys(const Configuration& configuration) {
    return configuration.keymap()->main()->mainRows()->orderedRowsWithoutSpacers();
}

std::shared_ptr<KeyboardKey> findKey(const Configuration& configuration, FromKeycode code) {
    for (const auto& key : mainBlockKeys(configuration))
        if (key->fromDetail()->output() == code) return key;
    return nullptr;
}

// Puts `output` on the key's tap half in a slot and layer, labelled as the target palette would
// label it, or with `label` when given.
void remap(KeyboardKey& key, Layer layer, ToKeycode output, KeycodeRegion region,
           std::optional<std::string> label = std::nullopt) {
    const DisplayInfo face = output.displayInfo(region);
    const bool isSymbol = label ? false : face.isSFSymbol;
    const CustomizeKey_to item(output, label ? *label : std::string(face.display), isSymbol, output.layerKeyNumber());
    key.toDetail(SpecificCondition::condition0, layer)->applyTap(item);
}

void remapKey(Configuration& configuration, FromKeycode code, Layer layer, ToKeycode output, KeycodeRegion region,
              std::optional<std::string> label = std::nullopt) {
    if (auto key = findKey(configuration, code)) remap(*key, layer, output, region, std::move(label));
}

ToKeycode digit(int n) { return ToKeycode(static_cast<NumberKeys>(n == 0 ? 9 : n - 1)); }
FromKeycode letter(char c) { return FromKeycode(static_cast<LetterKeys>(c - 'a')); }

// Caps Lock held gives layer 2: arrows on the right-hand home keys (h j k l), home, page down,
// page up and end above them (y u i o), and a key (g) that switches layer 1 on. Layer 1 stays on
// until g is pressed again: a number pad under the right hand (u i o, j k l, m , . and space for
// 0). Like a phone's keyboard, "123" switches to the numbers and "ABC" back. The toggled number
// layer is the lower one because the rules list layer 1's keys before layer 2's: with Caps Lock
// still held, the number layer's g (off) comes first and wins over the held layer's g (on).
void addLayerDemonstration(Configuration& configuration, KeycodeRegion region) {
    using AK = ToKeycode::ArrowKeys;
    using LK = ToKeycode::LayerKeys;
    remapKey(configuration, FromKeycode(ModifierKeys::caps_lock), Layer::layer0, ToKeycode(LK::layer2), region,
             "Layer 2");
    const std::pair<char, AK> navigation[] = {
        {'h', AK::left_arrow}, {'j', AK::down_arrow}, {'k', AK::up_arrow}, {'l', AK::right_arrow},
        {'y', AK::home},       {'u', AK::page_down},  {'i', AK::page_up},  {'o', AK::end},
    };
    for (const auto& [key, output] : navigation)
        remapKey(configuration, letter(key), Layer::layer2, ToKeycode(output), region);
    remapKey(configuration, letter('g'), Layer::layer2, ToKeycode(LK::layer1_on), region, "123");
    remapKey(configuration, letter('g'), Layer::layer1, ToKeycode(LK::layer1_off), region, "ABC");
    const std::pair<FromKeycode, int> numbers[] = {
        {letter('u'), 7},
        {letter('i'), 8},
        {letter('o'), 9},
        {letter('j'), 4},
        {letter('k'), 5},
        {letter('l'), 6},
        {letter('m'), 1},
        {FromKeycode(CS::comma), 2},
        {FromKeycode(CS::period), 3},
        {FromKeycode(CS::spacebar), 0},
    };
    for (const auto& [key, n] : numbers) remapKey(configuration, key, Layer::layer1, digit(n), region);
}

// The symbol keys of a JIS keyboard's main block, in keyboard order: the character each types
// unshifted, the target that sends the key as it is, and whether a US keyboard has a key in its
// place (the yen, "]" and "_" keys have none).
struct JISKey {
    FromKeycode key;
    char types;
    ToKeycode sends;
    bool usPlace;
};

const std::vector<JISKey>& jisSymbolKeys() {
    using SS = ToKeycode::ShiftSymbols;
    using IK = FromKeycode::InternationalKeys;
    static const std::vector<JISKey> keys{
        {FromKeycode(CS::hyphen), '-', ToKeycode(TCS::hyphen), true},
        {FromKeycode(CS::equal_sign_or_caret), '^', ToKeycode(SS::caret), true},
        {FromKeycode(IK::international3), '\\', ToKeycode(TCS::backslash), false},
        {FromKeycode(CS::commercial_at_jis), '@', ToKeycode(SS::commercial_at), true},
        {FromKeycode(CS::open_square_bracket_jis), '[', ToKeycode(TCS::open_square_bracket), true},
        {FromKeycode(CS::semicolon), ';', ToKeycode(TCS::semicolon), true},
        {FromKeycode(CS::single_quotation_or_colon), ':', ToKeycode(SS::colon), true},
        {FromKeycode(CS::close_square_bracket_jis), ']', ToKeycode(TCS::close_square_bracket), false},
        {FromKeycode(CS::comma), ',', ToKeycode(TCS::comma), true},
        {FromKeycode(CS::period), '.', ToKeycode(TCS::period), true},
        {FromKeycode(CS::slash), '/', ToKeycode(TCS::slash), true},
        {FromKeycode(IK::international1), '_', ToKeycode(SS::under_bar), false},
    };
    return keys;
}

const JISKey* jisKeyTyping(char character) {
    for (const auto& key : jisSymbolKeys())
        if (key.types == character) return &key;
    return nullptr;
}

const JISKey* jisKeyAt(FromKeycode code) {
    for (const auto& key : jisSymbolKeys())
        if (key.key == code) return &key;
    return nullptr;
}

// What a layout's character becomes on JIS. A JIS key types every character a US key types
// unshifted except ' and = (shift+7 and shift+"-" there); sent as such they would cost the JIS key
// in that place its two characters. So the position gets the JIS key standing where the layout
// took the character from (the ":" key for ', the "^" key for =), and ' and = stay on shift.
std::optional<ToKeycode> jisTarget(char character) {
    if (const JISKey* key = jisKeyTyping(character)) return key->sends;
    if (auto place = physicalKey(character, KeycodeRegion::JIS))
        if (const JISKey* key = jisKeyAt(*place)) return key->sends;
    return typingKey(character);
}

struct KeyRemap {
    FromKeycode from;
    ToKeycode to;
};

// The layout's remaps for a region. On JIS a remapped symbol key whose characters no key sends any
// more goes onto a JIS-only key whose own character the layout already puts elsewhere (Dvorak's
// "]" leaves the JIS "]" key free for "@"); what finds no such key is lost with the layout.
std::vector<KeyRemap> layoutRemaps(StoredConfiguration sample, KeycodeRegion region) {
    std::vector<KeyRemap> remaps;
    const bool jis = region == KeycodeRegion::JIS;
    for (const auto& change : sampleKeyChanges(sample)) {
        const auto from = physicalKey(change.usKey, region);
        const auto to = jis ? jisTarget(change.output) : typingKey(change.output);
        if (from && to) remaps.push_back({*from, *to});
    }
    if (!jis) return remaps;
    auto remapped = [&](FromKeycode key) {
        return std::any_of(remaps.begin(), remaps.end(), [&](const KeyRemap& r) { return r.from == key; });
    };
    auto sent = [&](ToKeycode target) {
        return std::any_of(remaps.begin(), remaps.end(), [&](const KeyRemap& r) { return r.to == target; });
    };
    std::vector<const JISKey*> lost;
    std::vector<const JISKey*> spare;
    for (const auto& key : jisSymbolKeys()) {
        if (remapped(key.key) && !sent(key.sends)) lost.push_back(&key);
        if (!key.usPlace && !remapped(key.key) && sent(key.sends)) spare.push_back(&key);
    }
    for (std::size_t i = 0; i < lost.size() && i < spare.size(); ++i) remaps.push_back({spare[i]->key, lost[i]->sends});
    return remaps;
}

// 64-bit FNV-1a.
std::uint64_t fnv1a(std::string_view text, std::uint64_t hash = 14695981039346656037ull) {
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// The finaliser of splitmix64: spreads every input bit over the whole word.
std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// A version 4 identifier made from `seed` instead of randomness.
Uuid derivedUuid(const std::string& seed) {
    const std::uint64_t high = mix(fnv1a(seed));
    const std::uint64_t low = mix(high ^ 0x9e3779b97f4a7c15ull);
    Uuid::Bytes bytes{};
    for (int i = 0; i < 8; ++i) {
        bytes[std::size_t(i)] = std::uint8_t(high >> (56 - 8 * i));
        bytes[std::size_t(8 + i)] = std::uint8_t(low >> (56 - 8 * i));
    }
    bytes[6] = std::uint8_t((bytes[6] & 0x0f) | 0x40);
    bytes[8] = std::uint8_t((bytes[8] & 0x3f) | 0x80);
    return Uuid(bytes);
}

// Collects the identifiers held in "id" members, in document order, each once.
void collectIds(const Json& value, std::map<std::string, std::string>& ids, const std::string& seed) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it.key() == "id" && it.value().is_string()) {
                const auto text = it.value().get<std::string>();
                if (Uuid::parse(text) && !ids.contains(text))
                    ids.emplace(text, derivedUuid(seed + "#" + std::to_string(ids.size())).text());
            }
            collectIds(it.value(), ids, seed);
        }
    } else if (value.is_array()) {
        for (const auto& element : value) collectIds(element, ids, seed);
    }
}

// Replaces every string that is one of the collected identifiers, wherever it is referred to.
void replaceIds(Json& value, const std::map<std::string, std::string>& ids) {
    if (value.is_string()) {
        if (auto found = ids.find(value.get<std::string>()); found != ids.end()) value = found->second;
    } else if (value.is_structured()) {
        for (auto& element : value) replaceIds(element, ids);
    }
}

} // namespace

std::vector<SampleKeyChange> sampleKeyChanges(StoredConfiguration sample) {
    std::vector<SampleKeyChange> changes;
    if (auto table = tableOf(sample))
        for (std::size_t i = 0; i < table->usKeys.size(); ++i) changes.push_back({table->usKeys[i], table->outputs[i]});
    return changes;
}

bool isSampleIncluded(StoredConfiguration sample) { return sample != StoredConfiguration::onik; }

std::optional<FromKeycode> physicalKey(char usKey, KeycodeRegion region) {
    const bool jis = region == KeycodeRegion::JIS;
    if (usKey >= 'a' && usKey <= 'z') return letter(usKey);
    if (usKey >= '1' && usKey <= '9') return FromKeycode(static_cast<NumberKeys>(usKey - '1'));
    switch (usKey) {
    case '0': return FromKeycode(NumberKeys::zero);
    case '-': return FromKeycode(CS::hyphen);
    case '=': return FromKeycode(CS::equal_sign_or_caret);
    // JIS boards have "@" and "[" where US boards have "[" and "]".
    case '[': return FromKeycode(jis ? CS::commercial_at_jis : CS::open_square_bracket);
    case ']': return FromKeycode(jis ? CS::open_square_bracket_jis : CS::close_square_bracket);
    case ';': return FromKeycode(CS::semicolon);
    // The key right of ";": the quote key, ":" on JIS boards.
    case '\'': return FromKeycode(CS::single_quotation_or_colon);
    case ',': return FromKeycode(CS::comma);
    case '.': return FromKeycode(CS::period);
    case '/': return FromKeycode(CS::slash);
    // JIS boards have no key in the place of the US backslash; ISO boards have Return there.
    case '\\':
        if (region == KeycodeRegion::ANSI) return FromKeycode(CS::backslash_or_yen);
        return std::nullopt;
    case '`':
        if (region == KeycodeRegion::ANSI) return FromKeycode(CS::grave_accent);
        return std::nullopt;
    default: return std::nullopt;
    }
}

std::optional<ToKeycode> typingKey(char character) {
    if (character >= 'a' && character <= 'z') return ToKeycode(static_cast<LetterKeys>(character - 'a'));
    if (character >= '0' && character <= '9') return digit(character - '0');
    switch (character) {
    case '-': return ToKeycode(TCS::hyphen);
    case '=': return ToKeycode(TCS::equal_sign);
    case '[': return ToKeycode(TCS::open_square_bracket);
    case ']': return ToKeycode(TCS::close_square_bracket);
    case '\\': return ToKeycode(TCS::backslash);
    case ';': return ToKeycode(TCS::semicolon);
    case '\'': return ToKeycode(TCS::single_quotation);
    case '`': return ToKeycode(TCS::grave_accent);
    case ',': return ToKeycode(TCS::comma);
    case '.': return ToKeycode(TCS::period);
    case '/': return ToKeycode(TCS::slash);
    default: return std::nullopt;
    }
}

std::string sampleConfigurationName(StoredConfiguration sample, KeycodeRegion region) {
    std::string name(displayName(sample));
    // Only the basic keys of M shiki have a single-key form.
    if (sample == StoredConfiguration::m_shiki) name += ", basic keys only";
    return name + " (" + std::string(sampleRegionSuffix(region)) + ")";
}

std::shared_ptr<Configuration> makeSampleConfiguration(StoredConfiguration sample, KeycodeRegion region) {
    if (!isSampleIncluded(sample)) return nullptr;
    auto configuration = std::make_shared<Configuration>(sampleConfigurationName(sample, region),
                                                         basicKeymap(KeyboardSize::builtinSize, region, true));
    // The sample is for a keyboard of this region, so its rules name that region's keys.
    configuration->keymap()->setKeycodeRegion(region);
    if (sample == StoredConfiguration::layerSample) {
        addLayerDemonstration(*configuration, region);
        return configuration;
    }
    for (const auto& remap : layoutRemaps(sample, region))
        remapKey(*configuration, remap.from, Layer::layer0, remap.to, region);
    return configuration;
}

std::string sampleFileText(StoredConfiguration sample, KeycodeRegion region) {
    const auto configuration = makeSampleConfiguration(sample, region);
    if (!configuration) return {};
    const EncodedConfigurationFile encoded = encodeConfigurationFile(*configuration);
    if (!encoded) return {};
    Json document = Json::parse(encoded.bytes);
    std::map<std::string, std::string> ids;
    collectIds(document, ids, resourceName(sample, region));
    replaceIds(document, ids);
    return document.dump(1) + "\n";
}

} // namespace kq
