/*
 * Opens, tests and changes paths inside the root through host_open_in_root or, to make, rename or
 * remove a name, through the descriptor host_open_parent gives for its folder. Both writers go
 * through open_making_dirs, which falls back on root_make_dirs when the first open answers
 * -ENOENT. The text splitters touch no files. No state is kept between calls.
 */
#include "host/root_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "host/host.h"

bool root_file_read(const char* path, std::string* out, size_t max) {
  out->clear();
  int fd = host_open_in_root(path, O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  char buf[4096];
  ssize_t n;
  while (out->size() < max && (n = read(fd, buf, sizeof buf)) > 0) out->append(buf, (size_t)n);
  close(fd);
  // The loop adds whole chunks and may overshoot: with max 5000, two full reads of a 9000-byte
  // file give 8192 bytes, cut here to 5000.
  if (out->size() > max) out->resize(max);
  return true;
}

bool root_make_dirs(const char* path, int mode) {
  std::string p = path;
  for (size_t i = 1; i <= p.size(); i++) {
    // Stops at each later slash and at the end, so "/a/b" makes "/a" first and then "/a/b".
    if (i < p.size() && p[i] != '/') continue;
    std::string part = p.substr(0, i);
    char last[256];
    int dir = host_open_parent(part.c_str(), last, sizeof last);
    if (dir < 0) return false;
    // The result is not looked at, since a folder that already exists is no failure; root_is_dir
    // decides at the end.
    mkdirat(dir, last, (mode_t)mode);
    close(dir);
  }
  return root_is_dir(path);
}

namespace {

// Opens a file to write, making its folders first when they are missing.
int open_making_dirs(const char* path, int flags, int mode) {
  int fd = host_open_in_root(path, flags, mode);
  if (fd != -ENOENT) return fd;
  std::string dir_path = path;
  size_t slash = dir_path.rfind('/');
  if (slash != std::string::npos && slash > 0) root_make_dirs(dir_path.substr(0, slash).c_str());
  return host_open_in_root(path, flags, mode);
}

}  // namespace

bool root_file_replace(const char* path, const std::string& text, int mode) {
  char tmp[512];
  // The process id keeps two processes from writing the same new file, and staying in the target's
  // folder lets renameat swap it in as one step.
  snprintf(tmp, sizeof tmp, "%s.new%d", path, (int)getpid());
  int fd = open_making_dirs(tmp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == (ssize_t)text.size();
  close(fd);
  char last[256], last_tmp[256];
  int dir = ok ? host_open_parent(path, last, sizeof last) : -1;
  int dir_tmp = ok ? host_open_parent(tmp, last_tmp, sizeof last_tmp) : -1;
  ok = dir >= 0 && dir_tmp >= 0 && renameat(dir_tmp, last_tmp, dir, last) == 0;
  if (!ok && dir_tmp >= 0) unlinkat(dir_tmp, last_tmp, 0);
  if (dir >= 0) close(dir);
  if (dir_tmp >= 0) close(dir_tmp);
  return ok;
}

bool root_file_append(const char* path, const std::string& text, int mode) {
  int fd = open_making_dirs(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, mode);
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == (ssize_t)text.size();
  close(fd);
  return ok;
}

bool root_is_dir(const char* path) {
  int fd = host_open_in_root(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool root_exists(const char* path) {
  // O_PATH needs no read permission on the file itself, so an unreadable file still counts as
  // existing.
  int fd = host_open_in_root(path, O_PATH | O_CLOEXEC, 0);
  if (fd < 0) return false;
  close(fd);
  return true;
}

std::vector<std::string> root_text_lines(const std::string& text) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    // For "a\n\nb" the second line feed is found at pos itself, so no empty line is added.
    if (end > pos) out.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

namespace {
bool is_blank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }
}  // namespace

std::vector<std::string> root_text_words(const std::string& line) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && is_blank(line[pos])) pos++;
    size_t end = pos;
    while (end < line.size() && !is_blank(line[end])) end++;
    // After trailing blanks end equals pos, and no empty word is added.
    if (end > pos) out.push_back(line.substr(pos, end - pos));
    pos = end;
  }
  return out;
}
