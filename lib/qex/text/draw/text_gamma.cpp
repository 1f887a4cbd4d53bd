#include "lib/qex/text/draw/text_gamma.h"

#include "lib/base/mem.h"

namespace {

constexpr double LN2 = 0.69314718055994530942;
constexpr double HALF_LN2 = 0.34657359;
// Beyond these e^x is 0 or overflows; they also bound the reduction loop.
constexpr double EXP_LOW = -746;
constexpr double EXP_HIGH = 710;

double g_gamma = GAMMA_DEFAULT;
double g_contrast = GAMMA_CONTRAST_DEFAULT;
GammaTable* g_table = nullptr;
bool g_table_built = false;

// ln x for x > 0: x is brought into [0.5, 1] by halving or doubling, then
// 2 * atanh((x - 1) / (x + 1)) is summed to the b^31 term.
double series_ln(double x) {
  i64 n = 0;
  while (x > 1) {
    x *= 0.5;
    n++;
  }
  while (x < 0.5) {
    x *= 2;
    n--;
  }
  double b = (x - 1) / (x + 1);
  double b2 = b * b, term = b, sum = 0;
  for (int k = 1; k <= 31; k += 2) {
    sum += term / k;
    term *= b2;
  }
  return 2 * sum + (double)n * LN2;
}

// e^x: x is brought within half of ln 2 by steps of ln 2, the Taylor series
// is summed to x^13 / 13!, and the sum doubled or halved per step.
double series_exp(double x) {
  if (x != x) return x;
  if (x < EXP_LOW) return 0;
  if (x > EXP_HIGH) x = EXP_HIGH;
  i64 n = 0;
  while (x > HALF_LN2) {
    x -= LN2;
    n++;
  }
  while (x < -HALF_LN2) {
    x += LN2;
    n--;
  }
  double term = 1, sum = 1;
  for (int k = 1; k <= 13; k++) {
    term *= x / k;
    sum += term;
  }
  for (; n > 0; n--) sum *= 2;
  for (; n < 0; n++) sum *= 0.5;
  return sum;
}

}  // namespace

double text_gamma_pow(double x, double y) {
  if (!(x > 0)) return 0;
  return series_exp(y * series_ln(x));
}

void text_gamma_set(double gamma, double contrast) {
  g_gamma = gamma;
  g_contrast = contrast;
  g_table_built = false;
}

u64 text_gamma_level(u32 colour) {
  if (!(g_gamma > 0)) return 0;
  u64 r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
  u64 q = (299 * r + 587 * g + 114 * b + 8500) / 17000;
  if (q > 15) q = 15;
  return q + 1;
}

double text_gamma_curve(double luminance, double coverage) {
  double bg = 1 - luminance;
  double d = luminance - bg;
  if (d > -0.0001 && d < 0.0001) return coverage;
  double pb = text_gamma_pow(bg, g_gamma);
  double pf = text_gamma_pow(luminance, g_gamma);
  double a = coverage + (1 - coverage) * g_contrast * coverage * pb;
  double out = text_gamma_pow(a * pf + (1 - a) * pb, 1 / g_gamma);
  double v = (out - bg) / d;
  if (!(v > 0)) return 0;
  return v > 1 ? 1 : v;
}

void text_gamma_table_build() {
  if (!g_table) g_table = (GammaTable*)mem_alloc_pages(sizeof(GammaTable));
  if (!g_table) return;
  for (u64 i = 0; i < GAMMA_ROWS; i++)
    for (u64 j = 0; j < GAMMA_COLUMNS; j++) g_table->rows[i][j] = text_gamma_curve(i / 15.0, j / 256.0);
  g_table_built = true;
}

const GammaTable* text_gamma_table() { return g_table_built ? g_table : nullptr; }

double text_gamma_lookup(u64 level, double coverage) {
  if (level == 0 || level > GAMMA_ROWS || !g_table) return coverage;
  double x = coverage * 256;
  if (!(x > 0)) x = 0;
  if (x > 255.9999) x = 255.9999;
  u64 i = (u64)x;
  const double* row = g_table->rows[level - 1];
  return row[i] + (row[i + 1] - row[i]) * (x - (double)i);
}

void text_gamma_apply(Raster* raster, u64 level) {
  if (level == 0 || level > GAMMA_ROWS) return;
  if (!g_table_built) text_gamma_table_build();
  if (!g_table_built) return;
  u64 left = raster_left(raster), right = raster_right(raster);
  u64 top = raster_top(raster), bottom = raster_bottom(raster);
  for (u64 y = top; y < bottom; y++) {
    // A row that repeats an earlier one reads that row, already corrected.
    if (raster_row_aliased(raster, y)) continue;
    double* row = raster_row(raster, y);
    for (u64 x = left; x < right; x++) {
      double v = row[x];
      if (v > 0 && v < 0.999999) row[x] = text_gamma_lookup(level, v);
    }
  }
}
