// The kernel's process table: the system processes this host stands in for
// (fixed names and pids, they run nowhere) and the root's own programs that
// run on this machine. A program of the root registers itself, or is
// registered by the process that started it, as a file <root>/run/procs/<pid>
// holding its name and the start time Linux gives the process; an entry
// whose process has ended, or whose pid now belongs to another process, is
// left out and its file removed. The calling program is always listed.
//
// Pages ask the table cell by cell, so the table read last is kept and
// answered from while it provably still holds: the procs folder is the same
// folder with the same times, and every listed process still runs (a pidfd
// per process, which never names a reused pid, all polled at once).
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "host/host_internal.h"
#include "host/ports_internal.h"

namespace {

constexpr const char* PROCS_DIR = "procs";
constexpr uint64_t PROC_RUNNING = 3;
constexpr uint64_t PROC_SLEEPING = 1;

struct StandIn {
  const char* name;
  int64_t pid;
  uint64_t state;
};
// The system around the program; quillo, the assistant, is idle.
constexpr StandIn STAND_INS[] = {
    {"init", 1, PROC_RUNNING},     {"fenster", 7, PROC_RUNNING}, {"taskbar", 15, PROC_RUNNING},
    {"post", 34, PROC_RUNNING},    {"quillo", 21, PROC_SLEEPING},
};

// The start time of a live process in clock ticks since boot (field 22 of
// /proc/<pid>/stat); false when there is no such process or it has ended
// and waits to be reaped.
bool start_time(int64_t pid, unsigned long long* ticks) {
  if (pid <= 0 || pid > 0x7fffffff) return false;
  char path[48], buf[1024];
  snprintf(path, sizeof path, "/proc/%lld/stat", (long long)pid);
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return false;
  buf[n] = 0;
  // The name in parentheses may hold blanks: the fields go on after the last ')'.
  char* p = strrchr(buf, ')');
  if (!p || p[1] != ' ') return false;
  p += 2;
  if (*p == 'Z' || *p == 'X') return false;
  for (int field = 3; field < 22; field++) {
    p = strchr(p, ' ');
    if (!p) return false;
    p++;
  }
  char* end = nullptr;
  *ticks = strtoull(p, &end, 10);
  return end != p;
}

// A name as the table shows it: one word of printable bytes, at most 23.
void clean_name(const char* in, char out[HOST_PROC_NAME_CAP]) {
  size_t n = 0;
  for (; in[n] && n + 1 < HOST_PROC_NAME_CAP; n++) {
    unsigned char ch = (unsigned char)in[n];
    out[n] = ch > ' ' && ch < 127 && ch != '/' ? (char)ch : '_';
  }
  out[n] = 0;
}

// The caller's own name when it registered none: its executable's name.
void own_name(char out[HOST_PROC_NAME_CAP]) {
  char buf[64] = {};
  int fd = open("/proc/self/comm", O_RDONLY | O_CLOEXEC);
  ssize_t n = fd >= 0 ? read(fd, buf, sizeof buf - 1) : -1;
  if (fd >= 0) close(fd);
  if (n > 0 && buf[n - 1] == '\n') n--;
  buf[n > 0 ? n : 0] = 0;
  clean_name(n > 0 ? buf : "program", out);
}

enum Entry {
  ENTRY_LISTED,   // names the live process of its pid
  ENTRY_DROPPED,  // no entry, or a stale one (now removed)
  ENTRY_UNSURE,   // not readable or not fully written yet: skipped, and it may
                  // change without the folder changing
};

// Reads one registration. A file that does not match (ended, pid reused) is
// removed; one not fully written yet is only skipped. A listed process other
// than the caller gets a pidfd in *pidfd (-1 when none could be opened),
// taken before its start time is checked, so that it names that process.
Entry registered(int dir, const char* file, int64_t self, HostProcess* p, int* pidfd) {
  *pidfd = -1;
  char* end = nullptr;
  long long pid = strtoll(file, &end, 10);
  if (end == file || *end || pid <= 0) return ENTRY_DROPPED;
  int fd = openat(dir, file, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return ENTRY_UNSURE;
  char buf[96];
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return ENTRY_UNSURE;
  buf[n] = 0;
  char name[64];
  unsigned long long want = 0, have = 0;
  if (sscanf(buf, "%63s %llu", name, &want) != 2) return ENTRY_UNSURE;
  int pfd = pid == self || pid > 0x7fffffff ? -1 : (int)syscall(SYS_pidfd_open, (pid_t)pid, 0);
  if (!start_time(pid, &have) || have != want) {
    if (pfd >= 0) close(pfd);
    unlinkat(dir, file, 0);
    return ENTRY_DROPPED;
  }
  *pidfd = pfd;
  p->pid = pid;
  p->state = PROC_RUNNING;
  clean_name(name, p->name);
  return ENTRY_LISTED;
}

void sort_by_pid(HostProcess* p, unsigned n) {
  for (unsigned i = 1; i < n; i++)
    for (unsigned j = i; j > 0 && p[j - 1].pid > p[j].pid; j--) {
      HostProcess t = p[j];
      p[j] = p[j - 1];
      p[j - 1] = t;
    }
}

// The procs folder as it was when a table was read from it.
struct Stamp {
  dev_t dev;
  ino_t ino;
  timespec mtime, ctime;
};

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool same_stamp(const Stamp& a, const Stamp& b) {
  return a.dev == b.dev && a.ino == b.ino && same_time(a.mtime, b.mtime) && same_time(a.ctime, b.ctime);
}

Stamp stamp_of(const struct stat& st) { return Stamp{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim}; }

// Whether any later change of the folder must change this time: it lies
// before `before` (the coarse clock the file system stamps with, read before
// the folder's times were taken) by at least the file system's granularity,
// guessed from the time's trailing decimal zeros (whole seconds where the
// file system keeps no fractions). A change in the same tick as the read
// could otherwise leave the time as it was.
bool settled(const timespec& t, const timespec& before) {
  int64_t grain = 1;
  if (t.tv_nsec == 0) {
    grain = 1000000000;
  } else {
    for (long ns = t.tv_nsec; ns % 10 == 0; ns /= 10) grain *= 10;
  }
  int64_t at = (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
  int64_t now = (int64_t)before.tv_sec * 1000000000 + before.tv_nsec;
  return at <= now - grain;
}

// The table read last, with what proves it still holds. Only the process
// that read it trusts it: a child made by fork closes its copies of the
// pidfds and reads anew (it is itself the caller to list, too).
struct Kept {
  int64_t reader = 0;  // the pid that read it
  bool valid = false;
  Stamp folder{};
  unsigned n_live = 0;
  HostProcess live[HOST_PROC_SLOTS];  // the programs, the caller among them, by pid
  unsigned n_pidfds = 0;
  int pidfds[HOST_PROC_SLOTS];        // close-on-exec, one per listed program but the caller
};
Kept g_kept;
uint64_t g_reads = 0;

void drop_kept() {
  for (unsigned i = 0; i < g_kept.n_pidfds; i++) close(g_kept.pidfds[i]);
  g_kept.n_pidfds = 0;
  g_kept.valid = false;
}

// True when the kept table is still the table: the folder's times are the
// ones taken before that read and no listed process has ended since.
bool kept_holds() {
  if (!g_kept.valid) return false;
  int root = host_root_fd();
  struct stat st;
  if (root < 0 || fstatat(root, "run/procs", &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (!same_stamp(stamp_of(st), g_kept.folder)) return false;
  if (g_kept.n_pidfds == 0) return true;
  pollfd fds[HOST_PROC_SLOTS];
  for (unsigned i = 0; i < g_kept.n_pidfds; i++) fds[i] = pollfd{g_kept.pidfds[i], POLLIN, 0};
  return poll(fds, g_kept.n_pidfds, 0) == 0;
}

// Reads the table from the procs folder into g_kept, which is trusted for
// the next calls only when nothing in it can change unseen.
void read_table(int64_t self) {
  drop_kept();
  g_reads++;
  HostProcess* live = g_kept.live;
  unsigned n_live = 0;
  bool self_named = false;
  bool trusted = true;
  timespec before{};
  clock_gettime(CLOCK_REALTIME_COARSE, &before);
  int dir = host_run_dir(PROCS_DIR);
  if (dir >= 0) {
    struct stat st;
    if (fstat(dir, &st) == 0) {
      g_kept.folder = stamp_of(st);
      trusted = settled(st.st_mtim, before) && settled(st.st_ctim, before);
    } else {
      trusted = false;
    }
    int fd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!d && fd >= 0) close(fd);
    if (!d) trusted = false;
    while (d && n_live < HOST_PROC_SLOTS) {
      dirent* e = readdir(d);
      if (!e) break;
      if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
      int pidfd = -1;
      Entry got = registered(dir, e->d_name, self, &live[n_live], &pidfd);
      if (got == ENTRY_UNSURE) trusted = false;
      if (got != ENTRY_LISTED) continue;
      if (live[n_live].pid == self) {
        self_named = true;
      } else if (pidfd >= 0) {
        g_kept.pidfds[g_kept.n_pidfds++] = pidfd;
      } else {
        trusted = false;
      }
      n_live++;
    }
    if (d) closedir(d);
    close(dir);
  } else {
    trusted = false;
  }
  if (!self_named) {
    if (n_live == HOST_PROC_SLOTS) n_live--;
    live[n_live].pid = self;
    live[n_live].state = PROC_RUNNING;
    own_name(live[n_live].name);
    n_live++;
  }
  sort_by_pid(live, n_live);
  g_kept.n_live = n_live;
  g_kept.valid = trusted;
  if (!trusted) drop_kept();
}

}  // namespace

bool host_process_register(int64_t pid, const char* name) {
  unsigned long long ticks = 0;
  if (!name || !start_time(pid, &ticks)) return false;
  char clean[HOST_PROC_NAME_CAP];
  clean_name(name, clean);
  int dir = host_run_dir(PROCS_DIR);
  if (dir < 0) return false;
  char file[32], tmp[40], line[64];
  snprintf(file, sizeof file, "%lld", (long long)pid);
  snprintf(tmp, sizeof tmp, ".%lld.new", (long long)pid);
  int len = snprintf(line, sizeof line, "%s %llu\n", clean, ticks);
  // Written aside and renamed, so a reader never sees half a line.
  int fd = openat(dir, tmp, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  bool ok = fd >= 0 && write(fd, line, (size_t)len) == len;
  if (fd >= 0) close(fd);
  ok = ok && renameat(dir, tmp, dir, file) == 0;
  if (!ok) unlinkat(dir, tmp, 0);
  close(dir);
  return ok;
}

unsigned host_process_table(HostProcess* out, unsigned cap) {
  int64_t self = getpid();
  if (g_kept.reader != self) {
    // Inherited through fork: the copies are this process's own to close.
    drop_kept();
    g_kept.reader = self;
  }
  if (!kept_holds()) read_table(self);
  const HostProcess* live = g_kept.live;
  unsigned n_live = g_kept.n_live;

  unsigned n = 0;
  // A stand-in gives way to a real program that holds its pid.
  for (const StandIn& s : STAND_INS) {
    bool taken = false;
    for (unsigned i = 0; i < n_live; i++) taken = taken || live[i].pid == s.pid;
    if (taken || n >= cap) continue;
    out[n].pid = s.pid;
    out[n].state = s.state;
    clean_name(s.name, out[n].name);
    n++;
  }
  for (unsigned i = 0; i < n_live && n < cap; i++) out[n++] = live[i];
  return n;
}

uint64_t host_process_table_reads() { return g_reads; }

bool host_process_listed(int64_t pid) {
  HostProcess table[HOST_PROC_SLOTS];
  unsigned n = host_process_table(table, HOST_PROC_SLOTS);
  for (unsigned i = 0; i < n; i++)
    if (table[i].pid == pid) return true;
  return false;
}
