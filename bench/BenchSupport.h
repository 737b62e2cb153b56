#pragma once
// What every benchmark program shares: its size options, the run itself and the ratio it
// reports.

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

namespace benchmark {
class State;
}

namespace bench {

using Clock = std::chrono::steady_clock;

// The processor time of the calling thread, so that other work on a shared machine does not
// count; its durations are Clock's.
struct CpuClock {
    using duration = Clock::duration;
    using time_point = std::chrono::time_point<CpuClock, duration>;
    static time_point now();
};

// A "--name=N" option of the command line and the size it sets (at least 1).
struct SizeOption {
    const char* prefix;  // "--rows="
    int* value;
};

// Reads the size options, hands every other argument to the benchmark library, registers what
// `registerBenchmarks` registers (it may read the sizes now set) and runs the benchmarks; then
// prints every figure reported with its goal.
void RunBenchmarks(int argc, char** argv, std::initializer_list<SizeOption> options = {},
                   const std::function<void()>& registerBenchmarks = {});

// The shop sizes a benchmark runs at: ten thousand and a hundred thousand orders, or only the
// one a --orders=N option asked for (`chosen` is that option's value, 0 when not given).
std::vector<int> ShopSizes(int chosen);

// A figure of the run against its goal of at most `goal`: the benchmark's counters `counter`
// and "goal" (or `counter` + "_goal"), and a line printed at the end of the run.
void ReportFigure(benchmark::State& state, const std::string& what, double value, double goal,
                  const std::string& counter = "ratio");

// Measured time over the baseline's, the baseline counted as at least one tick.
double Ratio(Clock::duration measured, Clock::duration baseline);

// The middle one of `times` (not empty).
Clock::duration Median(std::vector<Clock::duration> times);

// The processor times of one run of the measured work and of its baseline.
struct PairedTimes {
    Clock::duration measured{};
    Clock::duration baseline{};
};

// Runs `measured`, then `baseline`, `runs` times over (each is given the run's number when it
// takes one); the median processor time of each, so that a run slowed by other work on the
// machine does not decide the figure.
template <class Measured, class Baseline>
PairedTimes MedianTimes(int runs, Measured&& measured, Baseline&& baseline)
{
    const auto timed = [](auto& work, int run) {
        const auto start = CpuClock::now();
        if constexpr (std::is_invocable_v<decltype(work), int>)
            work(run);
        else
            work();
        return CpuClock::now() - start;
    };
    std::vector<Clock::duration> measuredTimes, baselineTimes;
    for (int run = 0; run < runs; ++run) {
        measuredTimes.push_back(timed(measured, run));
        baselineTimes.push_back(timed(baseline, run));
    }
    return {Median(std::move(measuredTimes)), Median(std::move(baselineTimes))};
}

}  // namespace bench
