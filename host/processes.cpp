// The kernel's process table: the system processes this host stands in for
// (fixed names and pids, they run nowhere) and the root's own programs that
// run on this machine. A program of the root registers itself, or is
// registered by the process that started it, as a file <root>/run/procs/<pid>
// holding its name and the start time Linux gives the process; an entry
// whose process has ended, or whose pid now belongs to another process, is
// left out and its file removed. The calling program is always listed.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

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

// Reads one registration; true when it names the live process of that pid.
// A file that does not match (ended, pid reused) is removed; one not fully
// written yet is only skipped.
bool registered(int dir, const char* file, HostProcess* p) {
  char* end = nullptr;
  long long pid = strtoll(file, &end, 10);
  if (end == file || *end || pid <= 0) return false;
  int fd = openat(dir, file, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[96];
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return false;
  buf[n] = 0;
  char name[64];
  unsigned long long want = 0, have = 0;
  if (sscanf(buf, "%63s %llu", name, &want) != 2) return false;
  if (!start_time(pid, &have) || have != want) {
    unlinkat(dir, file, 0);
    return false;
  }
  p->pid = pid;
  p->state = PROC_RUNNING;
  clean_name(name, p->name);
  return true;
}

void sort_by_pid(HostProcess* p, unsigned n) {
  for (unsigned i = 1; i < n; i++)
    for (unsigned j = i; j > 0 && p[j - 1].pid > p[j].pid; j--) {
      HostProcess t = p[j];
      p[j] = p[j - 1];
      p[j - 1] = t;
    }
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
  HostProcess live[HOST_PROC_SLOTS];
  unsigned n_live = 0;
  int64_t self = getpid();
  bool self_named = false;
  int dir = host_run_dir(PROCS_DIR);
  if (dir >= 0) {
    int fd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!d && fd >= 0) close(fd);
    while (d && n_live < HOST_PROC_SLOTS) {
      dirent* e = readdir(d);
      if (!e) break;
      if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
      if (registered(dir, e->d_name, &live[n_live])) {
        self_named = self_named || live[n_live].pid == self;
        n_live++;
      }
    }
    if (d) closedir(d);
    close(dir);
  }
  if (!self_named) {
    if (n_live == HOST_PROC_SLOTS) n_live--;
    live[n_live].pid = self;
    live[n_live].state = PROC_RUNNING;
    own_name(live[n_live].name);
    n_live++;
  }
  sort_by_pid(live, n_live);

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

bool host_process_listed(int64_t pid) {
  HostProcess table[HOST_PROC_SLOTS];
  unsigned n = host_process_table(table, HOST_PROC_SLOTS);
  for (unsigned i = 0; i < n; i++)
    if (table[i].pid == pid) return true;
  return false;
}
