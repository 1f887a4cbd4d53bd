// The animation core's per-frame arithmetic: easing evaluation for each kind
// of curve and the two colour mixes. Each reports evaluations per second.
#include <benchmark/benchmark.h>

#include <vector>

#include "lib/qex/scene/animation/colour_interp.h"
#include "lib/qex/scene/animation/easing.h"

namespace {

// Each iteration sweeps 1024 evenly spaced positions and folds the results into one accumulator,
// which goes to DoNotOptimize so the calls cannot be dropped. The easing benchmarks prepare their
// curve before handing it to ease_run, while the colour ones share a template that takes the mix
// as a compile-time argument.
constexpr int SAMPLES = 1024;

void ease_run(benchmark::State& state, const EaseCurve& curve) {
  double sum = 0;
  for (auto _ : state) {
    // Midpoints keep the input strictly inside 0 to 1: i = 0 gives about 0.0005 and i = 1023 about
    // 0.9995.
    for (int i = 0; i < SAMPLES; i++) sum += ease_eval(&curve, (i + 0.5) / SAMPLES);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["evals/s"] = benchmark::Counter((double)state.iterations() * SAMPLES, benchmark::Counter::kIsRate);
}

void BM_EaseInOut(benchmark::State& state) {
  EaseCurve c;
  ease_preset(&c, EASE_IN_OUT);
  ease_run(state, c);
}
BENCHMARK(BM_EaseInOut);

// The strong ease-out hits the bisection near 0.
void BM_EaseStrongOut(benchmark::State& state) {
  EaseCurve c;
  ease_strong_out(&c);
  ease_run(state, c);
}
BENCHMARK(BM_EaseStrongOut);

void BM_EaseSpring(benchmark::State& state) {
  EaseCurve c;
  ease_init(&c);
  c.kind = EASE_SPRING;
  ease_run(state, c);
}
BENCHMARK(BM_EaseSpring);

void BM_EaseSteps(benchmark::State& state) {
  EaseCurve c;
  ease_init(&c);
  c.kind = EASE_STEPS;
  c.steps = 5;
  ease_run(state, c);
}
BENCHMARK(BM_EaseSteps);

template <Colour (*Mix)(Colour, Colour, double)>
void BM_ColourMix(benchmark::State& state) {
  u32 acc = 0;
  for (auto _ : state) {
    // Both colours vary with i, but i stays below 1024, so its bits never reach the top byte,
    // which remains 0xFF in one and 0x80 in the other.
    for (int i = 0; i < SAMPLES; i++) acc ^= Mix(0xFF0067C0u + (u32)i, 0x80F3A0E0u ^ ((u32)i << 8), (i + 0.5) / SAMPLES);
    benchmark::DoNotOptimize(acc);
  }
  state.counters["mixes/s"] = benchmark::Counter((double)state.iterations() * SAMPLES, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ColourMix<anim_colour_lerp>)->Name("BM_ColourLerpPremultiplied");
BENCHMARK(BM_ColourMix<anim_colour_lerp_oklab>)->Name("BM_ColourLerpOklab");

}  // namespace
