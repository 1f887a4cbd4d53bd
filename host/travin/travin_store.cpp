// The service's small persistent records and the request's pair lines.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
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
  if (g_refused.count(path)) return g_good[path];
  std::string text;
  // One byte more than the limit tells a file that is too large.
  root_file_read(path.c_str(), &text, TRAVIN_FILE_MAX + 1);
  if (text.size() > TRAVIN_FILE_MAX) {
    g_refused.insert(path);
    travin_report(too_large(path, file_size(path)));
    return g_good[path];
  }
  g_good[path] = text;
  return text;
}

bool travin_write(const std::string& path, const std::string& text) {
  if (g_refused.count(path) || text.size() > TRAVIN_FILE_MAX) return false;
  if (!root_file_replace(path.c_str(), text, TRAVIN_FILE_MODE)) return false;
  g_good[path] = text;
  return true;
}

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
