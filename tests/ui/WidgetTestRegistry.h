#pragma once

// The widget tests of a program that holds several (see WidgetTestGroup.h).

namespace kq::test {

using WidgetTestRun = int (*)(int argc, char* argv[]);

// Registers the test of the file at sourcePath (its __FILE__); the name is the file name without
// its folder and extension.
bool registerWidgetTest(const char* sourcePath, WidgetTestRun run);

} // namespace kq::test
