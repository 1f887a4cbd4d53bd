// Writes that fail part-way, as on a full disk.
#pragma once
#include <signal.h>
#include <sys/resource.h>

#include <functional>

// Runs fn with writes past `bytes` failing (EFBIG). Only the soft limit is
// lowered: lowering the hard one could not be undone without root.
inline void with_file_size_limit(rlim_t bytes, const std::function<void()>& fn) {
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit lim = {bytes, old.rlim_max};
  setrlimit(RLIMIT_FSIZE, &lim);
  fn();
  setrlimit(RLIMIT_FSIZE, &old);
}
