// A root folder for harnesses whose readers take files: made once per run,
// each input written into it before the reader runs.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/host.h"

inline std::string& fuzz_root() {
  static std::string root;
  if (root.empty()) {
    char tmpl[] = "/tmp/ivra-fuzz-XXXXXX";
    if (!mkdtemp(tmpl)) abort();
    root = tmpl;
    chmod(root.c_str(), 0755);
    if (!host_set_root(root.c_str())) abort();
  }
  return root;
}

// Writes bytes to a path inside the root, making its folders.
inline void fuzz_put(const std::string& rel, const uint8_t* data, size_t size) {
  std::string path = fuzz_root() + rel;
  for (size_t i = 1; i < path.size(); i++)
    if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) abort();
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n <= 0) abort();
    data += n;
    size -= (size_t)n;
  }
  close(fd);
}

// Splits an input at its first 0xFF byte (or the middle when there is none).
inline size_t fuzz_split(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; i++)
    if (data[i] == 0xFF) return i;
  return size / 2;
}
