#pragma once

// Runs a piece of reading in a forked child whose address space is capped a given number of bytes
// above what the child uses when it starts, and hands back what the child said.

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

// g++ says it builds with AddressSanitizer one way, clang another; its shadow memory takes more
// address space than any cap leaves.
#if defined(__SANITIZE_ADDRESS__)
#define KQ_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KQ_ADDRESS_SANITIZER 1
#endif
#endif

namespace kq::test {

// What `run` returned in the child, or nothing when the child did not exit normally (a failure is
// recorded then).
inline std::optional<std::string> saidUnderMemoryCap(std::size_t aboveInUse, const std::function<std::string()>& run) {
    int channel[2];
    if (pipe(channel) != 0) {
        ADD_FAILURE() << "no pipe";
        return std::nullopt;
    }
    const pid_t child = fork();
    if (child == -1) {
        ADD_FAILURE() << "no fork";
        return std::nullopt;
    }
    if (child == 0) {
        close(channel[0]);
        // Free heap that earlier tests left would otherwise lie inside the cap: give it back first.
        malloc_trim(0);
        // Address space in use now, from /proc/self/statm (in pages).
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + aboveInUse;
        const rlimit cap{limit, limit};
        setrlimit(RLIMIT_AS, &cap);
        const std::string said = run();
        (void)!write(channel[1], said.data(), said.size());
        _exit(0);
    }
    close(channel[1]);
    std::string said;
    char buffer[512];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) said.append(buffer, std::size_t(got));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status)) {
        ADD_FAILURE() << "the child did not exit";
        return std::nullopt;
    }
    return said;
}

} // namespace kq::test
