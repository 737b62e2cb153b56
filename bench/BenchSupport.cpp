/*
 * Collects the figures that benchmarks report and prints them once the run ends. It also parses
 * the size options out of the command line and drives the benchmark library. It measures processor
 * time and computes ratios and medians from those times. `RunBenchmarks` strips the size options
 * before `benchmark::Initialize` sees the arguments. It then calls the registration callback and
 * runs the benchmarks. `ReportFigure` calls made during those runs fill the shared figure list,
 * which `PrintFigures` prints after `Shutdown`.
 */
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace bench {

namespace {

struct Figure {
    std::string what;
    double value;
    double goal;
};

// The function-local static is created on first use, so `ReportFigure` can run before anything
// else touches the list.
std::vector<Figure>& Figures()
{
    static std::vector<Figure> figures;
    return figures;
}

void PrintFigures()
{
    if (Figures().empty())
        return;
    // Nothing is printed when no benchmark reported a figure.
    std::printf("\nFigures against their goals (each a ratio of times measured in this run):\n");
    for (const Figure& f : Figures())
        std::printf("  %-70s %8.3f  goal <= %-5g %s\n", f.what.c_str(), f.value, f.goal,
                    f.value <= f.goal ? "ok" : "OVER");
    std::fflush(stdout);
}

}  // namespace

std::vector<int> ShopSizes(int chosen)
{
    if (chosen > 0)
        return {chosen};
    return {10000, 100000};
}

void ReportFigure(benchmark::State& state, const std::string& what, double value, double goal, const std::string& counter)
{
    state.counters[counter] = value;
    // The goal counter is named "goal" for the default "ratio" counter, and otherwise gets a
    // "_goal" suffix, so "speed" gives "speed_goal".
    state.counters[counter == "ratio" ? std::string("goal") : counter + "_goal"] = goal;
    Figures().push_back({what, value, goal});
}

void RunBenchmarks(int argc, char** argv, std::initializer_list<SizeOption> options,
                   const std::function<void()>& registerBenchmarks)
{
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        // Matches on the prefix's length alone, and the first matching option in the list wins.
        // Every other argument, including `argv[0]`, goes to `rest`, which the library expects to
        // start with the program name.
        const auto option = std::find_if(options.begin(), options.end(), [&](const SizeOption& o) {
            return std::strncmp(argv[i], o.prefix, std::strlen(o.prefix)) == 0;
        });
        if (option != options.end())
            *option->value = std::max(1, std::atoi(argv[i] + std::strlen(option->prefix)));
        else
            rest.push_back(argv[i]);
    }
    int count = int(rest.size());
    benchmark::Initialize(&count, rest.data());
    if (registerBenchmarks)
        registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after `Shutdown`, so the figure lines follow all of the library's output.
    PrintFigures();
}

CpuClock::time_point CpuClock::now()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return time_point(std::chrono::duration_cast<duration>(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec)));
}

double Ratio(Clock::duration measured, Clock::duration baseline)
{
    // A baseline of zero ticks counts as 1, so 500 ticks against 0 gives 500.
    return double(measured.count()) / double(std::max<Clock::rep>(1, baseline.count()));
}

Clock::duration Median(std::vector<Clock::duration> times)
{
    // For an even count this picks the upper of the two middle values: four times give index 2,
    // the third smallest. Only the copy taken by value is reordered.
    const auto middle = times.begin() + std::ptrdiff_t(times.size() / 2);
    std::nth_element(times.begin(), middle, times.end());
    return *middle;
}

}  // namespace bench
