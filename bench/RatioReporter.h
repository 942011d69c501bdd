// One main for the benchmark programs: runs the named table and prints each subject's time as a ratio
// to its baseline, pairing "<Subject>Name" with "<Baseline>Name". Wall-clock and CPU ratios are both
// printed: on a busy machine the CPU ratio is the steadier of the two. With --benchmark_repetitions=N each
// side counts its fastest repetition: what the machine adds to a run only makes it slower, so the fastest
// of several is the steadiest figure of each side.
#pragma once

#include "Win32/StartUp.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter(std::string subject, std::string baseline, std::string title)
        : m_Subject(std::move(subject)), m_Baseline(std::move(baseline)), m_Title(std::move(title))
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const Times time{run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
            const auto [it, added] = m_Times.emplace(run.run_name.str(), time);
            if (!added) it->second = {std::min(it->second.real, time.real), std::min(it->second.cpu, time.cpu)};
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%s\n  %-40s %6s %6s\n", m_Title.c_str(), "", "wall", "cpu");
        for (const auto& [name, time] : m_Times)
        {
            if (name.rfind(m_Subject, 0) != 0) continue;
            const auto baseline = m_Times.find(m_Baseline + name.substr(m_Subject.size()));
            if (baseline != m_Times.end() && baseline->second.real > 0 && baseline->second.cpu > 0)
                std::printf("  %-40s %6.2f %6.2f\n", name.c_str(), time.real / baseline->second.real,
                            time.cpu / baseline->second.cpu);
        }
    }

private:
    std::string m_Subject;
    std::string m_Baseline;
    std::string m_Title;
    struct Times
    {
        double real;
        double cpu;
    };
    std::map<std::string, Times> m_Times;
};

inline int RunBenchmarksWithRatios(int argc, char** argv, const char* subject, const char* baseline, const char* title)
{
    // The base tier reaches the modules above it as the runner's does.
    Run_InstallBaseHooks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(subject, baseline, title);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// The iteration count of a benchmark that fixes its own: the given count, or one when scripts/bench.sh
// --smoke sets SKARNHOLD_BENCH_SMOKE, whose run only proves that each benchmark runs.
inline int64_t FixedIterations(int64_t count)
{
    const char* smoke = std::getenv("SKARNHOLD_BENCH_SMOKE");
    return smoke && *smoke && std::string(smoke) != "0" ? 1 : count;
}
