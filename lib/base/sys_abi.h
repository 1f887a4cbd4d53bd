// The kernel interface by name: every call number, selector, flag, record
// and error number that the program and the host layer share. Nothing here
// depends on anything but the fixed-width types.
#pragma once
#include "lib/base/types.h"

// Linux-numbered calls the program uses.
enum SysNr : u64 {
  SYS_READ = 0,
  SYS_WRITE = 1,
  SYS_OPEN = 2,
  SYS_CLOSE = 3,
  SYS_STAT = 4,
  SYS_FSTAT = 5,
  SYS_LSTAT = 6,
  SYS_POLL = 7,
  SYS_LSEEK = 8,
  SYS_MMAP = 9,
  SYS_MPROTECT = 10,
  SYS_MUNMAP = 11,
  SYS_ACCESS = 21,
  SYS_PIPE = 22,
  SYS_SCHED_YIELD = 24,
  SYS_DUP = 32,
  SYS_DUP2 = 33,
  SYS_NANOSLEEP = 35,
  SYS_GETPID = 39,
  SYS_SOCKET = 41,
  SYS_SENDTO = 44,
  SYS_RECVFROM = 45,
  SYS_EXIT = 60,
  SYS_WAIT4 = 61,
  SYS_FCNTL = 72,
  SYS_FSYNC = 74,
  SYS_FTRUNCATE = 77,
  SYS_RENAME = 82,
  SYS_MKDIR = 83,
  SYS_RMDIR = 84,
  SYS_UNLINK = 87,
  SYS_READLINK = 89,
  SYS_CHMOD = 90,
  SYS_FCHMOD = 91,
  SYS_CHOWN = 92,
  SYS_FCHOWN = 93,
  SYS_LCHOWN = 94,
  SYS_GETUID = 102,
  SYS_GETGID = 104,
  SYS_GETEUID = 107,
  SYS_SYNC = 162,
  SYS_GETDENTS64 = 217,
  SYS_CLOCK_GETTIME = 228,
  SYS_PIPE2 = 293,
  SYS_GETRANDOM = 318,
  SYS_MEMFD_CREATE = 319,
  // Calls relative to a folder's descriptor: a walk that holds each folder
  // open cannot be sent elsewhere by a link or a renamed folder on the way.
  SYS_OPENAT = 257,
  SYS_MKDIRAT = 258,
  SYS_FCHOWNAT = 260,
  SYS_NEWFSTATAT = 262,
  SYS_UNLINKAT = 263,
  SYS_RENAMEAT = 264,
};

// Folder arguments and flags of the calls relative to a descriptor.
constexpr i64 AT_FDCWD_ = -100;  // the path alone decides, as with the plain calls
constexpr u64 AT_SYMLINK_NOFOLLOW_ = 0x100;
constexpr u64 AT_REMOVEDIR_ = 0x200;
constexpr u64 AT_EMPTY_PATH_ = 0x1000;

// The kernel's own calls.
enum KernelNr : u64 {
  KSYS_SPAWN = 1001,       // (path, argv, argc) -> process id
  KSYS_CLOCK = 1002,       // (selector) -> clock and calendar fields
  KSYS_PROC_TABLE = 1003,  // (slot, field)
  KSYS_PROC_WAIT = 1005,   // (pid, status word, limit in ms) -> pid, or -ERR_TIMEDOUT once stopped
  KSYS_NET_INFO = 1300,
  KSYS_NET_FIXED = 1301,
  KSYS_NETVIEW_GET = 1310,
  KSYS_NETVIEW_SET = 1311,
  KSYS_NETVIEW_FALLBACK = 1313,
  KSYS_NET_TABLE = 1320,
  KSYS_KEYMAP = 1703,
  KSYS_BLIT = 1800,
  KSYS_GLYPH = 1801,
  KSYS_KERN = 1802,
  KSYS_CLIP_PUT_OLD = 1803,
  KSYS_CLIP_GET_OLD = 1804,
  KSYS_DISPLAY = 1805,     // (selector) 0 width, 1 height, 6 scale
  KSYS_POINTER = 1806,
  KSYS_ADAPTER_QUERY = 1810,
  KSYS_ADAPTER_SET = 1811,
  KSYS_BRIDGE = 1843,
  KSYS_LOGIN_UID = 1870,   // (8) -> uid of the logged-in user
  KSYS_A11Y = 1910,
  KSYS_SYS_FLAG = 1914,
  KSYS_PORT = 1960,
  KSYS_ZONE_SET = 1971,
  KSYS_WIN_CREATE = 2100,
  KSYS_WIN_EVENT = 2103,
  KSYS_WIN_ATTR = 2104,
  KSYS_WIN_MOVE = 2106,
  KSYS_WIN_DESTROY = 2107,
  KSYS_WIN_PROP = 2109,
  KSYS_WIN_STYLE = 2115,
  KSYS_WIN_TITLE = 2116,
  KSYS_SURFACE_ATTACH = 2140,
  KSYS_SURFACE_PRESENT = 2141,
  KSYS_WIN_WAIT = 2117,    // (milliseconds) -> 1 when input may wait, 0 when the time passed
  KSYS_FILE_WATCH = 2118,  // (selector, argument): files whose change ends the wait of call 2117
};

// Selectors of the file-watch call. A watched file's change (written,
// replaced, removed, created) ends a wait for input at once, as input does.
enum FileWatchSel : u64 {
  FILE_WATCH_ADD = 0,      // (path) -> watch number; a path ending in "/": any entry of that folder
  FILE_WATCH_CHANGES = 1,  // (watch number) -> changes seen so far
};
// The milliseconds of call 2117 that wait until input comes, however long.
constexpr u64 WIN_WAIT_FOREVER = ~0ull;

// Selectors of the clock call.
enum ClockSel : u64 {
  CLOCK_TICKS = 0,  // 10 ms ticks
  CLOCK_YEAR = 12,
  CLOCK_MONTH = 13,
  CLOCK_DAY = 14,
  CLOCK_HOUR = 15,
  CLOCK_MINUTE = 16,
  CLOCK_SECOND = 17,
  CLOCK_ZONE_MINUTES = 19,  // magnitude of the UTC offset
  CLOCK_ZONE_FLAGS = 20,    // bit 8 west of UTC, low byte the daylight-saving rule
};
constexpr u64 CLOCK_ZONE_WEST = 0x100;  // the bit of CLOCK_ZONE_FLAGS

// Selector of the login call: the logged-in user's id.
constexpr u64 LOGIN_SEL_UID = 8;

// Selectors of the network information call.
enum NetInfoSel : u64 {
  NET_SEL_UP = 0,       // 1 when the link is up
  NET_SEL_ADDRESS = 1,
  NET_SEL_MASK = 2,
  NET_SEL_GATEWAY = 3,  // the gateway's IPv4 address
  NET_SEL_HW_HIGH = 4,  // the hardware address, high and low half
  NET_SEL_HW_LOW = 5,
  NET_SEL_LINK = 8,
  NET_SEL_SPEED = 14,
  NET_SEL_SENT = 15,
  NET_SEL_RECEIVED = 16,
};

// Selectors of the network view query: (pid, NETVIEW_SEL_MODE) or
// (0, NETVIEW_SEL_FALLBACK).
enum NetViewSel : u64 {
  NETVIEW_SEL_MODE = 0,
  NETVIEW_SEL_FALLBACK = 13,
};

// Operations of the port call (message ports, the short clipboard,
// drag-and-drop), its first argument.
enum BusPortOp : u64 {
  BUS_OP_BIND = 1,      // (name, length, flag, 0)
  BUS_OP_OPEN = 2,      // (name, length, 0, 0) -> handle
  BUS_OP_SEND = 3,      // (handle, frame, 64, 0); -1 busy
  BUS_OP_RECEIVE = 4,   // (frame, 64, sender record, wait in ms) -> >0 got one, 0 none
  BUS_OP_CLIP_PUT = 10,
  BUS_OP_CLIP_GET = 11,
  BUS_OP_DRAG_END = 17,
  BUS_OP_DRAG_ACTIVE = 18,
};

// Open flags (Linux values).
enum OpenFlag : u64 {
  O_RDONLY_ = 0,
  O_WRONLY_ = 1,
  O_RDWR_ = 2,
  O_CREAT_ = 0100,
  O_EXCL_ = 0200,
  O_TRUNC_ = 01000,
  O_APPEND_ = 02000,
  O_NONBLOCK_ = 04000,  // a FIFO opens at once instead of waiting for a writer
  O_DIRECTORY_ = 0200000,
  O_NOFOLLOW_ = 0400000,
  O_CLOEXEC_ = 02000000,
};

// The fcntl call's duplicate that is closed in a started program (Linux value).
constexpr u64 F_DUPFD_CLOEXEC_ = 1030;

// Clock of the clock_gettime call (Linux value).
constexpr u64 CLOCK_MONOTONIC_ = 1;

// Memory mapping (Linux values).
constexpr u64 PROT_RW = 3;              // PROT_READ | PROT_WRITE
constexpr u64 MAP_ANON_PRIVATE = 0x22;  // MAP_PRIVATE | MAP_ANONYMOUS
constexpr u64 MAP_SHARED_ = 1;
constexpr u64 PROT_READ_ = 1;
constexpr u64 MAP_PRIVATE_ = 2;
constexpr u64 MAP_POPULATE_ = 0x8000;  // the pages are set up by the call itself

// Sockets (Linux values): the ICMP echo socket of the ping.
constexpr u64 AF_INET_ = 2;
constexpr u64 SOCK_DGRAM_ = 2;
constexpr u64 IPPROTO_ICMP_ = 1;
constexpr u64 MSG_DONTWAIT_ = 0x40;

// One descriptor of the poll call: what is asked (events) and what holds now
// (revents).
struct SysPollFd {
  i32 fd;
  i16 events;
  i16 revents;
};
constexpr i16 POLL_OUT_ = 4;   // a write would not wait
constexpr i16 POLL_ERR_ = 8;   // a pipe without a reader, among others
constexpr i16 POLL_HUP_ = 16;

// The stat record as the Linux x86-64 stat call fills it.
struct SysStat {
  u64 dev;
  u64 ino;
  u64 nlink;
  u32 mode;
  u32 uid;
  u32 gid;
  u32 pad0;
  u64 rdev;
  i64 size;
  i64 blksize;
  i64 blocks;
  u64 atime, atime_ns, mtime, mtime_ns, ctime, ctime_ns;
  i64 reserved[3];
};
static_assert(sizeof(SysStat) == 144);

constexpr u32 S_IFMT_ = 0170000;
constexpr u32 S_IFDIR_ = 0040000;
constexpr u32 S_IFREG_ = 0100000;
constexpr u32 S_IFLNK_ = 0120000;
constexpr u32 S_IFIFO_ = 0010000;

// Error numbers (Linux values); a failed call answers the negated number.
enum SysErr : i64 {
  ERR_PERM = 1,
  ERR_NOENT = 2,
  ERR_INTR = 4,
  ERR_IO = 5,
  ERR_BADF = 9,
  ERR_AGAIN = 11,
  ERR_NOMEM = 12,
  ERR_ACCES = 13,
  ERR_EXIST = 17,
  ERR_NOTDIR = 20,
  ERR_ISDIR = 21,
  ERR_INVAL = 22,
  ERR_NOSPC = 28,
  ERR_RANGE = 34,
  ERR_NAMETOOLONG = 36,
  ERR_NOSYS = 38,
  ERR_LOOP = 40,
  ERR_TIMEDOUT = 110,
};

// ---------------------------------------------------------------------------
// The window server, the display and the accessibility service.

// Flag word of the shared-memory object behind a window's pixel surface
// (call 319); the host maps it to what Linux accepts.
constexpr u64 SHM_CREATE_FLAGS = 0x40000000;

// Selectors of the system-flag call 1914.
enum SysFlagSel : u64 {
  SYS_FLAG_HIGH_CONTRAST = 7,  // 1: the system asks for high contrast
  SYS_FLAG_SCREEN_READER = 12, // 1: a screen reader listens
};

// Selectors of the display call 1805.
enum DisplaySel : u64 {
  DISPLAY_WIDTH = 0,
  DISPLAY_HEIGHT = 1,
  DISPLAY_SCALE = 6,
};

// Selectors of the window-attribute call 2104.
enum WinAttr : u64 {
  WIN_ATTR_X = 2,
  WIN_ATTR_Y = 3,
  WIN_ATTR_VALUE = 4,         // passed on as the window's accessibility value
  WIN_ATTR_ACTIVE = 8,        // 1 when the window is the active window
  WIN_ATTR_STEADY_CARET = 10, // 1 when the caret is to stay visible
  WIN_ATTR_CLIENT_DX = 16,    // client area offset from the window position
  WIN_ATTR_CLIENT_DY = 17,
  WIN_ATTR_OPACITY = 18,      // opacity in force, 1..100
  WIN_ATTR_SURFACE_OK = 30,   // 1 when a shared surface is accepted
};
constexpr u64 WIN_ATTR_MAX = 31;  // selectors 0..31 exist

// Window property keys of call 2109.
enum WinProp : u64 {
  WIN_PROP_KIND = 0,
  WIN_PROP_DECOR = 2,
  WIN_PROP_RANGE = 6,  // high half << 32 | low half
};
constexpr u64 WIN_PROP_MAX = 15;

// Types of the 16-byte window event (call 2103).
enum WinEventType : u64 {
  WIN_EV_KEY = 1,
  WIN_EV_PRESS = 2,
  WIN_EV_RELEASE = 3,
  WIN_EV_MOVE = 4,
  WIN_EV_CLOSE = 5,
  WIN_EV_RESIZE = 7,
  WIN_EV_READER = 8,
  WIN_EV_WHEEL_V = 9,   // flags: signed notches, positive away from the user
  WIN_EV_WHEEL_H = 10,
};

// The window event as call 2103 writes it. Payload: bits 32-47 x (key byte,
// new width, reader node id), bits 16-31 y (new height), bits 0-15 flags.
struct WinEvent {
  u64 type;
  u64 payload;
};
static_assert(sizeof(WinEvent) == 16);

inline u64 win_event_payload(u64 x, u64 y, u64 flags) {
  return ((x & 0xFFFF) << 32) | ((y & 0xFFFF) << 16) | (flags & 0xFFFF);
}

// Pointer flags of press, release and move events.
enum WinPointerFlag : u64 {
  WIN_PTR_PRIMARY = 0x01,
  WIN_PTR_SECONDARY = 0x02,
  WIN_PTR_SHIFT = 0x08,  // extends a selection
  WIN_PTR_CTRL = 0x10,   // toggles one row of a selection
};

// Pointer shapes of call 1806.
enum PointerShape : u64 {
  POINTER_ARROW = 0,
  POINTER_TEXT = 1,
  POINTER_HAND = 2,
  POINTER_COLUMN = 3,
};

// The accessibility upload (call 1910): (0, 1) begins, (nodes, count) sends
// a run, (names, A11Y_NAMES | bytes) sends the run of the name table that
// the nodes' long names point into, (0, 0) commits.
constexpr u64 A11Y_NODE_BYTES = 96;
constexpr u64 A11Y_RUN_MAX = 32;
constexpr u64 A11Y_NAMES = 1ull << 32;
constexpr u64 A11Y_NAME_TABLE_MAX = 32768;

// Operations of the port call 1960 that the window library asks.
constexpr u64 PORT_OP_DRAG_END = 17;
constexpr u64 PORT_OP_DRAG_ACTIVE = 18;

// Pixel words of windows: 0x00RRGGBB with the keep-opaque mark in bit 24.
constexpr u32 PIXEL_KEEP_OPAQUE = 0x1000000;
constexpr u32 PIXEL_RGB = 0xFFFFFF;

// ---------------------------------------------------------------------------
// The application shell: the keyboard layout.

// Selector of the keyboard-layout call 1703 that reads the layout index.
constexpr u64 KEYMAP_GET = 0;
