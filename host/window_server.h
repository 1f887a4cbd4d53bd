// The window server of the host layer: the windows of this process with
// their server-side images, event queues, attributes and shared surfaces.
//
// Events reach a window from three places: a test in the same process (the
// inject functions below), the driving tool in another process (through the
// control socket under <root>/run/wm, served whenever the program asks for
// its next event), and an X11 window when the server shows windows on a
// display.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr unsigned HOST_WM_WINDOWS = 16;
constexpr unsigned HOST_WM_QUEUE = 1024;  // events queued per window
constexpr unsigned HOST_WM_TITLE = 128;
constexpr unsigned HOST_WM_SIDE_MAX = 16384;
constexpr unsigned HOST_WM_DISPLAY_SIDE_MAX = 8192;  // the widest display a window is clamped to
constexpr unsigned HOST_WM_A11Y_NODES = 1024;
constexpr unsigned HOST_WM_WAIT_FDS = 16;        // descriptors a wait (call 2117) watches
constexpr uint64_t HOST_WM_WAIT_MAX_MS = 60000;  // the longest timed wait one call makes (virtual clock: any wait)
constexpr unsigned HOST_FILE_WATCHES = 8;        // files of call 2118

struct HostWmWindow {
  uint64_t handle;
  int64_t x, y;
  uint64_t w, h;
  char title[HOST_WM_TITLE];
  bool has_surface;
  uint64_t surface_bytes;  // from fstat of the descriptor handed over
  uint64_t presents;       // calls 2141 that copied pixels
  uint64_t blits;          // calls 1800 that copied pixels
  uint64_t queued;         // events waiting
  uint64_t empty_polls;    // calls 2103 that found the queue empty: one per pass of the program's loop
};

// What the server counts across windows.
struct HostWmStats {
  uint64_t presents, presents_failed;
  uint64_t blits, blits_failed;
  uint64_t pointer_shape;  // the last shape of call 1806
  uint64_t pointer_shape_calls;
  uint64_t a11y_commits;
  uint64_t polls;          // calls 2103
  uint64_t bytes_copied;   // pixel bytes the server copied into its own images
  uint64_t images_made;    // images of its own the server made for windows
};

// Windows.
unsigned host_wm_windows(uint64_t* handles, unsigned cap);  // open windows, oldest first
uint64_t host_wm_last_handle();                              // newest open window, 0 when none
bool host_wm_window(uint64_t handle, HostWmWindow* out);
// A pixel of the server's image of the window (0x00RRGGBB, the mark dropped).
bool host_wm_pixel(uint64_t handle, uint64_t x, uint64_t y, uint32_t* out);
// Sets what attribute `selector` of call 2104 answers; clear gives the default.
void host_wm_attr_set(uint64_t handle, uint64_t selector, int64_t value);
void host_wm_attr_clear(uint64_t handle, uint64_t selector);
// The value a window property holds and how often the program set it.
bool host_wm_property(uint64_t handle, uint64_t which, uint64_t* value, uint64_t* writes);
HostWmStats host_wm_stats();
// The accessibility tree of the last committed upload: 96-byte nodes.
unsigned host_wm_a11y(const uint8_t** nodes);
// One node of it, decoded; false beyond the tree.
struct HostA11yNode {
  unsigned role, states, window, widget;
  unsigned x, y, w, h;
  uint64_t value;
  char name[41];
  char description[33];
  // The entry of the upload's name table that the node points to, for a
  // name longer than the field (valid until the next upload); null else.
  const char* long_name;
  const char* whole_name() const { return long_name ? long_name : name; }
};
bool host_wm_a11y_node(unsigned index, HostA11yNode* out);
// A screen reader registers with the accessibility service: from then on the
// system flag that says a reader listens (call 1914 selector 12) answers 1 in
// this process, whatever host.conf says. The driving tool registers one when
// it first asks for the tree.
void host_wm_reader_register();
bool host_wm_reader_listens();
// The open window that a window node of the tree (role 1, 14 or 15) stands
// for, found by its title and size; 0 when none fits.
uint64_t host_wm_a11y_window_of(const HostA11yNode& window_node);
// Writes the window's image as an RGB PNG (mode 0600, named only once
// whole); false on failure, which leaves no file.
bool host_wm_write_png(uint64_t handle, const char* linux_path);
// The X window showing a window, 0 when headless.
uint64_t host_wm_x11_window(uint64_t handle);
// A pixel as the display shows it (read back from the X server).
bool host_wm_x11_pixel(uint64_t handle, uint64_t x, uint64_t y, uint32_t* out);
// Closes the display connection (its windows included); the next window
// connects again.
void host_wm_x11_disconnect();
// Forgets every window and counter (tests).
void host_wm_reset();

// Watched files (call 2118, host/file_watch.cpp): the descriptor a wait
// watches (-1 while no file is watched); reading what came, true when a
// watched file changed; forgetting every watch (tests).
int host_file_watch_fd();
bool host_file_watch_drain();
int64_t host_file_watch_call(uint64_t selector, uint64_t argument);
void host_file_watch_reset();

// Injection. Handle 0 means the newest open window. False when the window is
// unknown or its queue is full.
bool host_wm_inject(uint64_t handle, uint64_t type, uint64_t payload);
// One key event per byte.
bool host_wm_inject_bytes(uint64_t handle, const void* bytes, size_t n);
bool host_wm_inject_pointer(uint64_t handle, uint64_t type, uint64_t x, uint64_t y, uint64_t flags);
// Wheel: vertical or horizontal, signed notches (positive away from the user).
bool host_wm_inject_wheel(uint64_t handle, bool horizontal, int64_t notches, uint64_t x, uint64_t y);
// The server's window takes the new size at once; the event tells the program.
// A side is clamped to the display (and to 8192), as the window library
// takes a resize.
bool host_wm_inject_resize(uint64_t handle, uint64_t w, uint64_t h);
bool host_wm_inject_close(uint64_t handle);
bool host_wm_inject_reader(uint64_t handle, uint64_t node);

// Key names to the bytes the window server sends: "Enter", "Esc", "Tab",
// "Backspace", "Delete", "Up", "Down", "Left", "Right", "Home", "End",
// "PageUp", "PageDown", "Space", "F1".."F12", single characters, and
// "Ctrl+", "Shift+", "Alt+" in front ("Ctrl+F", "Shift+Tab", "Ctrl+Up").
// The byte count, 0 for an unknown name.
size_t host_wm_key_bytes(const char* name, char* out, size_t cap);
// An escape sequence for a cursor or editing key with the xterm modifier
// number m (1 none, 2 Shift, 3 Alt, 5 Ctrl, ...); final is the letter or '~'
// with number n.
size_t host_wm_key_sequence(unsigned n, char final, unsigned m, char* out, size_t cap);

// The control socket's folder inside the root and the socket of a process.
constexpr const char* HOST_WM_RUN_DIR = "/run/wm";
