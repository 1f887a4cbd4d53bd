// Message-port endpoints as Unix datagram sockets shared by the processes of
// one root.
//
// An endpoint named N is the socket <root>/run/ports/N; a record lock on
// <root>/run/ports.lock/N, held for the life of the owning process, tells a
// live endpoint from one left behind by a process that ended, and names the
// process that owns it. Both folders are used only through descriptors
// (sockets through /proc/self/fd/N/name), so swapping a folder for a link
// sends nothing elsewhere. A look-up hands
// out a small handle that stands for one endpoint instance (its socket file):
// an endpoint that was bound anew under the same name is another one, and
// sending to the old handle fails. Every received frame comes with a sender
// record that the host fills from what Linux reports, never from the frame:
// the sender's process id (its credentials) and its endpoint, when it has one.
// A sender is taken for an endpoint only when the kernel-checked credentials
// that come with the datagram name the process holding that endpoint's lock:
// a stranger that binds a socket under the endpoint's name is not it.
//
// An endpoint whose process keeps its senders (host_port_keep_senders, a
// service) also gets from the kernel, with each datagram, a pidfd of the
// sending process (SCM_PIDFD), which keeps naming that process after it
// ended, so a later process with the same id is never taken for it. The last
// one is kept for host_port_take_sender (host/port_peer.h). A kernel without
// SCM_PIDFD gets a pidfd opened from the credentials' process id, and a
// process that started after the datagram arrived (its id reused) does not
// count. Other endpoints take no pidfds: nothing there would look at them.
//
// A receive takes every datagram waiting at the endpoint (up to 16) in one
// call and hands out their frames one per receive, in arrival order; the
// sender of each is worked out when it is handed out, and a receive waits
// only when none is left. A datagram's pidfd stays open until its last frame
// is handed out (or the endpoint is dropped); the pidfds nobody took are
// closed together once the batch is through.
//
// Datagrams: one or more frames back to back (64 bytes each, at most
// HOST_PORT_REPLIES_AT_ONCE), the same followed by the session token the
// receiving endpoint handed this process (16 bytes more, host/port_session.h);
// and a grant, which hands such a token over: "ivsg", the id of the request
// it was made for (32 bits, little-endian) and the token. A grant is taken
// only from the process that holds an endpoint this process looked up; the
// request it names, when it was the last message sent there, is sent again
// at once with the token. Every frame of a datagram comes from its sender
// with its token, as if it had come alone.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "host/port_peer.h"
#include "host/port_session.h"
#include "host/ports_internal.h"
#include "lib/base/bus_frame.h"

namespace {

constexpr size_t NAME_MAX_ = 31;
constexpr size_t LOOKUP_MAX = 64;
constexpr size_t FRAME = 64;
constexpr size_t RECORD = 48;
constexpr int SEND_BUFFER = 1 << 20;
constexpr long BUSY_PAUSE_NS = 50000;  // lets a busy receiver drain before the caller tries again
// Linux 6.5 and later; the C library's headers may not name them yet.
constexpr int SO_PASSPIDFD_ = 76;
constexpr int SCM_PIDFD_ = 4;
constexpr size_t CONTROL_FDS = 8;  // descriptors a stranger may push along are closed at once
constexpr size_t FRAMES_MAX = HOST_PORT_REPLIES_AT_ONCE;  // frames in one datagram
constexpr uint8_t GRANT_MAGIC[4] = {'i', 'v', 's', 'g'};
constexpr size_t GRANT = sizeof GRANT_MAGIC + 4 + HOST_SESSION_TOKEN;
// A datagram's length tells frames with a token, frames without and a grant apart.
static_assert(HOST_SESSION_TOKEN > 0 && HOST_SESSION_TOKEN < FRAME && GRANT % FRAME != 0 &&
              GRANT % FRAME != HOST_SESSION_TOKEN);
constexpr size_t RESEND_FRAMES = 300;  // a whole request of the bus client (16383 bytes) is 293 frames
constexpr int RESEND_BUSY_TRIES = 5000;
constexpr size_t KEPT_MAX = 16;  // messages kept to send again: a whole batch of the bus client and more
constexpr size_t RECEIVE_AT_ONCE = 16;  // datagrams taken from the socket in one call
constexpr size_t CONTROL = CMSG_SPACE(sizeof(ucred)) + CMSG_SPACE(sizeof(int)) + CMSG_SPACE(sizeof(timespec)) +
                           CMSG_SPACE(CONTROL_FDS * sizeof(int));

struct Lookup {
  bool used;
  char name[NAME_MAX_ + 1];
  dev_t dev;
  ino_t ino;
  pid_t holder;  // the process that held the endpoint's lock at look-up
  bool has_token;  // the endpoint granted this process a session
  uint8_t token[HOST_SESSION_TOKEN];
  // The endpoint's lock file as it was at look-up, held open so that its
  // holder is one fcntl away; -1: asked by name (this process's own).
  int lock_fd;
  // A request went out without a token: the requests after it wait here
  // until the endpoint grants a session or answers without one, so that
  // one session is opened, not one per request that raced it.
  bool awaiting;
  uint64_t serial;  // tells this look-up from an earlier one in the same slot
};

// The frames of a message sent (or waiting to be), to send again when its
// receiver grants a session for it.
struct Kept {
  bool used;
  bool held;  // not sent yet: waits for the endpoint's grant
  uint64_t handle;
  uint32_t id;
  uint64_t order;  // later messages have larger numbers
  bool whole;      // every frame since the first is kept
  size_t count;
  uint8_t frames[RESEND_FRAMES][FRAME];
};

struct Own {
  int sock = -1;
  int lock = -1;
  pid_t owner = 0;
  char name[NAME_MAX_ + 1];
};

Lookup g_lookups[LOOKUP_MAX];
uint64_t g_lookup_serial = 0;
Own g_own;
int g_anon = -1;  // sends of a process that has no endpoint of its own
bool g_keep_senders = false;  // the endpoint takes its senders' pidfds
bool g_pid_fallback = false;  // the kernel hands over no pidfds: they are opened from the credentials
int g_sender_fd = -1;         // the pidfd of the last frame's sender, until taken
// The pidfd of the last frame's sender while the frames after it in its
// datagram are still queued: taking the sender takes a copy.
int g_sender_shared = -1;
pid_t g_sender_pid = 0;
bool g_sender_has_token = false;  // the session token that came with the last frame, until taken
uint8_t g_sender_token[HOST_SESSION_TOKEN];
Kept g_kept[KEPT_MAX];
uint64_t g_kept_order = 0;
// The ports folder as the last look-up found it: sends go through it, and
// the look-up of an endpoint not known yet opens it afresh.
int g_ports_dir = -1;

// A datagram taken from the endpoint's socket and not handed out yet: its
// bytes, the sender's address and what the kernel said of the sender.
struct Queued {
  size_t length;
  const uint8_t* bytes;  // in g_queue_bytes
  size_t next;  // the frame to hand out next
  sockaddr_un from;
  socklen_t from_len;
  bool has_cred;
  ucred cred;
  bool had_pidfd;
  int pidfd;  // the sender's pidfd the kernel handed over, owned until handed out; -1: none
  bool has_arrived;
  timespec arrived;
};

// The datagrams of the last batch that are still to be handed out, a frame
// per receive, in the order they arrived.
Queued g_queue[RECEIVE_AT_ONCE];
// Their bytes, apart from the records so that only the pages datagrams were
// written to are touched; one byte more: a longer datagram is told apart.
uint8_t g_queue_bytes[RECEIVE_AT_ONCE][FRAMES_MAX * FRAME + HOST_SESSION_TOKEN + 1];
size_t g_queue_head = 0;
size_t g_queue_count = 0;

// A sender check made for the current batch: whether the process pid held
// the endpoint of a look-up (slot and serial) when it was asked.
struct Vouched {
  size_t slot;
  uint64_t serial;
  pid_t pid;
  bool holds;
};
Vouched g_vouched[RECEIVE_AT_ONCE];
size_t g_vouched_count = 0;

// Pidfds of frames handed out whose sender nobody took: closed together
// once the batch is handed out, not one call each.
int g_spent[RECEIVE_AT_ONCE + 1];
size_t g_spent_count = 0;

// This process's id, asked of the kernel once and again only in a child:
// it is kept in a page the kernel empties in a process made by fork (by any
// clone without a shared address space, the C library's fork or not).
pid_t own_pid() {
  static pid_t* mark = [] {
    void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) return (pid_t*)nullptr;
    if (madvise(page, 4096, MADV_WIPEONFORK) != 0) {
      munmap(page, 4096);
      return (pid_t*)nullptr;
    }
    return (pid_t*)page;
  }();
  if (!mark) return getpid();
  if (*mark == 0) *mark = getpid();
  return *mark;
}

// Endpoint names: 1..31 bytes of letters, digits, ".", "-" and "_", not
// beginning with "." (so no name is "." or ".." or hidden).
bool name_from(uint64_t ptr, uint64_t len, char* out) {
  if (!ptr || len == 0 || len > NAME_MAX_) return false;
  const char* p = (const char*)ptr;
  for (uint64_t i = 0; i < len; i++) {
    char c = p[i];
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
              c == '_';
    if (!ok) return false;
  }
  if (p[0] == '.') return false;
  memcpy(out, p, len);
  out[len] = 0;
  return true;
}

// The socket address of an endpoint in the ports folder held open as dir;
// negated errno when it does not fit.
int endpoint_address(int dir, const char* name, sockaddr_un* addr, socklen_t* len) {
  memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  int n = snprintf(addr->sun_path, sizeof addr->sun_path, "/proc/self/fd/%d/%s", dir, name);
  if (n < 0 || (size_t)n >= sizeof addr->sun_path) return -ENAMETOOLONG;
  *len = (socklen_t)(offsetof(sockaddr_un, sun_path) + (size_t)n + 1);
  return 0;
}

// The socket file's identity; false when it is missing or not a socket.
bool endpoint_identity(int dir, const char* name, dev_t* dev, ino_t* ino) {
  struct stat st;
  if (fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(st.st_mode)) return false;
  *dev = st.st_dev;
  *ino = st.st_ino;
  return true;
}

// An endpoint's address and its socket file's identity.
struct Endpoint {
  sockaddr_un addr;
  socklen_t len;
  dev_t dev;
  ino_t ino;
};

// -ENOENT when no socket is there.
int endpoint_at(int dir, const char* name, Endpoint* e) {
  int r = endpoint_address(dir, name, &e->addr, &e->len);
  if (r == 0 && !endpoint_identity(dir, name, &e->dev, &e->ino)) r = -ENOENT;
  return r;
}

// The process holding the endpoint's lock; 0 when none does. A process
// never opens its own endpoint's lock file here: closing any descriptor of
// a file drops the process's record locks on it.
pid_t lock_holder(const char* name) {
  if (g_own.sock >= 0 && g_own.owner == own_pid() && !strcmp(g_own.name, name)) return g_own.owner;
  int dir = host_run_dir("ports.lock");
  if (dir < 0) return 0;
  int fd = openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  close(dir);
  if (fd < 0) return 0;
  struct flock probe;
  memset(&probe, 0, sizeof probe);
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  pid_t holder = 0;
  if (fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) holder = probe.l_pid;
  close(fd);
  return holder;
}

// The process holding the lock of the file open as fd; 0 when none does.
pid_t holder_at(int fd) {
  struct flock probe;
  memset(&probe, 0, sizeof probe);
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  if (fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) return probe.l_pid;
  return 0;
}

// The lock file of another process's endpoint, open for holder_at; -1 for
// this process's own (closing a descriptor of it would drop its lock).
int lock_open(const char* name) {
  if (g_own.sock >= 0 && !strcmp(g_own.name, name)) return -1;
  int dir = host_run_dir("ports.lock");
  if (dir < 0) return -1;
  int fd = openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  close(dir);
  return fd;
}

// The holder of a looked-up endpoint's lock now. A lock file that was
// replaced since the look-up is held by no one through the old descriptor,
// so the endpoint then counts as gone, never as another's.
pid_t lookup_holder(const Lookup& l) { return l.lock_fd >= 0 ? holder_at(l.lock_fd) : lock_holder(l.name); }

// The ports folder to send through.
int ports_dir() {
  if (g_ports_dir < 0) {
    int dir = host_run_dir("ports");
    if (dir < 0) return dir;
    g_ports_dir = dir;
  }
  return g_ports_dir;
}

void ports_dir_set(int dir) {
  if (g_ports_dir >= 0 && g_ports_dir != dir) close(g_ports_dir);
  g_ports_dir = dir;
}

// The slot of a looked-up endpoint of the name whose lock holder and socket
// file are still those of the look-up, asked through the lock file and the
// folder held open; LOOKUP_MAX when there is none.
size_t known_endpoint(const char* name) {
  if (g_ports_dir < 0) return LOOKUP_MAX;
  for (size_t i = 0; i < LOOKUP_MAX; i++) {
    const Lookup& l = g_lookups[i];
    if (!l.used || l.lock_fd < 0 || strcmp(l.name, name) != 0 || holder_at(l.lock_fd) != l.holder) continue;
    dev_t dev;
    ino_t ino;
    if (endpoint_identity(g_ports_dir, name, &dev, &ino) && dev == l.dev && ino == l.ino) return i;
  }
  return LOOKUP_MAX;
}

bool slot_alive(const Lookup& l) {
  int dir = host_run_dir("ports");
  if (dir < 0) return false;
  dev_t dev;
  ino_t ino;
  bool alive = endpoint_identity(dir, l.name, &dev, &ino) && dev == l.dev && ino == l.ino;
  close(dir);
  return alive && lookup_holder(l) == l.holder;
}

int new_socket() {
  int s = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -errno;
  int big = SEND_BUFFER;
  setsockopt(s, SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
  return s;
}

// The handle of the sender of a received frame, as this process's look-ups
// know it; 0 when none does. The name comes from the sender's address, which
// anyone can choose; the credentials cannot be chosen, and must name the
// process that held the endpoint's lock at look-up and holds it now.
//
// The check is made once per endpoint and process in a batch, after the
// batch was taken from the socket: every datagram of the batch was sent
// before it, so one check that the process holds the endpoint vouches for
// all of them as well as one check per datagram made after its arrival.
// A check of an earlier batch vouches for none of this one.
uint64_t handle_of(const char* name, pid_t pid) {
  if (pid <= 0) return 0;
  for (size_t i = 0; i < LOOKUP_MAX; i++) {
    const Lookup& l = g_lookups[i];
    if (!l.used || l.holder != pid || strcmp(l.name, name) != 0) continue;
    for (size_t k = 0; k < g_vouched_count; k++) {
      const Vouched& v = g_vouched[k];
      if (v.slot == i && v.serial == l.serial && v.pid == pid) return v.holds ? i + 1 : 0;
    }
    bool holds = lookup_holder(l) == pid;
    if (g_vouched_count < RECEIVE_AT_ONCE) g_vouched[g_vouched_count++] = Vouched{i, l.serial, pid, holds};
    return holds ? i + 1 : 0;
  }
  return 0;
}

// The endpoint name a sender's address gives ("<folder>/<name>"), and the
// handle of that endpoint when the credentials vouch for it; false when the
// address names no endpoint (an anonymous sender has no path).
bool sender_endpoint(const sockaddr_un& from, socklen_t from_len, const ucred* cred, char* name, uint64_t* handle) {
  *handle = 0;
  size_t path_len = from_len > offsetof(sockaddr_un, sun_path) ? from_len - offsetof(sockaddr_un, sun_path) : 0;
  if (path_len > sizeof from.sun_path) path_len = sizeof from.sun_path;
  char path[sizeof from.sun_path + 1];
  memcpy(path, from.sun_path, path_len);
  path[path_len] = 0;
  const char* slash = strrchr(path, '/');
  if (!path[0] || !slash || !cred || !name_from((uint64_t)(slash + 1), strnlen(slash + 1, NAME_MAX_ + 1), name))
    return false;
  // The name is what the sender's address says; only the handle vouches.
  *handle = handle_of(name, cred->pid);
  return true;
}

// Fills the 48-byte sender record: handle, process id, endpoint name.
void fill_sender(void* record, const sockaddr_un& from, socklen_t from_len, const ucred* cred) {
  uint8_t rec[RECORD];
  memset(rec, 0, sizeof rec);
  uint64_t pid = cred ? (uint64_t)cred->pid : 0;
  uint64_t handle = 0;
  char name[NAME_MAX_ + 1];
  if (sender_endpoint(from, from_len, cred, name, &handle)) memcpy(rec + 16, name, strlen(name));
  memcpy(rec, &handle, 8);
  memcpy(rec + 8, &pid, 8);
  memcpy(record, rec, sizeof rec);
}

// Nanoseconds since boot at which the process started, from field 22 of
// /proc/<pid>/stat (clock ticks); -1 when it cannot be read.
long long start_ns(pid_t pid) {
  char path[64], buf[1024];
  snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return -1;
  buf[n] = 0;
  // The command name in parentheses may hold blanks: fields count from its end.
  const char* p = strrchr(buf, ')');
  for (int field = 2; p && field < 22; field++) p = strchr(p + 1, ' ');
  if (!p) return -1;
  long ticks = sysconf(_SC_CLK_TCK);
  return ticks > 0 ? strtoll(p + 1, nullptr, 10) * (1000000000LL / ticks) : -1;
}

// A pidfd of the process the credentials name, when it is the one that sent
// a datagram that arrived at the calendar time `arrived`: a process that
// started later has only inherited the number.
int pidfd_from_credentials(pid_t pid, const timespec* arrived) {
  if (pid <= 0 || !arrived) return -1;
  int fd = (int)syscall(SYS_pidfd_open, pid, 0);
  if (fd < 0) return -1;
  timespec real, boot;
  clock_gettime(CLOCK_REALTIME, &real);
  clock_gettime(CLOCK_BOOTTIME, &boot);
  long long since_boot = (arrived->tv_sec - real.tv_sec + boot.tv_sec) * 1000000000LL + arrived->tv_nsec -
                         real.tv_nsec + boot.tv_nsec;
  long long started = start_ns(pid);
  if (started < 0 || started > since_boot) {
    close(fd);
    return -1;
  }
  return fd;
}

// Closes the pidfds set aside as spent: each run of consecutive numbers in
// one call (every number in such a run is one of them, so nothing else is
// closed).
void spent_close() {
  for (size_t i = 1; i < g_spent_count; i++)
    for (size_t k = i; k > 0 && g_spent[k - 1] > g_spent[k]; k--) {
      int t = g_spent[k];
      g_spent[k] = g_spent[k - 1];
      g_spent[k - 1] = t;
    }
  for (size_t i = 0; i < g_spent_count;) {
    size_t end = i + 1;
    while (end < g_spent_count && g_spent[end] == g_spent[end - 1] + 1) end++;
    if (end - i == 1 || close_range((unsigned)g_spent[i], (unsigned)g_spent[end - 1], 0) != 0)
      for (size_t k = i; k < end; k++) close(g_spent[k]);
    i = end;
  }
  g_spent_count = 0;
}

void spend(int fd) {
  if (fd < 0) return;
  if (g_spent_count == sizeof g_spent / sizeof g_spent[0]) spent_close();
  g_spent[g_spent_count++] = fd;
}

// What came along with a datagram: the credentials, the sender's pidfd and
// the arrival time are kept with it; descriptors a stranger pushed along,
// and pidfds past the first, are closed at once.
void take_control(msghdr* msg, Queued* q) {
  q->has_cred = false;
  q->had_pidfd = false;
  q->pidfd = -1;
  q->has_arrived = false;
  for (cmsghdr* c = CMSG_FIRSTHDR(msg); c; c = CMSG_NXTHDR(msg, c)) {
    if (c->cmsg_level != SOL_SOCKET) continue;
    if (c->cmsg_type == SCM_CREDENTIALS && c->cmsg_len >= CMSG_LEN(sizeof(ucred))) {
      memcpy(&q->cred, CMSG_DATA(c), sizeof q->cred);
      q->has_cred = true;
    } else if (c->cmsg_type == SCM_PIDFD_ && c->cmsg_len >= CMSG_LEN(sizeof(int))) {
      int fd;
      memcpy(&fd, CMSG_DATA(c), sizeof fd);
      q->had_pidfd = true;
      if (fd >= 0 && q->pidfd < 0) q->pidfd = fd;
      else if (fd >= 0) close(fd);
    } else if (c->cmsg_type == SCM_RIGHTS) {
      size_t n = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
      for (size_t i = 0; i < n; i++) {
        int fd;
        memcpy(&fd, CMSG_DATA(c) + i * sizeof fd, sizeof fd);
        close(fd);
      }
    } else if (c->cmsg_type == SCM_TIMESTAMPNS && c->cmsg_len >= CMSG_LEN(sizeof(timespec))) {
      memcpy(&q->arrived, CMSG_DATA(c), sizeof q->arrived);
      q->has_arrived = true;
    }
  }
}

// Takes the datagrams waiting at the endpoint (up to RECEIVE_AT_ONCE) into
// the empty queue, in one call: how many, or a negated errno (-EAGAIN when
// none waits). The sender checks of the batch before are dropped.
int queue_fill() {
  static mmsghdr msgs[RECEIVE_AT_ONCE];
  static iovec iov[RECEIVE_AT_ONCE];
  alignas(cmsghdr) static char control[RECEIVE_AT_ONCE][CONTROL];
  memset(msgs, 0, sizeof msgs);
  for (size_t i = 0; i < RECEIVE_AT_ONCE; i++) {
    Queued& q = g_queue[i];
    memset(&q.from, 0, sizeof q.from);
    q.bytes = g_queue_bytes[i];
    iov[i] = iovec{g_queue_bytes[i], sizeof g_queue_bytes[i]};
    msghdr& m = msgs[i].msg_hdr;
    m.msg_name = &q.from;
    m.msg_namelen = sizeof q.from;
    m.msg_iov = &iov[i];
    m.msg_iovlen = 1;
    m.msg_control = control[i];
    m.msg_controllen = sizeof control[i];
  }
  int n = recvmmsg(g_own.sock, msgs, (unsigned)RECEIVE_AT_ONCE, MSG_DONTWAIT | MSG_CMSG_CLOEXEC, nullptr);
  if (n <= 0) return n < 0 ? -errno : -EAGAIN;
  g_vouched_count = 0;
  for (int i = 0; i < n; i++) {
    Queued& q = g_queue[i];
    q.length = msgs[i].msg_len;
    q.next = 0;
    q.from_len = msgs[i].msg_hdr.msg_namelen;
    take_control(&msgs[i].msg_hdr, &q);
  }
  g_queue_head = 0;
  g_queue_count = (size_t)n;
  return n;
}

// Drops the datagrams not handed out yet, closing their pidfds.
void queue_drop() {
  for (size_t i = 0; i < g_queue_count; i++) {
    Queued& q = g_queue[(g_queue_head + i) % RECEIVE_AT_ONCE];
    if (q.pidfd >= 0) close(q.pidfd);
    q.pidfd = -1;
  }
  g_queue_head = 0;
  g_queue_count = 0;
  g_vouched_count = 0;
  g_sender_shared = -1;
  spent_close();
}

// Keeps the sender of the frame being handed out for host_port_take_sender;
// the previous one's pidfd, not taken, is spent. The datagram's pidfd goes
// with its last frame; the frames before it share it.
void keep_sender(Queued* q, bool first, bool last) {
  spend(g_sender_fd);
  if (first && !q->had_pidfd && g_pid_fallback && q->has_cred)
    q->pidfd = pidfd_from_credentials(q->cred.pid, q->has_arrived ? &q->arrived : nullptr);
  g_sender_fd = last ? q->pidfd : -1;
  g_sender_shared = last ? -1 : q->pidfd;
  if (last) q->pidfd = -1;
  g_sender_pid = q->has_cred ? q->cred.pid : 0;
  g_sender_has_token = false;
}

// A process made by fork without exec does not own its parent's endpoint:
// its copies of the descriptors are closed (the parent's lock stays held),
// with those of the datagrams its parent had taken but not handed out.
void forget_inherited() {
  if (g_own.sock < 0 || g_own.owner == own_pid()) return;
  queue_drop();
  close(g_own.sock);
  close(g_own.lock);
  g_own = Own{};
}

// Sends one datagram to the endpoint a handle stands for: 0 when sent, -1
// when the receiver is busy (after a short pause when asked), else a negated
// errno.
// The socket this process sends from and the address of the endpoint a
// handle stands for, checked to be still the endpoint looked up: 0, or a
// negated errno (-ECONNREFUSED when it is gone).
int send_target(uint64_t handle, int* sock, Endpoint* e) {
  const Lookup& l = g_lookups[handle - 1];
  forget_inherited();
  int s = g_own.sock;
  if (s < 0) {
    if (g_anon < 0) g_anon = new_socket();
    if (g_anon < 0) return g_anon;
    s = g_anon;
  }
  *sock = s;
  int dir = ports_dir();
  if (dir < 0) return dir;
  int r = endpoint_at(dir, l.name, e);
  // The endpoint looked up is gone when its socket file or its owner changed
  // (a socket's inode number can come back for the next one).
  if (r == -ENOENT || (r == 0 && (e->dev != l.dev || e->ino != l.ino || lookup_holder(l) != l.holder)))
    r = -ECONNREFUSED;
  return r;
}

// What a failed send tells its caller: -1 when the receiver is busy (after a
// short pause when asked), else a negated errno other than -1.
int64_t send_failed(int r, bool pause_when_busy) {
  if (r == -EAGAIN || r == -EWOULDBLOCK) {
    timespec pause{0, BUSY_PAUSE_NS};
    if (pause_when_busy) nanosleep(&pause, nullptr);
    return -1;  // busy: the caller tries again
  }
  if (r == -EPERM) return -EACCES;
  return r;
}

// Sends one datagram to the endpoint a handle stands for: 0 when sent, -1
// when the receiver is busy (after a short pause when asked), else a negated
// errno.
int64_t send_datagram(uint64_t handle, const uint8_t* bytes, size_t n, bool pause_when_busy) {
  int s;
  Endpoint e;
  int r = send_target(handle, &s, &e);
  if (r == 0 && sendto(s, bytes, n, MSG_DONTWAIT | MSG_NOSIGNAL, (sockaddr*)&e.addr, e.len) < 0) r = -errno;
  return r == 0 ? 0 : send_failed(r, pause_when_busy);
}

// Frames as they go to a handle's endpoint in one datagram: with the session
// token that endpoint granted, when it granted one. Sends it as
// send_datagram does.
int64_t send_frames(uint64_t handle, const uint8_t* frames, size_t count, bool pause_when_busy) {
  const Lookup& l = g_lookups[handle - 1];
  uint8_t d[FRAMES_MAX * FRAME + HOST_SESSION_TOKEN];
  size_t n = count * FRAME;
  memcpy(d, frames, n);
  if (l.has_token) {
    memcpy(d + n, l.token, HOST_SESSION_TOKEN);
    n += HOST_SESSION_TOKEN;
  }
  return send_datagram(handle, d, n, pause_when_busy);
}

int64_t send_frame(uint64_t handle, const uint8_t* frame, bool pause_when_busy) {
  return send_frames(handle, frame, 1, pause_when_busy);
}

// The latest kept message of the handle and id; KEPT_MAX when none.
size_t kept_find(uint64_t handle, uint32_t id) {
  size_t best = KEPT_MAX;
  for (size_t i = 0; i < KEPT_MAX; i++) {
    const Kept& k = g_kept[i];
    if (k.used && k.handle == handle && k.id == id && (best == KEPT_MAX || k.order > g_kept[best].order)) best = i;
  }
  return best;
}

// Keeps a frame of a message: a first frame begins a message in a free slot
// or the oldest one not held; false when a held message finds no room.
bool keep_frame(uint64_t handle, const uint8_t* frame, bool held) {
  uint32_t id = bus_get_u32le(frame, BUS_OFF_ID);
  size_t i;
  if (frame[BUS_OFF_FLAGS] & BUS_FLAG_FIRST) {
    i = KEPT_MAX;
    for (size_t k = 0; k < KEPT_MAX && i == KEPT_MAX; k++)
      if (!g_kept[k].used) i = k;
    if (i == KEPT_MAX) {
      // No free slot: the oldest message that is not held gives way.
      for (size_t k = 0; k < KEPT_MAX; k++)
        if (!g_kept[k].held && (i == KEPT_MAX || g_kept[k].order < g_kept[i].order)) i = k;
    }
    if (i == KEPT_MAX) return false;
    Kept& k = g_kept[i];
    k.used = true;
    k.held = held;
    k.handle = handle;
    k.id = id;
    k.order = ++g_kept_order;
    k.whole = true;
    k.count = 0;
  } else {
    i = kept_find(handle, id);
    if (i == KEPT_MAX) return false;
  }
  Kept& k = g_kept[i];
  if (k.count == RESEND_FRAMES) {
    k.whole = false;
    return !k.held;
  }
  memcpy(k.frames[k.count++], frame, FRAME);
  return true;
}

// Sends a kept message's frames; false when one could not go.
bool send_kept(Kept& k) {
  for (size_t i = 0; i < k.count; i++) {
    int64_t r;
    int tries = 0;
    while ((r = send_frame(k.handle, k.frames[i], true)) == -1 && ++tries < RESEND_BUSY_TRIES) {
    }
    if (r != 0) return false;
  }
  return true;
}

// The messages held for the endpoint go out, oldest first (with the token
// when it granted one).
void release_held(uint64_t handle) {
  g_lookups[handle - 1].awaiting = false;
  for (;;) {
    size_t first = KEPT_MAX;
    for (size_t i = 0; i < KEPT_MAX; i++) {
      const Kept& k = g_kept[i];
      if (k.used && k.held && k.handle == handle && (first == KEPT_MAX || k.order < g_kept[first].order)) first = i;
    }
    if (first == KEPT_MAX) return;
    Kept& k = g_kept[first];
    k.held = false;
    if (!send_kept(k)) k.used = false;
  }
}

// Forgets what was kept for a handle whose slot now names another endpoint.
void kept_forget(uint64_t handle) {
  for (Kept& k : g_kept)
    if (k.handle == handle) k.used = false;
}

// A grant: kept for the endpoint when the process holding it sent it; the
// request it names, when it is kept whole, is sent again with the token,
// and the requests held for the grant follow.
void take_grant(const uint8_t* d, const sockaddr_un& from, socklen_t from_len, const ucred* cred) {
  char name[NAME_MAX_ + 1];
  uint64_t handle = 0;
  if (memcmp(d, GRANT_MAGIC, sizeof GRANT_MAGIC) != 0 || !sender_endpoint(from, from_len, cred, name, &handle) ||
      handle == 0)
    return;
  Lookup& l = g_lookups[handle - 1];
  memcpy(l.token, d + sizeof GRANT_MAGIC + 4, HOST_SESSION_TOKEN);
  l.has_token = true;
  size_t i = kept_find(handle, bus_get_u32le(d, sizeof GRANT_MAGIC));
  if (i != KEPT_MAX && g_kept[i].whole && !g_kept[i].held) send_kept(g_kept[i]);
  release_held(handle);
}

}  // namespace

void host_port_keep_senders() {
  g_keep_senders = true;
}

int host_port_take_sender(pid_t* pid) {
  int fd = g_sender_fd;
  if (fd < 0 && g_sender_shared >= 0) fd = fcntl(g_sender_shared, F_DUPFD_CLOEXEC, 0);
  g_sender_fd = -1;
  g_sender_shared = -1;
  if (pid) *pid = g_sender_pid;
  return fd;
}

bool host_port_take_token(uint8_t* token) {
  bool had = g_sender_has_token;
  if (had) memcpy(token, g_sender_token, HOST_SESSION_TOKEN);
  g_sender_has_token = false;
  return had;
}

int64_t host_port_grant(uint64_t handle, uint32_t id, const uint8_t* token) {
  if (handle == 0 || handle > LOOKUP_MAX || !g_lookups[handle - 1].used) return -EBADF;
  uint8_t d[GRANT];
  memcpy(d, GRANT_MAGIC, sizeof GRANT_MAGIC);
  bus_put_u32le(d, sizeof GRANT_MAGIC, id);
  memcpy(d + sizeof GRANT_MAGIC + 4, token, HOST_SESSION_TOKEN);
  return send_datagram(handle, d, sizeof d, false);
}

int64_t host_port_open_held(const char* name, pid_t pid) {
  char checked[NAME_MAX_ + 1];
  if (!name || pid <= 0 || !name_from((uint64_t)name, strnlen(name, NAME_MAX_ + 1), checked)) return -EINVAL;
  // An endpoint looked up before is asked once, not once for its holder and
  // again for its handle.
  size_t known = known_endpoint(checked);
  if (known < LOOKUP_MAX) return g_lookups[known].holder == pid ? (int64_t)(known + 1) : -ECONNREFUSED;
  if (lock_holder(checked) != pid) return -ECONNREFUSED;
  int64_t handle = host_port_open((uint64_t)checked, strlen(checked));
  if (handle > 0 && g_lookups[handle - 1].holder != pid) return -ECONNREFUSED;
  return handle;
}

int64_t host_port_bind(uint64_t name_ptr, uint64_t length, uint64_t) {
  char name[NAME_MAX_ + 1];
  if (!name_from(name_ptr, length, name)) return -EINVAL;
  forget_inherited();
  // One endpoint per process; binding it again is harmless.
  if (g_own.sock >= 0) return strcmp(g_own.name, name) == 0 ? 0 : -EBUSY;
  // A look-up of this name holds its lock file open: closing that later
  // would drop the lock taken here, so it is asked by name from now on.
  for (Lookup& l : g_lookups)
    if (l.used && l.lock_fd >= 0 && !strcmp(l.name, name)) {
      close(l.lock_fd);
      l.lock_fd = -1;
    }
  int locks = host_run_dir("ports.lock");
  if (locks < 0) return locks;
  int lock = openat(locks, name, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  int err = errno;
  close(locks);
  if (lock < 0) return -err;
  // A record lock: it names its holder to anyone who asks (F_GETLK), and a
  // child made by fork does not inherit it.
  struct flock hold;
  memset(&hold, 0, sizeof hold);
  hold.l_type = F_WRLCK;
  hold.l_whence = SEEK_SET;
  if (fcntl(lock, F_SETLK, &hold) != 0) {
    close(lock);
    return -EADDRINUSE;
  }
  int dir = host_run_dir("ports");
  if (dir < 0) {
    close(lock);
    return dir;
  }
  sockaddr_un addr;
  socklen_t addr_len;
  int r = endpoint_address(dir, name, &addr, &addr_len);
  // The lock is ours, so a socket file there was left by an ended process.
  if (r == 0) unlinkat(dir, name, 0);
  int s = r < 0 ? r : new_socket();
  if (s < 0) {
    close(dir);
    close(lock);
    return s;
  }
  int one = 1;
  if (g_keep_senders &&
      (host_config()->ports_pidfd_off || setsockopt(s, SOL_SOCKET, SO_PASSPIDFD_, &one, sizeof one) != 0)) {
    // An older kernel: the arrival time tells a reused process id apart.
    g_pid_fallback = true;
    setsockopt(s, SOL_SOCKET, SO_TIMESTAMPNS, &one, sizeof one);
  }
  if (setsockopt(s, SOL_SOCKET, SO_PASSCRED, &one, sizeof one) != 0 || bind(s, (sockaddr*)&addr, addr_len) != 0) {
    err = errno;
    close(s);
    close(dir);
    close(lock);
    return -err;
  }
  close(dir);
  g_own.sock = s;
  g_own.lock = lock;
  g_own.owner = own_pid();
  strcpy(g_own.name, name);
  return 0;
}

int64_t host_port_open(uint64_t name_ptr, uint64_t length) {
  char name[NAME_MAX_ + 1];
  if (!name_from(name_ptr, length, name)) return -EINVAL;
  // An endpoint looked up before whose process still holds it is the same
  // one: no walk to the folder again (a service looks up its client for
  // every answer).
  size_t known = known_endpoint(name);
  if (known < LOOKUP_MAX) return (int64_t)(known + 1);
  int dir = host_run_dir("ports");
  if (dir < 0) return dir;
  Endpoint e;
  int r = endpoint_at(dir, name, &e);
  // A socket file nobody listens on belongs to an ended process.
  int probe = r < 0 ? -1 : socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (r == 0 && probe < 0) r = -errno;
  if (r == 0 && connect(probe, (sockaddr*)&e.addr, e.len) != 0) r = errno == ECONNREFUSED ? -ECONNREFUSED : -errno;
  if (probe >= 0) close(probe);
  if (r < 0) {
    close(dir);
    return r;
  }
  // Sends go through the folder as this look-up found it.
  ports_dir_set(dir);
  int lock_fd = lock_open(name);
  pid_t holder = lock_fd >= 0 ? holder_at(lock_fd) : lock_holder(name);
  if (holder <= 0) {
    if (lock_fd >= 0) close(lock_fd);
    return -ECONNREFUSED;
  }
  size_t free_slot = LOOKUP_MAX;
  for (size_t i = 0; i < LOOKUP_MAX; i++) {
    Lookup& l = g_lookups[i];
    if (l.used && l.dev == e.dev && l.ino == e.ino && l.holder == holder && !strcmp(l.name, name)) {
      if (lock_fd >= 0) close(lock_fd);
      return (int64_t)(i + 1);
    }
    if (!l.used && free_slot == LOOKUP_MAX) free_slot = i;
  }
  // A full table gives up the slot of an endpoint that is gone.
  for (size_t i = 0; free_slot == LOOKUP_MAX && i < LOOKUP_MAX; i++)
    if (!slot_alive(g_lookups[i])) free_slot = i;
  if (free_slot == LOOKUP_MAX) {
    if (lock_fd >= 0) close(lock_fd);
    return -ENFILE;
  }
  Lookup& l = g_lookups[free_slot];
  if (l.used && l.lock_fd >= 0) close(l.lock_fd);
  l.used = true;
  strcpy(l.name, name);
  l.dev = e.dev;
  l.ino = e.ino;
  l.holder = holder;
  l.has_token = false;
  l.awaiting = false;
  l.lock_fd = lock_fd;
  l.serial = ++g_lookup_serial;
  kept_forget(free_slot + 1);
  return (int64_t)(free_slot + 1);
}

int64_t host_port_send(uint64_t handle, uint64_t frame, uint64_t length) {
  if (handle == 0 || handle > LOOKUP_MAX || !g_lookups[handle - 1].used) return -EBADF;
  if (!frame) return -EFAULT;
  if (length != FRAME) return -EINVAL;
  const uint8_t* f = (const uint8_t*)frame;
  Lookup& l = g_lookups[handle - 1];
  // A request while another waits for the endpoint's grant waits with it.
  bool request = f[BUS_OFF_TYPE] == BUS_TYPE_REQUEST;
  bool first = (f[BUS_OFF_FLAGS] & BUS_FLAG_FIRST) != 0;
  if (request && l.awaiting && !l.has_token) {
    size_t k = first ? KEPT_MAX : kept_find(handle, bus_get_u32le(f, BUS_OFF_ID));
    if ((first || (k != KEPT_MAX && g_kept[k].held)) && keep_frame(handle, f, true)) return 0;
  }
  int64_t r = send_frame(handle, f, true);
  if (r != 0) return r;
  keep_frame(handle, f, false);
  if (request && first && !l.has_token) l.awaiting = true;
  return r;
}

int64_t host_port_send_replies(uint64_t handle, const uint8_t* frames, size_t count) {
  if (handle == 0 || handle > LOOKUP_MAX || !g_lookups[handle - 1].used) return -EBADF;
  if (!frames) return -EFAULT;
  if (count > HOST_PORT_REPLIES_AT_ONCE) count = HOST_PORT_REPLIES_AT_ONCE;
  for (size_t i = 0; i < count; i++)
    if (frames[i * FRAME + BUS_OFF_TYPE] != BUS_TYPE_REPLY) return -EINVAL;
  if (count == 0) return 0;
  int64_t r = send_frames(handle, frames, count, true);
  return r == 0 ? (int64_t)count : r;
}

namespace {

// The frames a datagram of that length holds (0: none, it is no frame) and
// whether a session token follows them.
size_t frames_in(size_t length, bool* token) {
  *token = length % FRAME == HOST_SESSION_TOKEN;
  if (!*token && length % FRAME != 0) return 0;
  size_t n = length / FRAME;
  return n <= FRAMES_MAX ? n : 0;
}

// Hands out the next frame of the datagram at the head of the queue: FRAME
// when there was one (copied to frame, its sender record to sender), 0 when
// the datagram was a grant or held no frame. Sets *done once the datagram
// has nothing more to hand out.
int64_t hand_out(Queued* q, uint64_t frame, uint64_t sender, bool* done) {
  const ucred* cred = q->has_cred ? &q->cred : nullptr;
  bool token;
  size_t count = frames_in(q->length, &token);
  size_t at = q->next++;
  *done = q->next >= count;
  keep_sender(q, at == 0, *done);
  if (q->length == GRANT) {
    take_grant(q->bytes, q->from, q->from_len, cred);
    pid_t granter;
    spend(host_port_take_sender(&granter));
    return 0;
  }
  if (count == 0) return 0;  // not a frame: dropped
  g_sender_has_token = token;
  if (token) memcpy(g_sender_token, q->bytes + count * FRAME, HOST_SESSION_TOKEN);
  memcpy((void*)frame, q->bytes + at * FRAME, FRAME);
  uint8_t record[RECORD];
  fill_sender(record, q->from, q->from_len, cred);
  uint64_t from_handle;
  memcpy(&from_handle, record, sizeof from_handle);
  // An endpoint that answers without granting a session keeps none: the
  // requests held for its grant go out as they are.
  if (from_handle != 0 && g_lookups[from_handle - 1].awaiting) release_held(from_handle);
  if (sender) memcpy((void*)sender, record, RECORD);
  return (int64_t)FRAME;
}

}  // namespace

// The datagrams waiting at the endpoint are taken a batch at a time and
// their frames handed out one per call; a wait begins only when none is
// queued.
int64_t host_port_receive(uint64_t frame, uint64_t capacity, uint64_t sender, uint64_t wait_ms) {
  forget_inherited();
  if (g_own.sock < 0) return -ENOTCONN;
  if (!frame) return -EFAULT;
  if (capacity < FRAME) return -EINVAL;
  bool waited = false;
  for (;;) {
    if (g_queue_count > 0) {
      bool done;
      int64_t r = hand_out(&g_queue[g_queue_head], frame, sender, &done);
      if (done) {
        g_queue_head = (g_queue_head + 1) % RECEIVE_AT_ONCE;
        g_queue_count--;
      }
      if (g_queue_count == 0) spent_close();
      if (r > 0) return r;
      continue;
    }
    int n = queue_fill();
    if (n > 0) continue;
    if (n == -EINTR) return 0;
    if (n != -EAGAIN && n != -EWOULDBLOCK) return n;
    if (waited || wait_ms == 0) return 0;
    waited = true;
    if (host_config()->clock_virtual) {
      // Virtual time: the wait passes at once.
      host_clock_advance_ms(wait_ms);
      return 0;
    }
    pollfd p{g_own.sock, POLLIN, 0};
    int ready = poll(&p, 1, (int)(wait_ms > 60000 ? 60000 : wait_ms));
    if (ready <= 0) return 0;
  }
}
