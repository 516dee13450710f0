// The keymap rule of a full-size layout, against nlohmann's parse of the same text.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "QuietDiagnostics.h"
#include "export/JSONExporter.h"
#include "model/actions/Macro.h"
#include "model/document/Configuration.h"

using namespace kq;

namespace {

constexpr int kKeysPerRow = 61; // six rows: 366 keys

std::shared_ptr<Configuration> fullConfiguration(int customizedEvery) {
    Rows::RowLists lists;
    auto flags = std::make_shared<WithModifier>();
    flags->setIsWithModifier(true);
    flags->setIsWithShift(true);
    OutputAndDisplay out(ToKeycode(ToKeycode::LetterKeys::x), "X", false, Layer::layer0);
    int n = 0;
    // The letter index runs on across the rows instead of restarting: 61 % 26 is 9, so the second
    // row begins at letter value 9. Over 366 keys each letter comes up 14 times, and the first two
    // 15 times.
    int keys = 0;
    for (auto& row : lists)
        for (int i = 0; i < kKeysPerRow; ++i) {
            // 26 source keys, each with plain and duration manipulators: the rule's order changes.
            auto key = std::make_shared<KeyboardKey>(FromKeycode(static_cast<LetterKeys>(keys++ % 26)), 1.0,
                                                     KeyShape::square, false, KeycodeRegion::ANSI);
            // n counts targets across all keys, not within one, so the spacing carries over from
            // one key to the next. With customizedEvery at 7, targets 7, 14, 21 and so on get a
            // tap; a hold also needs n divisible by 3, so 21 is the first with both. The argument
            // is a divisor and must not be 0.
            for (Layer layer : allLayers())
                if (++n % customizedEvery == 0) {
                    auto& t = key->toDetail(SpecificCondition::condition0, layer);
                    t->applyTap(out, *flags);
                    if (n % 3 == 0) {
                        t->setIsTapHoldEnabled(true);
                        t->setTapHoldType(TapHoldType::duration);
                        t->applyHold(out, *flags);
                    }
                }
            row.push_back(key);
        }
    auto main = std::make_shared<DeviceRows>(Devices::main, Rows::make(lists, false, RowIndex::row6), makeDefaultRows(),
                                             makeDefaultRows(), KeyboardSize::builtinSize, true);
    auto other = std::make_shared<DeviceRows>(Devices::other, makeDefaultRows(), makeDefaultRows(), makeDefaultRows(),
                                              KeyboardSize::builtinSize, false);
    auto mouse = std::make_shared<DeviceRows>(Devices::mouse, makeDefaultRows(), makeDefaultRows(), makeDefaultRows(),
                                              KeyboardSize::builtinSize, false);
    // The three device arguments have the same type, so a swapped order would still compile: it is
    // other, main, mouse. Only main carries the generated keys.
    auto keymap = std::make_shared<Keymap>(other, main, mouse, KeycodeRegion::ANSI,
                                           std::make_shared<DeviceSections>(DeviceSet{Devices::main}));
    return std::make_shared<Configuration>("Bench", keymap);
}

// Exports condition0, the condition whose targets fullConfiguration customizes; the two have to
// stay in step. The result is dereferenced directly, so the export must yield a value.
std::string rule(Configuration& config) {
    const auto& keymap = config.keymap();
    return *appAndItsLayers_keyboardKey(
        *config.conditionDetailCollection()->conditionDetail(SpecificCondition::condition0),
        SpecificCondition::condition0, *keymap, *config.macroCollection(), keymap->keycodeRegion(),
        *keymap->validSections(), *config.selections());
}

} // namespace

static void BM_KeymapRuleFullLayout(benchmark::State& state) {
    const QuietDiagnostics quiet;
    auto config = fullConfiguration(static_cast<int>(state.range(0)));
    // The configuration is built before the loop, so the time covers the export alone.
    for (auto _ : state) benchmark::DoNotOptimize(rule(*config));
}
BENCHMARK(BM_KeymapRuleFullLayout)->Arg(1)->Arg(7)->Unit(benchmark::kMillisecond);

static void BM_NlohmannParseOfKeymapRule(benchmark::State& state) {
    const QuietDiagnostics quiet;
    auto config = fullConfiguration(static_cast<int>(state.range(0)));
    // Exported once, outside the timing, from a configuration built with the same argument as
    // above, so times with equal arguments can be set side by side.
    const std::string text = rule(*config);
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
}
BENCHMARK(BM_NlohmannParseOfKeymapRule)->Arg(1)->Arg(7)->Unit(benchmark::kMillisecond);
