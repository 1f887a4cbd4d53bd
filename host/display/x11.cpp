// The window server on an X11 display: one X window per program window. A
// window that shows its shared surface is put straight from it: the display
// maps the program's surface (MIT-SHM 1.2, a descriptor handed over) and
// reads it in place. Otherwise the window's pixels go through MIT-SHM or
// XPutImage. X input
// turned into the window server's events: keys as bytes and VT escape
// sequences with ";m" modifiers, buttons 1 and 3 as primary and secondary
// presses with the Shift and Ctrl flags, buttons 4 to 7 as wheel notches,
// ConfigureNotify as resize, WM_DELETE_WINDOW and the window's destruction
// as close, focus as the active window attribute.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>
#if HOST_X11_SURFACE_FD
#include <X11/Xlib-xcb.h>
#include <xcb/shm.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "host/display/display_internal.h"

namespace {

constexpr unsigned DAMAGE_BOXES = 8;

struct Box {
  uint64_t x0, y0, x1, y1;
};

bool touch(const Box& a, const Box& b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }

Box join(const Box& a, const Box& b) {
  return {a.x0 < b.x0 ? a.x0 : b.x0, a.y0 < b.y0 ? a.y0 : b.y0, a.x1 > b.x1 ? a.x1 : b.x1, a.y1 > b.y1 ? a.y1 : b.y1};
}

struct XWin {
  uint64_t handle;  // 0 = free
  Window xw;
  XImage* image;
  XShmSegmentInfo shm;
  bool shm_used;
  uint64_t image_w, image_h;
  bool focused;
  // Damage not yet shown, right and bottom exclusive: apart rectangles are
  // put apart, so the display copies what changed, not what lies between.
  Box damage[DAMAGE_BOXES];
  unsigned damaged;
  // The display's segment of the window's surface, and which surface it is.
  uint32_t surface_seg;
  uint64_t surface_serial;
  // The attach of surface_seg is sent but its answer not yet looked at.
  bool surface_attach_unchecked;
  bool mapped;
  unsigned surface_attach_sequence;
};

Display* g_dpy = nullptr;
bool g_tried = false;
bool g_shm = false;
bool g_shm_fd = false;  // the display maps a surface handed over as a descriptor
Atom g_delete;
GC g_gc;
XWin g_x[HOST_WM_WINDOWS];

XWin* xwin_of(uint64_t handle) {
  for (XWin& x : g_x)
    if (x.handle == handle && handle) return &x;
  return nullptr;
}

XWin* xwin_by_id(Window id) {
  for (XWin& x : g_x)
    if (x.handle && x.xw == id) return &x;
  return nullptr;
}

// A request on a window the display no longer knows is not fatal.
int tolerate(Display*, XErrorEvent* e) {
  static bool told = false;
  if (!told) fprintf(stderr, "host: X error %d on request %d (ignored)\n", e->error_code, e->request_code);
  told = true;
  return 0;
}

// What a display is asked once, when it is opened: its shared-memory
// version and the close protocol's atom.
struct DisplayAnswers {
  bool shm;
  int shm_major, shm_minor;
  Atom delete_atom;
};

DisplayAnswers display_ask(Display* dpy) {
  DisplayAnswers a{};
  Bool pixmaps;
  a.shm = XShmQueryVersion(dpy, &a.shm_major, &a.shm_minor, &pixmaps);
  a.delete_atom = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  return a;
}

// The display the start opens (and asks) in the background, until the first
// window takes it; until then only that thread uses the connection.
bool g_opening = false;
pthread_t g_opener;
char g_opening_name[256];
Display* g_opened = nullptr;
DisplayAnswers g_opened_answers;

void* open_in_background(void*) {
  g_opened = XOpenDisplay(g_opening_name);
  if (g_opened) g_opened_answers = display_ask(g_opened);
  return nullptr;
}

// The display named by DISPLAY, when windows are to be shown on one.
const char* display_name() {
  if (host_config()->wm_mode == HOST_WM_HEADLESS) return nullptr;
  const char* name = getenv("DISPLAY");
  return name && *name ? name : nullptr;
}

// Connects on the first window shown; a display that cannot be opened is
// tried again at the next window (said once).
bool connect_display() {
  if (g_dpy) return true;
  const char* name = display_name();
  if (!name) return false;
  DisplayAnswers answers{};
  if (g_opening) {
    g_opening = false;
    if (pthread_join(g_opener, nullptr) == 0 && g_opened) {
      g_dpy = g_opened;
      answers = g_opened_answers;
    }
  }
  if (!g_dpy) {
    g_dpy = XOpenDisplay(name);
    if (g_dpy) answers = display_ask(g_dpy);
  }
  if (!g_dpy) {
    if (!g_tried) fprintf(stderr, "host: cannot open the display %s; windows stay headless\n", name);
    g_tried = true;
    return false;
  }
  XSetErrorHandler(tolerate);
  int major = answers.shm_major, minor = answers.shm_minor;
  g_shm = answers.shm && !getenv("IVRA_NO_SHM");
#if HOST_X11_SURFACE_FD
  g_shm_fd = g_shm && (major > 1 || (major == 1 && minor >= 2));
#else
  (void)major, (void)minor;
#endif
  g_delete = answers.delete_atom;
  g_gc = DefaultGC(g_dpy, DefaultScreen(g_dpy));
  return true;
}

void image_free(XWin* x) {
  if (!x->image) return;
  if (x->shm_used) {
    XShmDetach(g_dpy, &x->shm);
    XDestroyImage(x->image);
    shmdt(x->shm.shmaddr);
  } else {
    x->image->data = nullptr;  // the window's own image, not X's
    XDestroyImage(x->image);
  }
  x->image = nullptr;
  x->shm_used = false;
}

// The whole window is to be shown again.
void damage_whole(XWin* x, const HostWin* w) {
  x->damage[0] = {0, 0, w->w, w->h};
  x->damaged = 1;
}

// A rectangle joins the damage: merged with one it touches (and the merged
// one with any it then touches), else kept apart while there is room.
void damage_add(XWin* x, Box b) {
  for (unsigned i = 0; i < x->damaged;) {
    if (touch(x->damage[i], b)) {
      b = join(b, x->damage[i]);
      x->damage[i] = x->damage[--x->damaged];
      i = 0;
    } else {
      i++;
    }
  }
  if (x->damaged == DAMAGE_BOXES) {
    for (unsigned i = 1; i < x->damaged; i++) b = join(b, x->damage[i]);
    b = join(b, x->damage[0]);
    x->damaged = 0;
  }
  x->damage[x->damaged++] = b;
}

void image_make(XWin* x, HostWin* w) {
  image_free(x);
  Visual* visual = DefaultVisual(g_dpy, DefaultScreen(g_dpy));
  int depth = DefaultDepth(g_dpy, DefaultScreen(g_dpy));
  if (g_shm) {
    x->image = XShmCreateImage(g_dpy, visual, (unsigned)depth, ZPixmap, nullptr, &x->shm, (unsigned)w->w,
                               (unsigned)w->h);
    if (x->image) {
      x->shm.shmid = shmget(IPC_PRIVATE, (size_t)x->image->bytes_per_line * x->image->height, IPC_CREAT | 0600);
      x->shm.shmaddr = x->shm.shmid >= 0 ? (char*)shmat(x->shm.shmid, nullptr, 0) : (char*)-1;
      if (x->shm.shmaddr != (char*)-1) {
        x->image->data = x->shm.shmaddr;
        x->shm.readOnly = True;
        x->shm_used = XShmAttach(g_dpy, &x->shm);
        XSync(g_dpy, False);
      }
      if (x->shm.shmid >= 0) shmctl(x->shm.shmid, IPC_RMID, nullptr);  // gone once both detach
      if (!x->shm_used) {
        if (x->shm.shmaddr != (char*)-1) shmdt(x->shm.shmaddr);
        x->image->data = nullptr;
        XDestroyImage(x->image);
        x->image = nullptr;
      }
    }
  }
  if (!x->image) {
    // Xlib only reads the words it is given.
    x->image = XCreateImage(g_dpy, visual, (unsigned)depth, ZPixmap, 0, (char*)wm_pixels_made(w), (unsigned)w->w,
                            (unsigned)w->h, 32, (int)(w->w * 4));
  }
  x->image_w = w->w;
  x->image_h = w->h;
  damage_whole(x, w);
}

void surface_segment_drop(XWin* x) {
#if HOST_X11_SURFACE_FD
  xcb_connection_t* c = XGetXCBConnection(g_dpy);
  if (x->surface_attach_unchecked) {
    xcb_discard_reply(c, x->surface_attach_sequence);
    x->surface_attach_unchecked = false;
  }
  if (x->surface_seg) xcb_shm_detach(c, x->surface_seg);
#endif
  x->surface_seg = 0;
  x->surface_serial = 0;
}

// Sends the attach of the window's surface (a descriptor the display maps,
// read only) without waiting for the answer: the display maps it while the
// program draws, and the first put looks at the answer.
bool surface_attach_send(XWin* x, const HostWin* w) {
#if HOST_X11_SURFACE_FD
  if (!g_shm_fd || w->surface_fd < 0) return false;
  surface_segment_drop(x);
  int fd = fcntl(w->surface_fd, F_DUPFD_CLOEXEC, 0);  // the connection closes the one it sends
  if (fd < 0) return false;
  xcb_connection_t* c = XGetXCBConnection(g_dpy);
  uint32_t seg = xcb_generate_id(c);
  xcb_void_cookie_t cookie = xcb_shm_attach_fd_checked(c, seg, fd, 1);
  x->surface_seg = seg;
  x->surface_serial = w->surface_serial;
  x->surface_attach_unchecked = true;
  x->surface_attach_sequence = cookie.sequence;
  return true;
#else
  (void)x, (void)w;
  return false;
#endif
}

// Puts the damage straight from the window's surface, which the display maps
// (attached once per surface, read only); false when it cannot, and the
// display is then not asked again.
bool put_from_surface(XWin* x, const HostWin* w, const Box& b, unsigned cw, unsigned ch) {
#if HOST_X11_SURFACE_FD
  if (!g_shm_fd || !w->shows_surface || w->surface_fd < 0) return false;
  xcb_connection_t* c = XGetXCBConnection(g_dpy);
  if ((x->surface_serial != w->surface_serial || !x->surface_seg) && !surface_attach_send(x, w)) return false;
  if (x->surface_attach_unchecked) {
    x->surface_attach_unchecked = false;
    xcb_generic_error_t* e = xcb_request_check(c, xcb_void_cookie_t{x->surface_attach_sequence});
    if (e) {
      free(e);
      x->surface_seg = 0;
      x->surface_serial = 0;
      g_shm_fd = false;
      return false;
    }
  }
  uint64_t rows = w->surface_bytes / (w->w * 4);
  xcb_shm_put_image(c, (xcb_drawable_t)x->xw, (xcb_gcontext_t)XGContextFromGC(g_gc), (uint16_t)w->w, (uint16_t)rows,
                    (uint16_t)b.x0, (uint16_t)b.y0, (uint16_t)cw, (uint16_t)ch, (int16_t)b.x0, (int16_t)b.y0,
                    (uint8_t)DefaultDepth(g_dpy, DefaultScreen(g_dpy)), XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                    x->surface_seg, 0);
  return true;
#else
  (void)x, (void)w, (void)b, (void)cw, (void)ch;
  return false;
#endif
}

// A window with a surface goes on the display with its first picture, both
// in one write: the display never shows it without that picture, nor paints
// its background first.
void map_with_first_show(XWin* x) {
  if (x->mapped || x->damaged == 0) return;
  x->mapped = true;
#if HOST_X11_SURFACE_FD
  // Through XCB, as the put from the surface goes: Xlib would send it apart.
  xcb_map_window(XGetXCBConnection(g_dpy), (xcb_window_t)x->xw);
#else
  XMapWindow(g_dpy, x->xw);
#endif
}

void show(XWin* x, HostWin* w) {
  map_with_first_show(x);
  while (x->damaged > 0) {
    Box b = x->damage[--x->damaged];
    if (b.x0 >= b.x1 || b.y0 >= b.y1) continue;
    unsigned cw = (unsigned)(b.x1 - b.x0), ch = (unsigned)(b.y1 - b.y0);
    if (put_from_surface(x, w, b, cw, ch)) continue;
    const uint32_t* pixels = wm_pixels_made(w);
    if (!pixels) {
      x->damaged = 0;
      return;
    }
    if (x->image_w != w->w || x->image_h != w->h || (!x->shm_used && x->image && x->image->data != (const char*)pixels)) {
      image_make(x, w);  // a new image is put whole
      continue;
    }
    if (!x->image) {
      x->damaged = 0;
      return;
    }
    if (x->shm_used) {
      for (uint64_t r = b.y0; r < b.y1; r++)
        memcpy(x->image->data + r * (uint64_t)x->image->bytes_per_line + b.x0 * 4, pixels + r * w->w + b.x0, cw * 4);
      XShmPutImage(g_dpy, x->xw, g_gc, x->image, (int)b.x0, (int)b.y0, (int)b.x0, (int)b.y0, cw, ch, False);
    } else {
      XPutImage(g_dpy, x->xw, g_gc, x->image, (int)b.x0, (int)b.y0, (int)b.x0, (int)b.y0, cw, ch);
    }
  }
}

uint64_t pointer_flags(unsigned state) {
  uint64_t f = 0;
  if (state & Button1Mask) f |= WIN_PTR_PRIMARY;
  if (state & Button3Mask) f |= WIN_PTR_SECONDARY;
  if (state & ShiftMask) f |= WIN_PTR_SHIFT;
  if (state & ControlMask) f |= WIN_PTR_CTRL;
  return f;
}

uint64_t clamp0(int v) { return v < 0 ? 0 : (uint64_t)v; }

size_t utf8_of(uint32_t cp, char* out) {
  if (cp < 0x80) return out[0] = (char)cp, 1;
  if (cp < 0x800) return out[0] = (char)(0xC0 | cp >> 6), out[1] = (char)(0x80 | (cp & 63)), 2;
  if (cp < 0x10000) {
    out[0] = (char)(0xE0 | cp >> 12);
    out[1] = (char)(0x80 | ((cp >> 6) & 63));
    out[2] = (char)(0x80 | (cp & 63));
    return 3;
  }
  out[0] = (char)(0xF0 | cp >> 18);
  out[1] = (char)(0x80 | ((cp >> 12) & 63));
  out[2] = (char)(0x80 | ((cp >> 6) & 63));
  out[3] = (char)(0x80 | (cp & 63));
  return 4;
}

// The bytes of a key press: escape sequences for cursor and editing keys,
// else what XLookupString gives, with printable keys as UTF-8.
size_t key_bytes(XKeyEvent* e, char* out, size_t cap) {
  char text[32];
  KeySym sym = 0;
  int n = XLookupString(e, text, sizeof text, &sym, nullptr);
  unsigned m = 1 + ((e->state & ShiftMask) ? 1 : 0) + ((e->state & Mod1Mask) ? 2 : 0) +
               ((e->state & ControlMask) ? 4 : 0);
  struct {
    KeySym sym;
    unsigned number;
    char final;
  } static const SEQ[] = {
      {XK_Up, 0, 'A'},       {XK_Down, 0, 'B'},     {XK_Right, 0, 'C'},      {XK_Left, 0, 'D'},
      {XK_Home, 0, 'H'},     {XK_End, 0, 'F'},      {XK_Delete, 3, '~'},     {XK_Page_Up, 5, '~'},
      {XK_Page_Down, 6, '~'}, {XK_F1, 11, '~'},     {XK_F2, 12, '~'},        {XK_F3, 13, '~'},
      {XK_F4, 14, '~'},      {XK_F5, 15, '~'},      {XK_F6, 17, '~'},        {XK_F7, 18, '~'},
      {XK_F8, 19, '~'},      {XK_F9, 20, '~'},      {XK_F10, 21, '~'},       {XK_F11, 23, '~'},
      {XK_F12, 24, '~'},     {XK_KP_Up, 0, 'A'},    {XK_KP_Down, 0, 'B'},    {XK_KP_Right, 0, 'C'},
      {XK_KP_Left, 0, 'D'},
  };
  for (const auto& s : SEQ)
    if (s.sym == sym) return host_wm_key_sequence(s.number, s.final, m, out, cap);
  if (sym == XK_ISO_Left_Tab || (sym == XK_Tab && (e->state & ShiftMask))) return host_wm_key_sequence(0, 'Z', 1, out, cap);
  if (!(e->state & ControlMask)) {
    uint32_t cp = 0;
    if (sym >= 0x20 && sym <= 0xFF && sym != 0x7F) cp = (uint32_t)sym;
    else if ((sym & 0xFF000000) == 0x01000000) cp = (uint32_t)(sym & 0xFFFFFF);
    if (cp) return utf8_of(cp, out);
  }
  if (n <= 0 || (size_t)n > cap) return 0;
  memcpy(out, text, (size_t)n);
  return (size_t)n;
}

void handle(XEvent* ev) {
  XWin* x = xwin_by_id(ev->xany.window);
  if (!x) return;
  HostWin* w = wm_find(x->handle);
  if (!w) return;
  switch (ev->type) {
    case KeyPress: {
      char bytes[32];
      size_t n = key_bytes(&ev->xkey, bytes, sizeof bytes);
      for (size_t i = 0; i < n; i++) wm_push(w, WIN_EV_KEY, win_event_payload((uint8_t)bytes[i], 0, 0));
      break;
    }
    case ButtonPress:
    case ButtonRelease: {
      XButtonEvent& b = ev->xbutton;
      uint64_t px = clamp0(b.x), py = clamp0(b.y);
      uint64_t mods = pointer_flags(b.state) & (WIN_PTR_SHIFT | WIN_PTR_CTRL);
      bool press = ev->type == ButtonPress;
      if (b.button == Button1 || b.button == Button3) {
        uint64_t button = b.button == Button1 ? WIN_PTR_PRIMARY : WIN_PTR_SECONDARY;
        wm_push(w, press ? WIN_EV_PRESS : WIN_EV_RELEASE, win_event_payload(px, py, press ? button | mods : 0));
      } else if (press && b.button >= 4 && b.button <= 7) {
        bool away = b.button == 4 || b.button == 6;
        wm_push(w, b.button <= 5 ? WIN_EV_WHEEL_V : WIN_EV_WHEEL_H,
                win_event_payload(px, py, away ? 1 : 0xFFFF));
      }
      break;
    }
    case MotionNotify:
      wm_push(w, WIN_EV_MOVE,
              win_event_payload(clamp0(ev->xmotion.x), clamp0(ev->xmotion.y), pointer_flags(ev->xmotion.state)));
      break;
    case ConfigureNotify: {
      uint64_t cw = (uint64_t)ev->xconfigure.width, ch = (uint64_t)ev->xconfigure.height;
      if ((cw != w->w || ch != w->h) && wm_resize(w, cw, ch)) {
        wm_push(w, WIN_EV_RESIZE, win_event_payload(cw, ch, 0));
        image_make(x, w);
      }
      break;
    }
    case ClientMessage:
      if ((Atom)ev->xclient.data.l[0] == g_delete) wm_push(w, WIN_EV_CLOSE, 0);
      break;
    case DestroyNotify:
      // The window was destroyed from outside (our own destroy frees the
      // slot first): it is off the display, and the program is told as on a
      // close.
      if (ev->xdestroywindow.window != x->xw) break;
      surface_segment_drop(x);
      image_free(x);
      *x = XWin{};
      wm_push(w, WIN_EV_CLOSE, 0);
      break;
    case FocusIn:
    case FocusOut:
      x->focused = ev->type == FocusIn;
      break;
    case Expose:
      // Nothing is put for a window that has shown nothing yet (a window
      // without a surface, mapped as it opened, shows its black background,
      // as an image of zeros would).
      if (w->shows_surface || w->image) damage_whole(x, w);
      break;
    default:
      break;
  }
}

}  // namespace

void display_x11_prepare() {
  const char* name = display_name();
  if (g_dpy || g_opening || !name || strlen(name) >= sizeof g_opening_name) return;
  strcpy(g_opening_name, name);
  // Without a thread the first window opens the display itself; a program
  // that ends before its first window does not wait for the display.
  g_opening = pthread_create(&g_opener, nullptr, open_in_background, nullptr) == 0;
}

bool display_x11_open(HostWin* w) {
  if (!connect_display()) return false;
  XWin* x = nullptr;
  for (XWin& s : g_x)
    if (!s.handle) {
      x = &s;
      break;
    }
  if (!x) return false;
  *x = XWin{};
  int screen = DefaultScreen(g_dpy);
  x->xw = XCreateSimpleWindow(g_dpy, RootWindow(g_dpy, screen), (int)w->x, (int)w->y, (unsigned)w->w,
                              (unsigned)w->h, 0, BlackPixel(g_dpy, screen), BlackPixel(g_dpy, screen));
  x->handle = w->handle;
  XStoreName(g_dpy, x->xw, w->title);
  XSetWMProtocols(g_dpy, x->xw, &g_delete, 1);
  XSelectInput(g_dpy, x->xw,
               KeyPressMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | StructureNotifyMask |
                   FocusChangeMask | ExposureMask);
  if (w->surface_fd < 0) {
    XMapWindow(g_dpy, x->xw);
    x->mapped = true;
  }
  // The image the display is sent copies through is made at the first show
  // that needs one: a window that shows its surface never does.
  surface_attach_send(x, w);
  XFlush(g_dpy);
  return true;
}

void display_x11_close(uint64_t handle) {
  XWin* x = xwin_of(handle);
  if (!x) return;
  surface_segment_drop(x);
  image_free(x);
  XDestroyWindow(g_dpy, x->xw);
  XFlush(g_dpy);
  *x = XWin{};
}

void display_x11_title(const HostWin* w) {
  if (XWin* x = xwin_of(w->handle)) XStoreName(g_dpy, x->xw, w->title);
}

void display_x11_move(const HostWin* w) {
  if (XWin* x = xwin_of(w->handle)) XMoveWindow(g_dpy, x->xw, (int)w->x, (int)w->y);
}

void display_x11_resize(const HostWin* w) {
  if (XWin* x = xwin_of(w->handle)) XResizeWindow(g_dpy, x->xw, (unsigned)w->w, (unsigned)w->h);
}

void display_x11_damage(const HostWin* w, uint64_t x0, uint64_t y0, uint64_t cw, uint64_t ch) {
  XWin* x = xwin_of(w->handle);
  if (!x) return;
  uint64_t x1 = x0 + cw > w->w ? w->w : x0 + cw, y1 = y0 + ch > w->h ? w->h : y0 + ch;
  damage_add(x, {x0, y0, x1, y1});
}

int display_x11_focused(uint64_t handle) {
  XWin* x = xwin_of(handle);
  return x ? (x->focused ? 1 : 0) : -1;
}

uint64_t display_x11_window(uint64_t handle) {
  XWin* x = xwin_of(handle);
  return x ? (uint64_t)x->xw : 0;
}

void display_x11_poll(bool readable) {
  if (!g_dpy) return;
  for (XWin& x : g_x) {
    if (!x.handle) continue;
    if (HostWin* w = wm_find(x.handle)) show(&x, w);
  }
  // Events Xlib already read come first; the connection is read only when a
  // poll found it readable, so an idle look costs no call.
  int queued = readable ? XEventsQueued(g_dpy, QueuedAfterReading) : XEventsQueued(g_dpy, QueuedAlready);
  while (queued-- > 0) {
    XEvent ev;
    XNextEvent(g_dpy, &ev);
    handle(&ev);
  }
  XFlush(g_dpy);
}

void display_x11_show(HostWin* w) {
  XWin* x = xwin_of(w->handle);
  if (!x || !g_dpy) return;
  show(x, w);
  XFlush(g_dpy);
}

int display_x11_wait_fd() { return g_dpy ? ConnectionNumber(g_dpy) : -1; }

void display_x11_disconnect() {
  if (!g_dpy) return;
  for (XWin& x : g_x)
    if (x.handle) display_x11_close(x.handle);
  XCloseDisplay(g_dpy);
  g_dpy = nullptr;
  g_tried = false;
}

bool display_x11_pixel(uint64_t handle, uint64_t px, uint64_t py, uint32_t* out) {
  XWin* x = xwin_of(handle);
  if (!x) return false;
  XSync(g_dpy, False);
  XImage* img = XGetImage(g_dpy, x->xw, (int)px, (int)py, 1, 1, AllPlanes, ZPixmap);
  if (!img) return false;
  *out = (uint32_t)(XGetPixel(img, 0, 0) & 0xFFFFFF);
  XDestroyImage(img);
  return true;
}
