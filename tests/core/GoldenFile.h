#pragma once

// Golden files: a test's text output compared with a reviewed file under tests/data/. With
// KEYQUILT_REGENERATE_GOLDEN=1 in the environment the files are written instead, to be reviewed
// in the diff before they are committed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace kq::test {

inline bool regeneratingGoldenFiles() {
    const char* value = std::getenv("KEYQUILT_REGENERATE_GOLDEN");
    return value && std::string_view(value) == "1";
}

// The whole file, byte for byte; empty when it cannot be read.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

inline bool writeFile(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(out);
}

// The lines of a table, each ended by a line break.
inline std::string joinedLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) (text += line) += '\n';
    return text;
}

// Whether `actual` equals the golden file at `path`; when regenerating, writes it there first.
// A mismatch names the first differing lines, so that a table of a thousand lines stays readable.
inline testing::AssertionResult matchesGoldenFile(const std::string& actual, const std::string& path) {
    if (regeneratingGoldenFiles()) {
        if (!writeFile(path, actual)) return testing::AssertionFailure() << "cannot write " << path;
        return testing::AssertionSuccess();
    }
    std::ifstream probe(path, std::ios::binary);
    if (!probe) return testing::AssertionFailure() << "cannot read " << path;
    const std::string expected = readFile(path);
    if (actual == expected) return testing::AssertionSuccess();

    auto split = [](const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    };
    const std::vector<std::string> want = split(expected);
    const std::vector<std::string> got = split(actual);
    auto failure = testing::AssertionFailure();
    failure << "differs from " << path;
    int shown = 0;
    for (std::size_t i = 0; i < std::max(want.size(), got.size()) && shown < 20; ++i) {
        const std::string& w = i < want.size() ? want[i] : "<end of file>";
        const std::string& g = i < got.size() ? got[i] : "<end of output>";
        if (w == g) continue;
        failure << "\nline " << i + 1 << "\n  golden: " << w << "\n  actual: " << g;
        ++shown;
    }
    if (shown == 0) failure << " (in line breaks or the final line break)";
    return failure;
}

} // namespace kq::test
