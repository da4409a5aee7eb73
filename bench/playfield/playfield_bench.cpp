// CPU time of the play field's frame (no drawing) against the b2World::Step inside it, during a
// steady climb under the autoplay policy; also the whole engine frame around it (mainloop_*).
#include "run_harness.h"

#include <benchmark/benchmark.h>

namespace {

void BM_FieldFrameVersusStep(benchmark::State& state) {
    double update = 0.0, step = 0.0, loop = 0.0;
    long frames = 0;
    uint32_t seed = 1;
    for (auto _ : state) {
        const playfield_run::RunResult r = playfield_run::playRun(kGameModeNormal, seed++, 60 * 120, false);
        update += r.updateSeconds;
        step += r.stepSeconds;
        loop += r.mainLoopSeconds;
        frames += r.timedFrames;
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["frame_us"] = frames ? update / frames * 1e6 : 0.0;
    state.counters["step_us"] = frames ? step / frames * 1e6 : 0.0;
    state.counters["frame_per_step"] = step > 0.0 ? update / step : 0.0;
    // The whole engine frame around the field (its sprites' animations, timers and actions too).
    state.counters["mainloop_us"] = frames ? loop / frames * 1e6 : 0.0;
    state.counters["mainloop_per_step"] = step > 0.0 ? loop / step : 0.0;
}
BENCHMARK(BM_FieldFrameVersusStep)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
