// The main() of a program that holds several widget tests: runs the one its first argument names,
// with the remaining arguments, as if that test were a program of its own called ui_<name>.

#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "helpers/HeldLog.h"
#include "ui/WidgetTestRegistry.h"

namespace kq::test {
namespace {

std::map<std::string, WidgetTestRun>& registered() {
    static std::map<std::string, WidgetTestRun> tests;
    return tests;
}

} // namespace

bool registerWidgetTest(const char* sourcePath, WidgetTestRun run) {
    std::string name = sourcePath;
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
    if (const auto dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
    registered()[name] = run;
    return true;
}

} // namespace kq::test

int main(int argc, char* argv[]) {
    const auto& tests = kq::test::registered();
    const auto found = argc > 1 ? tests.find(argv[1]) : tests.end();
    if (found == tests.end()) {
        std::fprintf(stderr, "usage: %s TEST [Qt Test arguments]\ntests:", argc > 0 ? argv[0] : "tests");
        for (const auto& [name, run] : tests) std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    // The test sees itself as ui_<name>: its application name (and so its settings) stays its own.
    static std::string program = "ui_" + found->first;
    std::vector<char*> args{program.data()};
    for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    int count = argc - 1;
    // The model's log (thousands of lines for an export) shows only when the test fails.
    kq::test::HeldLog log;
    log.hold(program);
    const int failed = found->second(count, args.data());
    log.release();
    if (const std::string text = log.take(); failed && !text.empty())
        std::cerr << kq::test::HeldLog::shown(program, text) << std::flush;
    return failed;
}
