// What a machine does to a thread that sleeps for a frame and to the one it wakes, with no window,
// X server or Qt in the way: one thread on CPU A sleeps 16 ms, then wakes a thread on CPU B through
// a pipe. Prints how late each sleep ended and how long each wake-up took to run, in bands. On a
// virtual machine whose host holds an idle CPU, both show it; a slide's gaps can be no shorter.
//
//   keyquilt_wake_probe A B SECONDS

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point then) {
    return std::chrono::duration<double, std::milli>(Clock::now() - then).count();
}

bool pinTo(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
}

struct Bands {
    static constexpr std::array<double, 5> upper{1, 2, 5, 10, 25}; // ms; the last band is 25 and over
    std::array<long, upper.size() + 1> counts{};
    long total = 0;
    double worst = 0;

    void add(double ms) {
        const auto band = std::upper_bound(upper.begin(), upper.end(), ms) - upper.begin();
        ++counts[static_cast<std::size_t>(band)];
        ++total;
        worst = std::max(worst, ms);
    }
    void print(const char* what) const {
        std::printf("%-28s %7ld  <1 ms %ld, 1-2 %ld, 2-5 %ld, 5-10 %ld, 10-25 %ld, 25 and over %ld; worst %.2f ms\n",
                    what, total, counts[0], counts[1], counts[2], counts[3], counts[4], counts[5], worst);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s CPU_A CPU_B SECONDS\n", argv[0]);
        return 2;
    }
    const int sleeper = std::atoi(argv[1]), woken = std::atoi(argv[2]);
    const auto length = std::chrono::duration<double>(std::atof(argv[3]));
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return 1;
    Bands oversleep, wakeUp;
    bool readerPinned = false;
    std::thread reader([&] {
        readerPinned = pinTo(woken);
        Clock::time_point sent;
        // Ends when the sleeper closes its end.
        while (read(pipeEnds[0], &sent, sizeof sent) == sizeof sent) wakeUp.add(msSince(sent));
    });
    const bool sleeperPinned = pinTo(sleeper);
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(length);
    constexpr auto frame = std::chrono::milliseconds(16);
    while (Clock::now() < end) {
        const Clock::time_point due = Clock::now() + frame;
        std::this_thread::sleep_for(frame);
        oversleep.add(msSince(due));
        const Clock::time_point sent = Clock::now();
        if (write(pipeEnds[1], &sent, sizeof sent) != sizeof sent) break;
    }
    close(pipeEnds[1]);
    reader.join();
    const bool pinned = sleeperPinned && readerPinned;
    if (!pinned) std::fprintf(stderr, "could not keep the threads on CPUs %d and %d\n", sleeper, woken);
    oversleep.print("sleeps of 16 ms, late by");
    wakeUp.print(sleeper == woken ? "wake-ups on the same CPU" : "wake-ups to the other CPU");
    return pinned ? 0 : 1;
}
