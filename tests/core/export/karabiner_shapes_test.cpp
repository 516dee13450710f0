// Calibrates the test linter against Karabiner-Elements' own verdicts on the reference probes, so
// that the generator's tests can rely on it.

#include <gtest/gtest.h>

#include "ExportFixtures.h"
#include "KarabinerLint.h"

using namespace kq::test;

namespace {

const std::string kShapes = KEYQUILT_TEST_DATA "/karabiner/keyquilt-shapes/";

// Each result names a probe file and records the exit code of a Karabiner-Elements run on it,
// where 0 means accepted. The linter has to agree in both directions: no problems for an accepted
// probe and at least one for a refused probe. Which problem it reports is not compared.
TEST(KarabinerLint, AgreesWithTheOracle) {
    const auto oracle = nlohmann::json::parse(readFile(kShapes + "lint-oracle.json"));
    int accepted = 0, rejected = 0;
    for (const auto& result : oracle["results"]) {
        const std::string file = result["file"];
        const bool acceptedByKE = result["ke_16_1_28"]["exit"] == 0;
        const std::string text = readFile(kShapes + file);
        ASSERT_FALSE(text.empty()) << file;
        // With exceptions switched off, malformed text comes back as a discarded value, so a probe
        // that is not JSON counts as one problem instead of ending the loop.
        const auto doc = nlohmann::json::parse(text, nullptr, false);
        std::vector<std::string> problems;
        if (doc.is_discarded()) {
            problems.push_back("not JSON");
        } else {
            KarabinerLint lint;
            problems = lint.document(doc);
        }
        if (acceptedByKE) {
            ++accepted;
            EXPECT_EQ(problems, std::vector<std::string>{}) << file;
        } else {
            ++rejected;
            EXPECT_FALSE(problems.empty()) << file << " is refused by Karabiner-Elements";
        }
    }
    // An oracle with few or no results would otherwise pass with hardly a comparison made. At
    // least 11 accepted and 6 refused probes are required.
    EXPECT_GT(accepted, 10);
    EXPECT_GT(rejected, 5);
}

TEST(KarabinerLint, AcceptsKarabinerElementsOwnRuleTests) {
    for (const char* name : {"to_if_alone.json", "to_if_held_down.json", "to_conditions.json", "lazy.json",
                             "simultaneous.json", "repeat.json"}) {
        const auto manipulators =
            nlohmann::json::parse(readFile(KEYQUILT_TEST_DATA "/karabiner/ke-tests/rules/" + std::string(name)));
        KarabinerLint lint;
        for (const auto& m : manipulators)
            EXPECT_EQ(lint.manipulator(m), std::vector<std::string>{}) << name << m.dump();
    }
}

} // namespace
