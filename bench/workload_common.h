// Shared helpers of the workload benchmarks (the same work timed on other
// libraries elsewhere): input files, the deterministic generator and the
// rounded-rectangle scene.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef WORKLOAD_DATA_DIR
#error "WORKLOAD_DATA_DIR must be defined by the build"
#endif

namespace workload {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kFrameW = 1000;
constexpr int kFrameH = 700;

// Reads data/<name> whole; aborts if it is missing (a benchmark on no input
// would report a meaningless figure).
inline std::string read_data(const char* name) {
  std::string path = std::string(WORKLOAD_DATA_DIR) + "/" + name;
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    std::exit(2);
  }
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// xorshift32 with shifts 13, 17, 5; uniform(lo, hi) is inclusive and uses
// a plain modulo (the bias is irrelevant, determinism is what matters).
struct XorShift32 {
  uint32_t s;
  explicit XorShift32(uint32_t seed) : s(seed) {}
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  int uniform(int lo, int hi) { return lo + int(next() % uint32_t(hi - lo + 1)); }
};

struct RRect {
  double x, y, w, h, r;  // device pixels
  double red, green, blue, alpha;
  double area() const { return w * h - (4.0 - M_PI) * r * r; }
};

// The 200-shape scene (a 1000x700 frame; its values are fixed by the seed).
inline std::vector<RRect> rrect_scene() {
  XorShift32 rng(0x12345678u);
  std::vector<RRect> v;
  for (int i = 0; i < 200; ++i) {
    RRect q;
    int w = rng.uniform(20, 400);
    int h = rng.uniform(20, 400);
    int r = rng.uniform(4, 24);
    r = std::min(r, std::min(w, h) / 2);
    q.w = w;
    q.h = h;
    q.r = r;
    q.x = rng.uniform(0, (kFrameW - w) * 4) / 4.0;
    q.y = rng.uniform(0, (kFrameH - h) * 4) / 4.0;
    q.red = rng.uniform(0, 255) / 255.0;
    q.green = rng.uniform(0, 255) / 255.0;
    q.blue = rng.uniform(0, 255) / 255.0;
    q.alpha = (i % 2 == 0) ? 1.0 : 0.5;
    v.push_back(q);
  }
  return v;
}

}  // namespace workload
