// The headers nearly every widget test uses, compiled once for all of them (see CMakeLists.txt).
// Only Qt and the standard library: they change with the system, not with our code.
#include <QtTest>
#include <QtWidgets>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
