#pragma once

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Keeps each benchmark's time per iteration so that ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            m_times[run.benchmark_name()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        ConsoleReporter::ReportRuns(runs);
    }
    // Wall and CPU time per iteration; zeros when the benchmark did not run.
    std::pair<double, double> Times(const std::string& name) const {
        auto it = m_times.find(name);
        return it == m_times.end() ? std::pair<double, double>{} : it->second;
    }
    // Prints "label: W wall, C cpu" for the first run over the second, when both ran; the
    // CPU ratio only where the work ran in this process.
    void PrintRatio(const char* label, const std::string& run, const std::string& base,
                    bool withCpu = true) const {
        const auto [runWall, runCpu] = Times(run);
        const auto [baseWall, baseCpu] = Times(base);
        if (baseWall <= 0 || baseCpu <= 0)
            return;
        std::printf("%s: %.2f wall", label, runWall / baseWall);
        if (withCpu)
            std::printf(", %.2f cpu", runCpu / baseCpu);
        std::printf("\n");
    }

private:
    std::map<std::string, std::pair<double, double>> m_times;
};

// Runs the registered benchmarks into `reporter` with their repetitions interleaved, so
// that all meet the same load of a shared machine; a flag given on the command line
// still wins.
inline void RunInterleaved(int argc, char** argv, RatioReporter& reporter) {
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int argCount = static_cast<int>(args.size());
    benchmark::Initialize(&argCount, args.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
}
