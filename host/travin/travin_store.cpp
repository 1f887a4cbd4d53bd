// The service's small persistent records and the request's pair lines.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <map>
#include <set>

#include "host/host.h"
#include "host/root_files.h"
#include "host/travin/travin.h"

namespace {

constexpr const char* STATE = "/var/travin/state";

// The last text read from or written to each state file, and the files
// refused for being too large.
std::map<std::string, std::string> g_good;
std::set<std::string> g_refused;

// What a file was when its text in g_good was read from it. The text stands
// for the file while the file is still that one: same inode, size and
// times, and last changed before the read began (a change in the clock
// tick of the read could leave the times as they were).
struct Seen {
  dev_t dev;
  ino_t ino;
  off_t size;
  timespec mtime, ctime;
  timespec read_at;  // the file system's clock before the read
};
std::map<std::string, Seen> g_seen;

// Within a request files are looked at once: a text looked at or written in
// the request stands for the rest of it, and for the other requests of its
// pass. Outside one (g_within false) every read looks.
uint64_t g_request = 1;
uint64_t g_pass = 0;
bool g_within = false;
std::map<std::string, uint64_t> g_current;

// Files whose text in g_good is newer than the file: written at the flush.
std::set<std::string> g_later;

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }
bool before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

enum Look { LOOK_FILE, LOOK_MISSING, LOOK_OTHER };

// The file as it is now: a file (*st filled), missing, or something else.
Look look(const std::string& path, struct stat* st) {
  int fd = host_open_in_root(path.c_str(), O_PATH | O_CLOEXEC, 0);
  if (fd == -ENOENT) return LOOK_MISSING;
  if (fd < 0) return LOOK_OTHER;
  bool ok = fstat(fd, st) == 0 && S_ISREG(st->st_mode);
  close(fd);
  return ok ? LOOK_FILE : LOOK_OTHER;
}

// True when the text kept for the path is still the file's.
bool unchanged(const std::string& path, const struct stat& st) {
  auto it = g_seen.find(path);
  if (it == g_seen.end()) return false;
  const Seen& s = it->second;
  return s.dev == st.st_dev && s.ino == st.st_ino && s.size == st.st_size && same_time(s.mtime, st.st_mtim) &&
         same_time(s.ctime, st.st_ctim) && before(st.st_mtim, s.read_at) && before(st.st_ctim, s.read_at);
}

// The file's size; -1 when it cannot be looked at (missing, say).
long long file_size(const std::string& path) {
  int fd = host_open_in_root(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) return -1;
  struct stat st;
  long long size = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? (long long)st.st_size : -1;
  close(fd);
  return size;
}

std::string too_large(const std::string& path, long long size) {
  return "travin: " + path + " holds " + std::to_string(size) + " bytes, more than the " +
         std::to_string(TRAVIN_FILE_MAX) + " the service keeps; it is refused and left as it is";
}

}  // namespace

void travin_report(const std::string& line) {
  fprintf(stderr, "%s\n", line.c_str());
  root_file_append(TRAVIN_LOG, line + "\n", TRAVIN_FILE_MODE);
}

std::string travin_escape(const std::string& text, size_t max) {
  static const char HEX[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    bool plain = c > 0x20 && c < 0x7f && c != '=' && c != '\\';
    size_t need = plain ? 1 : 4;
    if (out.size() + need > max) break;
    if (plain) {
      out += (char)c;
    } else {
      out += "\\x";
      out += HEX[c >> 4];
      out += HEX[c & 15];
    }
  }
  return out;
}

namespace {

// The state files there are: the fixed ones and every app's.
std::vector<std::string> state_files() {
  std::vector<std::string> paths;
  for (const char* name : {"settings", "state", "pending", "undo", "audit", "rights", "clients", "update"})
    paths.push_back(std::string(TRAVIN_DIR) + "/" + name);
  int dir = host_open_in_root((std::string(TRAVIN_DIR) + "/apps").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  DIR* d = dir >= 0 ? fdopendir(dir) : nullptr;
  if (!d && dir >= 0) close(dir);
  for (dirent* e; d && (e = readdir(d));)
    if (e->d_name[0] != '.') paths.push_back(std::string(TRAVIN_DIR) + "/apps/" + e->d_name);
  if (d) closedir(d);
  return paths;
}

// Takes every permission bit outside `keep` away from the file or folder
// (never through a link) and reports it.
void narrow(const std::string& path, mode_t keep) {
  int fd = host_open_in_root(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) return;
  struct stat st;
  if (fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) && (st.st_mode & 07777 & ~keep) != 0 &&
      fchmod(fd, st.st_mode & keep) == 0) {
    char line[64];
    snprintf(line, sizeof line, "%04o to %04o", (unsigned)(st.st_mode & 07777), (unsigned)(st.st_mode & keep));
    travin_report("travin: " + path + " narrowed from mode " + line);
  }
  close(fd);
}

}  // namespace

void travin_narrow_modes() {
  std::string apps = std::string(TRAVIN_DIR) + "/apps";
  root_make_dirs("/var");
  root_make_dirs(apps.c_str(), TRAVIN_DIR_MODE);
  root_make_dirs("/host/log");
  narrow(TRAVIN_DIR, TRAVIN_DIR_MODE);
  narrow(apps, TRAVIN_DIR_MODE);
  // The log's folder is shared with the sibling programs' logs: only its
  // write bits for others are taken.
  narrow("/host/log", 0755);
  narrow(TRAVIN_LOG, TRAVIN_FILE_MODE);
  for (const std::string& path : state_files()) narrow(path, TRAVIN_FILE_MODE);
}

bool travin_state_files_fit() {
  bool fit = true;
  for (const std::string& path : state_files()) {
    long long size = file_size(path);
    if (size > (long long)TRAVIN_FILE_MAX) {
      travin_report(too_large(path, size));
      fit = false;
    }
  }
  return fit;
}

bool travin_pair(const TravinRequest& r, const char* name, std::string* value) {
  std::string prefix = std::string(name) + "=";
  for (const std::string& line : r.lines)
    if (line.compare(0, prefix.size(), prefix) == 0) {
      *value = line.substr(prefix.size());
      return true;
    }
  return false;
}

std::string travin_read(const std::string& path) {
  if (g_refused.count(path) || g_later.count(path)) return g_good[path];
  auto current = g_current.find(path);
  if (g_within && current != g_current.end() && current->second == g_request) return g_good[path];
  // A file not changed since it was read is not read again.
  struct stat st;
  Look seen = look(path, &st);
  g_current[path] = g_request;
  if (seen == LOOK_FILE && unchanged(path, st)) return g_good[path];
  g_seen.erase(path);
  if (seen == LOOK_MISSING) return g_good[path] = "";
  timespec read_at;
  clock_gettime(CLOCK_REALTIME_COARSE, &read_at);
  std::string text;
  // One byte more than the limit tells a file that is too large.
  root_file_read(path.c_str(), &text, TRAVIN_FILE_MAX + 1);
  if (text.size() > TRAVIN_FILE_MAX) {
    g_refused.insert(path);
    travin_report(too_large(path, file_size(path)));
    return g_good[path];
  }
  g_good[path] = text;
  // The look came before the read: a change between them shows as another
  // file next time.
  if (seen == LOOK_FILE) g_seen[path] = Seen{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, read_at};
  return text;
}

bool travin_write(const std::string& path, const std::string& text) {
  if (g_refused.count(path) || text.size() > TRAVIN_FILE_MAX) return false;
  g_later.erase(path);
  g_seen.erase(path);
  if (!root_file_replace(path.c_str(), text, TRAVIN_FILE_MODE)) {
    g_current.erase(path);
    return false;
  }
  g_good[path] = text;
  g_current[path] = g_request;
  return true;
}

bool travin_write_later(const std::string& path, const std::string& text) {
  if (g_refused.count(path) || text.size() > TRAVIN_FILE_MAX) return false;
  g_good[path] = text;
  g_later.insert(path);
  return true;
}

void travin_flush() {
  std::vector<std::string> later(g_later.begin(), g_later.end());
  for (const std::string& path : later) travin_write(path, g_good[path]);  // each leaves g_later
}

void travin_request_begin(uint64_t pass) {
  // The requests of one pass all arrived before any was answered: a file
  // looked at for one of them is what the others would have found.
  if (pass == 0 || pass != g_pass) g_request++;
  g_pass = pass;
  g_within = true;
}

void travin_request_end() { g_within = false; }

std::string travin_record_get(const std::string& text, const std::string& key) {
  std::string prefix = key + "=";
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    if (text.compare(pos, prefix.size(), prefix) == 0) return text.substr(pos + prefix.size(), end - pos - prefix.size());
    pos = end + 1;
  }
  return "";
}

void travin_record_put(std::string* text, const std::string& key, const std::string& value) {
  std::string prefix = key + "=", out;
  bool done = false;
  size_t pos = 0;
  while (pos < text->size()) {
    size_t end = text->find('\n', pos);
    if (end == std::string::npos) end = text->size();
    std::string line = text->substr(pos, end - pos);
    pos = end + 1;
    if (line.compare(0, prefix.size(), prefix) == 0) {
      if (done) continue;
      line = prefix + value;
      done = true;
    }
    if (!line.empty()) out += line + "\n";
  }
  if (!done) out += prefix + value + "\n";
  *text = out;
}

uint64_t travin_next_id() {
  std::string state = travin_read(STATE);
  uint64_t id = strtoull(travin_record_get(state, "next_id").c_str(), nullptr, 10);
  if (id == 0) id = 1;
  travin_record_put(&state, "next_id", std::to_string(id + 1));
  travin_write(STATE, state);
  return id;
}

int64_t travin_time_hundredths() {
  std::string state = travin_read(STATE);
  int64_t now = host_clock_epoch_now();
  std::string epoch = travin_record_get(state, "epoch");
  if (epoch.empty()) {
    travin_record_put(&state, "epoch", std::to_string(now));
    travin_write(STATE, state);
    return 0;
  }
  return (now - atoll(epoch.c_str())) * 100;
}
