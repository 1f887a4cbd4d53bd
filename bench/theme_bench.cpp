// The appearance engine's costly paths: a contrast ratio, a whole rebuild
// (a few hundred contrasts) and the role read every painter makes.
#include <benchmark/benchmark.h>

#include "lib/theme/colour.h"
#include "lib/theme/palette.h"
#include "lib/theme/roles.h"
#include "lib/theme/theme_file.h"

static void BM_Contrast(benchmark::State& state) {
  u64 a = 0x2563EB, b = 0xF8FAFC;
  for (auto _ : state) {
    benchmark::DoNotOptimize(theme_contrast(a, b));
    a = (a * 2654435761u + 1) & 0xFFFFFF;
  }
}
BENCHMARK(BM_Contrast);

static void BM_Rebuild(benchmark::State& state) {
  theme_palette_defaults();
  theme_role_map_init();
  g_theme_settings.mode = state.range(0);
  g_scheme_palette.high_contrast = state.range(1);
  for (auto _ : state) theme_rebuild();
}
BENCHMARK(BM_Rebuild)->Args({0, 0})->Args({1, 0})->Args({0, 1});

static void BM_RoleColour(benchmark::State& state) {
  u64 role = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(theme_role_colour(role));
    role = role == 40 ? 0 : role + 1;
  }
}
BENCHMARK(BM_RoleColour);
