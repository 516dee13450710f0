/*
 * Times building, encoding and decoding a full document's worth of targets, and a single edit with
 * its undo. The targets come from one generator, which customizes them by index, so equal
 * arguments give the coding benchmarks the same mix. Encoding and decoding go through one JSON
 * array with an element per target, and a plain parse and dump of that text gives the reference
 * time. The edit benchmark instead works on a single target and collects its undo step through the
 * shared change hub, whose previous sink it puts back at the end.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "model/ChangeHub.h"
#include "model/actions/ToDetail.h"

using namespace kq;

namespace {

// One full three-device configuration: 366 keys with 90 targets each.
constexpr int kFullTargets = 366 * 90;

// Every seventh target customized in a varied way, the rest as new: about the mix of a real file.
std::vector<std::shared_ptr<ToDetail>> buildTargets(int count, int customizedEvery) {
    // Static, so the key list is made on the first call only and later builds don't pay for it.
    static const auto keys = ToKeycode::allKeys();
    std::vector<std::shared_ptr<ToDetail>> targets;
    targets.reserve(static_cast<std::size_t>(count));
    auto flags = std::make_shared<WithModifier>();
    flags->setIsWithModifier(true);
    flags->setIsWithCommand(true);
    for (int i = 0; i < count; ++i) {
        auto t = std::make_shared<ToDetail>();
        // Zero means no customizing; testing it first also keeps it from being used as a divisor.
        if (customizedEvery > 0 && i % customizedEvery == 0) {
            const ToKeycode& key = keys[static_cast<std::size_t>(i) % keys.size()];
            OutputAndDisplay out(key, std::string(key.rawValue()), false, Layer::layer0);
            t->applyTap(out, *flags);
            // Holds go to even indexes and multi-tap steps to multiples of 3. With customizedEvery
            // at 7, index 14 gets a hold, 21 the steps, and 0 and 42 both.
            if (i % 2 == 0) {
                t->setIsTapHoldEnabled(true);
                t->applyHold(out, WithModifier());
                t->setIs_held_down_threshold_enabled(true);
                // Spreads the thresholds over 180 to 219 ms: index 14 gives 194, index 42 gives
                // 182.
                t->setTo_if_held_down_threshold_milliseconds(180.0 + i % 40);
            }
            if (i % 3 == 0) {
                t->setIsMultiTapHoldEnabled(true);
                auto step = std::make_shared<ToDetail_multi>();
                step->applyTap(out, *flags);
                t->multiTapHoldCollection()->add(step);
                t->multiTapHoldCollection()->add(std::make_shared<ToDetail_multi>());
            }
        }
        targets.push_back(std::move(t));
    }
    return targets;
}

Json encodeAll(const std::vector<std::shared_ptr<ToDetail>>& targets) {
    Json all = Json::array();
    for (const auto& t : targets) all.push_back(t->toJson());
    return all;
}

} // namespace

static void BM_BuildFullConfigurationTargets(benchmark::State& state) {
    // An argument of 0 leaves all 32,940 targets as new. Each iteration also pays for destroying
    // them.
    for (auto _ : state) benchmark::DoNotOptimize(buildTargets(kFullTargets, 0));
    state.SetItemsProcessed(state.iterations() * kFullTargets);
}
BENCHMARK(BM_BuildFullConfigurationTargets)->Unit(benchmark::kMillisecond);

// Arg: every n-th target customized (1 = all of them).
static void BM_EncodeFullConfigurationTargets(benchmark::State& state) {
    const auto targets = buildTargets(kFullTargets, static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Both halves are timed: making the JSON tree and writing it as text.
        const std::string text = encodeAll(targets).dump();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * kFullTargets);
}
BENCHMARK(BM_EncodeFullConfigurationTargets)->Arg(7)->Arg(1)->Unit(benchmark::kMillisecond);

static void BM_DecodeFullConfigurationTargets(benchmark::State& state) {
    const std::string text = encodeAll(buildTargets(kFullTargets, static_cast<int>(state.range(0)))).dump();
    for (auto _ : state) {
        // The parse is timed together with the conversion, since decoding starts from text.
        const Json all = Json::parse(text);
        std::vector<std::shared_ptr<ToDetail>> targets;
        targets.reserve(all.size());
        for (std::size_t i = 0; i < all.size(); ++i) targets.push_back(ToDetail::fromJson(all[i]));
        benchmark::DoNotOptimize(targets.data());
    }
    state.counters["bytes"] = static_cast<double>(text.size());
    state.SetItemsProcessed(state.iterations() * kFullTargets);
}
BENCHMARK(BM_DecodeFullConfigurationTargets)->Arg(7)->Arg(1)->Unit(benchmark::kMillisecond);

// The yardstick for the two above: nlohmann's own parse + dump of the same text.
static void BM_NlohmannParseDumpSameText(benchmark::State& state) {
    const std::string text = encodeAll(buildTargets(kFullTargets, static_cast<int>(state.range(0)))).dump();
    for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text).dump());
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_NlohmannParseDumpSameText)->Arg(7)->Arg(1)->Unit(benchmark::kMillisecond);

// One edit in an action and its undo, on a document of `range(0)` targets, with a sink and a
// listener installed as the application has them. Must not grow with the document.
static void BM_EditAndUndo(benchmark::State& state) {
    const auto targets = buildTargets(static_cast<int>(state.range(0)), 7);
    std::vector<UndoStep> stack;
    ChangeHub& hub = ChangeHub::instance();
    // The sink captures the local stack by reference and the hub outlives this function, so the
    // previous sink has to be restored before returning.
    auto previous = hub.setStepSink([&](UndoStep&& step) { stack.push_back(std::move(step)); });
    std::size_t notices = 0;
    auto subscription = hub.addListener([&](const Notice&) { ++notices; });
    OutputAndDisplay key(ToKeycode::LetterKeys::q, "Q", false, Layer::layer0);
    WithModifier none;
    // The middle index is 45 of 90 or 16,470 of 32,940. Neither is a multiple of 7, so both sizes
    // edit a target that was left as new.
    const auto& target = targets[targets.size() / 2];
    for (auto _ : state) {
        {
            // The inner block ends the action before the undo. By then the sink must have received
            // a step, as back() needs a non-empty stack.
            ActionScope action("Record Key");
            target->applyTap(key, none);
        }
        stack.back().undo();
        // Keeps steps from piling up over the iterations, which would add a cost unrelated to
        // document size.
        stack.clear();
    }
    hub.setStepSink(std::move(previous));
    benchmark::DoNotOptimize(notices);
}
// One key's worth of targets against 366 keys' worth; the two times should stay close.
BENCHMARK(BM_EditAndUndo)->Arg(90)->Arg(kFullTargets);
