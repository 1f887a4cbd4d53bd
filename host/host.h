// The host layer: answers the program's kernel calls on Linux.
//
// Linux-numbered calls go to Linux, with every path resolved inside the root
// folder; the kernel's own calls are emulated from a small configuration in
// the root (host/host.conf) and from state that tests can set.
#pragma once
#include <cstdint>

struct HostConfig {
  int64_t uid;             // logged-in user (call 1870)
  int64_t display_width;   // call 1805 selectors 0, 1, 6
  int64_t display_height;
  int64_t display_scale;
  bool clock_virtual;      // time moves only when the program sleeps or a test advances it
  int64_t clock_epoch;     // calendar seconds since 1970 at host start; 0 = the real time
  int64_t zone_minutes;    // magnitude of the UTC offset
  int64_t zone_flags;      // bit 8 west of UTC, low byte the daylight-saving rule
  int64_t high_contrast;   // call 1914 selector 7: 1 when the system asks for high contrast
  int64_t screen_reader;   // call 1914 selector 12: 1 when a screen reader listens
  uint64_t wm_style_refuse;  // call 2115: bit i set refuses style parameter i (i < 64)
};

// Sets the root folder (an absolute Linux path) and reads its host.conf.
// False when the folder cannot be opened.
bool host_set_root(const char* root);
// The root from IVRA_ROOT; false when unset or unusable.
bool host_init_from_env();
const char* host_root();
int host_root_fd();
HostConfig* host_config();
void host_config_defaults(HostConfig* c);
// Re-reads <root>/host/host.conf over the defaults.
void host_config_load();

// The clock.
uint64_t host_clock_ms();       // monotonic milliseconds since the host started
int64_t host_clock_epoch_now(); // calendar seconds (UTC)
void host_clock_advance_ms(uint64_t ms);

// Opens a path inside the root (RESOLVE_IN_ROOT); a negated errno on failure.
int host_open_in_root(const char* path, int flags, int mode);
// Opens the folder of a path inside the root and gives its last component;
// a negated errno on failure.
int host_open_parent(const char* path, char* last, unsigned cap);

int64_t host_linux_call(uint64_t nr, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e, uint64_t f);
int64_t host_kernel_call(uint64_t nr, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e, uint64_t f);

// The window server's style parameters (call 2115), as the program sent them.
constexpr unsigned HOST_WM_STYLE_LOG_MAX = 256;
constexpr unsigned HOST_WM_STYLE_INDEX_MAX = 21;  // indices 0..21; larger ones are refused
struct HostWmStyleSet {
  uint64_t index;
  uint64_t value;
  bool accepted;
};
// Calls in the order they came (at most HOST_WM_STYLE_LOG_MAX are kept).
unsigned host_wm_style_log(const HostWmStyleSet** calls);
// The last accepted value of a parameter; false when none was accepted.
bool host_wm_style_value(uint64_t index, uint64_t* value);
void host_wm_style_clear();
