// CPU time of the play field's frame (no drawing) against the b2World::Step inside it, during a
// steady climb under the autoplay policy.
#include "run_harness.h"

#include <benchmark/benchmark.h>

namespace {

void BM_FieldFrameVersusStep(benchmark::State& state) {
    double update = 0.0, step = 0.0;
    long frames = 0;
    uint32_t seed = 1;
    for (auto _ : state) {
        const playfield_run::RunResult r = playfield_run::playRun(kGameModeNormal, seed++, 60 * 120, false);
        update += r.updateSeconds;
        step += r.stepSeconds;
        frames += r.timedFrames;
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["frame_us"] = frames ? update / frames * 1e6 : 0.0;
    state.counters["step_us"] = frames ? step / frames * 1e6 : 0.0;
    state.counters["frame_per_step"] = step > 0.0 ? update / step : 0.0;
}
BENCHMARK(BM_FieldFrameVersusStep)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
