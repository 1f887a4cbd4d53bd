// The display driver (calls 1810 query and 1811 set). Modes come from a
// fixed list; a mode switch runs as a test for display_test_ms on the host
// clock and goes back to the mode before it unless it is kept first. Kept
// modes and the driver's settings go to the kernel state file.
#include <cerrno>
#include <cstdint>

#include "host/host.h"
#include "host/host_internal.h"

namespace {

struct Mode {
  int64_t width, height;
};
constexpr Mode MODES[] = {{640, 480},   {800, 600},   {1024, 768},  {1280, 720},  {1280, 1024},
                          {1366, 768},  {1600, 900},  {1920, 1080}, {2560, 1440}, {3840, 2160}};
constexpr int64_t MODE_COUNT = sizeof MODES / sizeof MODES[0];
constexpr int64_t DEPTH = 32;
constexpr int64_t CUSTOM_SLOTS = 4;
constexpr int64_t CUSTOM_TRIES_MAX = 3;
// Custom modes: width a multiple of 8 within these bounds, height within
// these, depth 16, 24 or 32.
constexpr int64_t CUSTOM_WIDTH_MIN = 320, CUSTOM_WIDTH_MAX = 4096;
constexpr int64_t CUSTOM_HEIGHT_MIN = 200, CUSTOM_HEIGHT_MAX = 2304;
constexpr int64_t NATIVE_WIDTH = 1920, NATIVE_HEIGHT = 1080;

enum CheckCode : int64_t {
  CHECK_OK = 0,
  CHECK_WIDTH = 1,
  CHECK_VRAM = 2,
  CHECK_SLOTS = 3,
  CHECK_DEPTH = 4,
  CHECK_RANGE = 5,
};

// The test of a switched mode: the mode to go back to and when.
struct Test {
  bool running = false;
  int64_t back_width = 0, back_height = 0;
  uint64_t deadline_ms = 0;
};
Test g_test;
int64_t g_check_code = -1;  // no check yet: the query fails
int64_t g_check_value = 0;
int64_t g_custom_slots_used = 0;

HostConfig* cfg() { return host_config(); }

int64_t current_index() {
  for (int64_t i = 0; i < MODE_COUNT; i++)
    if (MODES[i].width == cfg()->display_width && MODES[i].height == cfg()->display_height) return i;
  return MODE_COUNT;  // a custom mode
}

void show_mode(int64_t width, int64_t height) {
  cfg()->display_width = width;
  cfg()->display_height = height;
}

void keep_mode() {
  host_state_set_number("display_width", cfg()->display_width);
  host_state_set_number("display_height", cfg()->display_height);
}

// Ends a test whose time ran out: the mode before it comes back.
void test_poll() {
  if (g_test.running && host_clock_ms() >= g_test.deadline_ms) {
    g_test.running = false;
    show_mode(g_test.back_width, g_test.back_height);
  }
}

int64_t test_left_ms() {
  if (!g_test.running) return 0;
  return (int64_t)(g_test.deadline_ms - host_clock_ms());
}

int64_t custom_packed_width(int64_t v) { return (v >> 32) & 0xffff; }
int64_t custom_packed_height(int64_t v) { return (v >> 16) & 0xffff; }
int64_t custom_packed_depth(int64_t v) { return v & 0xffff; }

// Checks a custom mode; sets the check result and returns its code.
int64_t custom_check(int64_t packed) {
  int64_t w = custom_packed_width(packed), h = custom_packed_height(packed), d = custom_packed_depth(packed);
  int64_t bytes = w * h * (d / 8);
  if (w < CUSTOM_WIDTH_MIN || w > CUSTOM_WIDTH_MAX || w % 8 != 0) {
    g_check_code = CHECK_WIDTH;
    g_check_value = w;
  } else if (h < CUSTOM_HEIGHT_MIN || h > CUSTOM_HEIGHT_MAX) {
    g_check_code = CHECK_RANGE;
    g_check_value = h;
  } else if (d != 16 && d != 24 && d != 32) {
    g_check_code = CHECK_DEPTH;
    g_check_value = d;
  } else if (bytes > cfg()->display_vram) {
    g_check_code = CHECK_VRAM;
    g_check_value = bytes;
  } else if (g_custom_slots_used >= CUSTOM_SLOTS) {
    g_check_code = CHECK_SLOTS;
    g_check_value = g_custom_slots_used;
  } else {
    g_check_code = CHECK_OK;
    g_check_value = bytes;
  }
  return g_check_code;
}

int64_t custom_set(int64_t packed) {
  if (custom_check(packed) != CHECK_OK) return -EINVAL;
  HostConfig* c = cfg();
  int64_t tries = c->display_custom == packed ? c->display_custom_tries + 1 : 1;
  if (tries > CUSTOM_TRIES_MAX) tries = CUSTOM_TRIES_MAX;
  g_custom_slots_used++;
  host_state_set_number("display_custom", packed);
  host_state_set_number("display_custom_tries", tries);
  host_state_set_number("display_custom_applied", 1);
  show_mode(custom_packed_width(packed), custom_packed_height(packed));
  keep_mode();
  return 0;
}

int64_t mode_switch(uint64_t value) {
  int64_t w = (int64_t)(value >> 16) & 0xffff, h = (int64_t)value & 0xffff;
  bool known = false;
  for (const Mode& m : MODES) known = known || (m.width == w && m.height == h);
  if (!known) return -EINVAL;
  // A switch during a test keeps the mode the test would go back to.
  if (!g_test.running) {
    g_test.back_width = cfg()->display_width;
    g_test.back_height = cfg()->display_height;
  }
  g_test.running = true;
  g_test.deadline_ms = host_clock_ms() + (uint64_t)cfg()->display_test_ms;
  show_mode(w, h);
  return 0;
}

int64_t query(uint64_t sel) {
  HostConfig* c = cfg();
  if (!c->display_card) return sel == 0 ? 0 : -ENODEV;
  if (sel >= 1000 && sel < 1000 + (uint64_t)MODE_COUNT) {
    const Mode& m = MODES[sel - 1000];
    return m.width << 32 | m.height << 16;
  }
  switch (sel) {
    case 0: return 1;
    case 1: return MODE_COUNT;
    case 2: return c->display_vram;
    case 4: return CUSTOM_SLOTS;
    case 5: return 1;
    case 7: return NATIVE_WIDTH;
    case 8: return NATIVE_HEIGHT;
    case 9: return current_index();
    case 10: return c->display_width;
    case 11: return c->display_height;
    case 14: return c->display_rotation;
    case 15: return c->display_scale_index;
    case 16: return c->display_brightness;
    case 17: return c->display_brightness2;
    case 18: return c->display_gamma;
    case 19: return c->display_saturation;
    case 20: return g_test.running ? 1 : 0;
    case 21: return test_left_ms();
    case 31: return DEPTH;
    case 33: return g_check_code < 0 ? -ENODATA : g_check_code;
    case 34: return g_check_code < 0 ? -ENODATA : g_check_value;
    case 36: return g_check_code == CHECK_RANGE ? CUSTOM_HEIGHT_MIN : CUSTOM_WIDTH_MIN;
    case 38: return g_check_code == CHECK_RANGE ? CUSTOM_HEIGHT_MAX : CUSTOM_WIDTH_MAX;
    case 40: return c->display_custom != 0 ? 1 : 0;
    case 41: return custom_packed_width(c->display_custom);
    case 42: return custom_packed_height(c->display_custom);
    case 44: return c->display_custom_tries;
    case 46: return c->display_custom_applied ? 1 : 0;
    default: return -EINVAL;
  }
}

// A percentage the driver accepts for brightness, gamma and saturation.
bool percent_ok(uint64_t v) { return v <= 400; }

int64_t set(uint64_t sel, uint64_t value) {
  if (!cfg()->display_card) return -ENODEV;
  switch (sel) {
    case 0: return mode_switch(value);
    case 1:
      if (value % 90 != 0 || value >= 360) return -EINVAL;
      return host_state_set_number("display_rotation", (int64_t)value) ? 0 : -EIO;
    case 2:
      if (value > 5) return -EINVAL;
      return host_state_set_number("display_scale_index", (int64_t)value) ? 0 : -EIO;
    case 3:
    case 4:
    case 5:
    case 6: {
      static const char* const keys[] = {"display_brightness", "display_brightness2", "display_gamma",
                                         "display_saturation"};
      if (!percent_ok(value)) return -EINVAL;
      return host_state_set_number(keys[sel - 3], (int64_t)value) ? 0 : -EIO;
    }
    case 7:
      if (!g_test.running) return -EINVAL;
      g_test.running = false;
      keep_mode();
      return 0;
    case 8:
      if (!g_test.running) return -EINVAL;
      g_test.running = false;
      show_mode(g_test.back_width, g_test.back_height);
      return 0;
    case 11: return custom_set((int64_t)value);
    case 12: custom_check((int64_t)value); return 0;
    default: return -EINVAL;
  }
}

}  // namespace

int64_t host_display_call(uint64_t nr, uint64_t a, uint64_t b) {
  host_state_refresh();
  test_poll();
  if (nr == 1810) return query(a);
  if (nr == 1811) return set(a, b);
  return -ENOSYS;
}

