// Twenty seeded normal-mode runs under the autoplay policy: the share that reaches 100 m, the
// median height and what ended the runs.
//   playfield_runs [runs] [first seed] [mode]
#include "run_harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
    const uint32_t firstSeed = argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 0)) : 1u;
    const GameMode mode = argc > 3 ? static_cast<GameMode>(std::atoi(argv[3])) : kGameModeNormal;
    // Ten minutes of play at most per run.
    const int maxFrames = 60 * 600;

    std::vector<double> heights;
    std::map<std::string, int> causes;
    int reached = 0;
    std::printf("%-6s %-10s %-8s %-8s %-8s %s\n", "seed", "height_m", "frames", "time_s", "touches", "end");
    for (int i = 0; i < runs; ++i) {
        const uint32_t seed = firstSeed + static_cast<uint32_t>(i);
        const playfield_run::RunResult r = playfield_run::playRun(mode, seed, maxFrames, false);
        heights.push_back(r.score);
        if (r.score >= 100.0) ++reached;
        ++causes[playfield_run::causeName(r.cause)];
        std::printf("%-6u %-10.2f %-8d %-8.2f %-8u %s\n", seed, r.score, r.frames, r.playTime, r.touches,
                    playfield_run::causeName(r.cause));
    }
    std::sort(heights.begin(), heights.end());
    const size_t n = heights.size();
    const double median = n == 0 ? 0.0 : (n % 2 ? heights[n / 2] : 0.5 * (heights[n / 2 - 1] + heights[n / 2]));
    std::printf("\nruns %d, reached 100 m: %d (%.0f %%), median height %.2f m\n", runs, reached,
                runs ? 100.0 * reached / runs : 0.0, median);
    std::printf("ends:");
    for (const auto& c : causes) std::printf(" %s %d;", c.first.c_str(), c.second);
    std::printf("\n");
    return 0;
}
