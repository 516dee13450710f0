#include "store/StoredConfiguration.h"

namespace kq {
namespace {

struct SampleInfo {
    std::string_view caseName;
    std::string_view displayName;
    std::string_view resourceBase;
    std::string_view descriptionURL;
};

// In declaration order of StoredConfiguration.
constexpr std::array<SampleInfo, kStoredConfigurationCount> kSamples{{
    {"onishi", "Onishi", "Onishi", "https://o24.works/layout/"},
    // No page of its own that we know of: the overview of keyboard layouts.
    {"onik", "onik", "onik", "https://ja.wikipedia.org/wiki/%E3%82%AD%E3%83%BC%E9%85%8D%E5%88%97"},
    // No page by its designer that we know of: the published key arrangement it is built from.
    {"wakasagi", "Wakasagi", "Wakasagi",
     "https://github.com/Waterdragen/cmini-rs/blob/90a682cc2382d599cb96e17c69a4682ad09ea00f/layouts/"
     "hypomesus_nipponensis.json"},
    {"astarte", "Astarte", "Astarte", "http://neinvalli.hatenablog.com/entry/2018/07/21/185448"},
    {"eucalyn", "Eucalyn", "Eucalyn", "http://eucalyn.hatenadiary.jp/entry/about-eucalyn-layout"},
    {"m_shiki", "M shiki", "M_Shiki", "https://ameblo.jp/mshikiworld/entry-11234829455.html"},
    {"dvorakJP", "DvorakJP", "DvorakJP", "http://www7.plala.or.jp/dvorakjp/dvorakjp.htm"},
    {"mtgap", "MTGAP", "MTGAP", "https://mathematicalmulticore.wordpress.com/the-keyboard-layout-project/"},
    {"colemak", "Colemak", "Colemak", "https://colemak.com/"},
    {"workman", "Workman", "Workman", "https://workmanlayout.org/"},
    {"dvorak", "Dvorak", "Dvorak", "https://en.wikipedia.org/wiki/Dvorak_keyboard_layout"},
    {"poqtea", "poqtea qp", "poqtea_qp", "https://www.keyboard-design.com/best-ansi-layouts-conventional.html"},
    {"uciea_vanilla", "Uciea Vanilla", "Uciea_vanilla",
     "https://www.keyboard-design.com/best-ansi-layouts-conventional.html"},
    // The layer demonstration is Keyquilt's own: its link is the page of Karabiner-Elements on
    // the variables that layer keys set and the layers' rules test.
    {"layerSample", "Layer Sample", "LayerSample",
     "https://karabiner-elements.pqrs.org/docs/json/complex-modifications-manipulator-definition/to/set-variable/"},
}};

const SampleInfo& info(StoredConfiguration sample) { return kSamples[static_cast<std::size_t>(sample)]; }

} // namespace

const std::array<StoredConfiguration, kStoredConfigurationCount>& allStoredConfigurations() {
    static const auto all = [] {
        std::array<StoredConfiguration, kStoredConfigurationCount> cases{};
        for (std::size_t i = 0; i < cases.size(); ++i) cases[i] = static_cast<StoredConfiguration>(i);
        return cases;
    }();
    return all;
}

std::string_view caseName(StoredConfiguration sample) { return info(sample).caseName; }

std::string_view displayName(StoredConfiguration sample) { return info(sample).displayName; }

std::string_view resourceBase(StoredConfiguration sample) { return info(sample).resourceBase; }

std::string_view sampleRegionSuffix(KeycodeRegion region) {
    switch (region) {
    case KeycodeRegion::JIS: return "JIS";
    case KeycodeRegion::ANSI: return "US";
    case KeycodeRegion::ISO: return "UK";
    }
    return "US";
}

std::string resourceName(StoredConfiguration sample, KeycodeRegion region) {
    return std::string(resourceBase(sample)) + "_" + std::string(sampleRegionSuffix(region));
}

std::string_view descriptionURL(StoredConfiguration sample) { return info(sample).descriptionURL; }

} // namespace kq
