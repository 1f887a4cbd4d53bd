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
  bool clock_held;         // time moves only when the driving tool moves it on ("clock=held")
  int64_t clock_epoch;     // calendar seconds since 1970 at host start; 0 = the real time
  int64_t zone_minutes;    // magnitude of the UTC offset
  int64_t zone_flags;      // bit 8 west of UTC, low byte the daylight-saving rule
  int64_t high_contrast;   // call 1914 selector 7: 1 when the system asks for high contrast
  int64_t screen_reader;   // call 1914 selector 12: 1 when a screen reader listens
  uint64_t wm_style_refuse;  // call 2115: bit i set refuses style parameter i (i < 64)
  // Network (call 1300) and the emulated gateway. Addresses are written
  // dotted in host.conf and held with the first octet in the high byte.
  uint32_t net_address;    // selector 1 ("net_address")
  uint32_t net_mask;       // selector 2 ("net_mask")
  uint32_t net_gateway;    // selector 3, 0 for none ("net_gateway")
  int64_t net_link;        // selector 8: 0 disconnected, 1 no address, 2 no route, else connected
  int64_t net_speed;       // selector 14, Mbit/s
  int64_t net_sent;        // selector 15, bytes
  int64_t net_received;    // selector 16, bytes
  int64_t ping_mode;       // HostPingMode ("ping=reply|none|late|stranger|wrongid")
  int64_t ping_delay_ms;   // an echo reply is ready this long after the request
  int64_t ping_late_ms;    // the delay of a late reply
  uint32_t ping_stranger;  // where a stranger's reply comes from
  int64_t netview_fallback;  // the initial fallback of calls 1310/1313
  bool netview_refuse;     // calls 1311 and 1313 answer EPERM ("netview_refuse=1")
  bool clip_short_off;     // call 1960 operations 10 and 11 fail ("clip_short=off")
  bool clip_long_off;      // calls 1803 and 1804 fail ("clip_long=off")
  bool drag_active;        // operation 18 answers 1 until operation 17 ("drag=1")
  // Traffic: the byte totals grow by these rates over the host clock, so
  // samples taken a second apart differ ("net_rate_up", "net_rate_down").
  int64_t net_rate_up;     // bytes per second
  int64_t net_rate_down;
  uint32_t net_hw_high;    // call 1300 selector 4: hardware address bytes 0..3
  uint32_t net_hw_low;     // selector 5: bytes 4..5 in the low 16 bits
  int64_t keymap;          // call 1703: keyboard-layout index
  // The assistant bridge (call 1843): "bridge=0" leaves the kernel without one.
  bool bridge;
  int64_t bridge_state;    // activity, 0 idle
  int64_t bridge_count1;
  int64_t bridge_count2;
  // The display driver (calls 1810, 1811). The current mode is display_width
  // by display_height; the other values are the driver's settings in per cent.
  bool display_card;       // "display_card=0": no graphics card
  int64_t display_vram;    // bytes
  int64_t display_rotation;
  int64_t display_scale_index;
  int64_t display_brightness;
  int64_t display_brightness2;
  int64_t display_gamma;
  int64_t display_saturation;
  int64_t display_test_ms;   // length of the keep-or-revert countdown
  int64_t display_custom;    // saved custom mode: width << 32 | height << 16 | depth, 0 none
  int64_t display_custom_tries;
  bool display_custom_applied;
  // The window server.
  int64_t wm_mode;         // HostWmMode ("wm=auto|headless|x11")
  bool wm_surface_off;     // attribute 30 answers 0: no shared surfaces ("wm_surface=0")
  bool wm_present_fail;    // call 2141 fails ("wm_present_fail=1")
  bool wm_blit_fail;       // call 1800 fails ("wm_blit_fail=1")
  bool wm_wait_off;       // call 2117 is refused: the program polls ("wm_wait=0")
  bool wm_log;             // presents and blits are logged on standard error ("wm_log=1")
  bool wm_image;           // each window's image kept as a PNG under run/wm ("wm_image=1")
  bool a11y_refuse;        // call 1910 refuses the upload ("a11y_refuse=1")
  bool a11y_commit_fail;   // call 1910 fails the commit; the last tree stays ("a11y_commit_fail=1")
  // Endpoints bound from now on get no pidfds with datagrams, as on a kernel
  // without SCM_PIDFD ("ports_pidfd=0").
  bool ports_pidfd_off;
  // Call 1005: a time limit longer than this many milliseconds is cut to it,
  // so a test stops a sibling that never ends without waiting the program's
  // own limit ("spawn_wait_max_ms=N"; 0, the default, cuts nothing).
  int64_t spawn_wait_max_ms;
};

enum HostWmMode : int64_t {
  HOST_WM_AUTO = 0,      // X11 when DISPLAY is set and reachable, else headless
  HOST_WM_HEADLESS = 1,
  HOST_WM_X11 = 2,
};

// How the emulated gateway answers an ICMP echo request.
enum HostPingMode : int64_t {
  HOST_PING_REPLY = 0,     // an echo reply after ping_delay_ms
  HOST_PING_NONE = 1,      // nothing
  HOST_PING_LATE = 2,      // an echo reply after ping_late_ms
  HOST_PING_STRANGER = 3,  // an echo reply, but from ping_stranger
  HOST_PING_WRONG_ID = 4,  // an echo reply with another identifier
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
// Re-reads <root>/host/host.conf over the defaults, then the kernel state
// (<root>/host/kernel.state) over that.
void host_config_load();
// A dotted IPv4 address (four decimal parts of 0..255 and nothing else),
// first octet in the high byte; false when the text is not one.
bool host_parse_ipv4(const char* text, uint32_t* out);
// Sets one configuration key from its text, as a host.conf line would.
void host_config_apply(HostConfig* c, const char* key, const char* value);

// Kernel state that calls change is kept in <root>/host/kernel.state (lines
// of key=value, the keys of host.conf), so that every process of the root
// and the next start see it. host_state_set applies the value here and
// replaces the key's line in the file; false when the file cannot be
// written. host_state_refresh reads the file again when another process
// changed it.
constexpr const char* HOST_STATE_FILE = "/host/kernel.state";
// host.conf and kernel.state are read up to this many bytes, whole lines only.
constexpr unsigned HOST_CONFIG_MAX = 8192;
bool host_state_set(const char* key, const char* value);
bool host_state_set_number(const char* key, int64_t value);
void host_state_refresh();

// The clock.
uint64_t host_clock_ms();       // monotonic milliseconds since the host started
int64_t host_clock_epoch_now(); // calendar seconds (UTC)
void host_clock_advance_ms(uint64_t ms);
// A service's own clock runs in real time, whatever host.conf says.
void host_clock_use_real();

// Enters a running process of this machine in the root's process table
// under a name (the program started by host_spawn, the settings program,
// the settings service); false when it does not run or the entry cannot be
// written. The entry lapses when the process ends.
bool host_process_register(int64_t pid, const char* name);
// How often this process read the process table from the root rather than
// answer from the table it read last.
uint64_t host_process_table_reads();

// Opens a path inside the root (RESOLVE_IN_ROOT); a negated errno on failure.
int host_open_in_root(const char* path, int flags, int mode);
// Opens the folder of a path inside the root and gives its last component;
// a negated errno on failure.
int host_open_parent(const char* path, char* last, unsigned cap);

// Message ports (call 1960) travel as Unix datagrams between the processes
// that share a root: endpoints are sockets in <root>/run/ports. Tests may
// answer calls 1960, 1803 and 1804 themselves: the hook gets the call number
// and its first five arguments and returns the raw result; it may pass a call
// on with host_port_pass. A null hook restores the transport.
using HostPortHook = int64_t (*)(void* user, uint64_t nr, uint64_t a, uint64_t b, uint64_t c, uint64_t d,
                                 uint64_t e);
void host_port_hook_set(HostPortHook hook, void* user);
int64_t host_port_pass(uint64_t nr, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e);

int64_t host_linux_call(uint64_t nr, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e, uint64_t f);
int64_t host_kernel_call(uint64_t nr, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e, uint64_t f);
// System calls the program made through its trap since the process started.
uint64_t host_trap_count();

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
