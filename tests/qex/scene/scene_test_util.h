// Small helpers shared by the scene pass tests.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "lib/qex/scene/tree/scene.h"
#include "tests/support/scene_harness.h"

// A harness on the heap (its canvas memory and font bytes are large).
inline std::unique_ptr<SceneHarness> make_harness(u64 w, u64 h) {
  auto hs = std::make_unique<SceneHarness>();
  // A failed start is recorded as a test failure, but the harness is still returned.
  EXPECT_TRUE(harness_init(hs.get(), w, h));
  return hs;
}

inline std::unique_ptr<StyleSheet> make_sheet() {
  auto s = std::make_unique<StyleSheet>();
  s->rule_count = 0;
  s->overflows = 0;
  return s;
}

inline Selector kind_selector(i32 kind_code) {
  // An initialised selector sets no conditions, so after this the kind is the one thing that has
  // to match.
  Selector s = selector_init();
  s.kind = kind_code;
  return s;
}

inline const u8* bytes(const char* s) { return reinterpret_cast<const u8*>(s); }

inline u64 add_text(SceneTree* t, u64 parent, const char* text) {
  u64 n = scene_add(t, parent, SCENE_TEXT);
  // The length is passed without the terminating zero.
  scene_set_text(t, n, bytes(text), std::strlen(text));
  return n;
}

struct RectD {
  double x, y, w, h;
  // Compares the doubles exactly, so expected rectangles must be exact values.
  bool operator==(const RectD&) const = default;
};

inline RectD rect_of(SceneTree* t, u64 n) { return {scene_x(t, n), scene_y(t, n), scene_width(t, n), scene_height(t, n)}; }

// Lets googletest print both rectangles when a comparison fails.
inline std::ostream& operator<<(std::ostream& o, const RectD& r) {
  return o << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}
