#include "model/Diagnostics.h"

#include <iostream>

namespace kq {

void printDiagnostic(std::string_view line) {
    std::cout << line << std::endl;
}

} // namespace kq
