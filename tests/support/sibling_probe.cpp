// A sibling program for tests to put in place of a real one: it reports what
// it was started with, as Linux shows it to anyone on the machine, on its
// standard output and appended to /host/probe.log in the root:
//   args [ARG] [ARG] ...      its command line as /proc/self/cmdline holds it
//   fd N TARGET               every descriptor it holds, one a line
//   stdin [TEXT]              what came on a piped standard input ("\n" as "|")
//   end
// and ends with status 0.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string read_all(int fd) {
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, (size_t)n);
  return text;
}

}  // namespace

int main() {
  // The descriptors first, before this program opens any of its own.
  std::string fds;
  DIR* d = opendir("/proc/self/fd");
  if (d) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.' || atoi(e->d_name) == dirfd(d)) continue;
      char target[512] = {};
      std::string link = std::string("/proc/self/fd/") + e->d_name;
      ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
      fds += std::string("fd ") + e->d_name + " " + (n > 0 ? std::string(target, (size_t)n) : "?") + "\n";
    }
    closedir(d);
  }
  std::string report = "args";
  int cmd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (cmd >= 0) {
    std::string line = read_all(cmd);
    close(cmd);
    for (size_t start = 0; start < line.size();) {
      size_t end = line.find('\0', start);
      if (end == std::string::npos) end = line.size();
      report += " [" + line.substr(start, end - start) + "]";
      start = end + 1;
    }
  }
  report += "\n" + fds;
  struct stat st;
  if (fstat(0, &st) == 0 && S_ISFIFO(st.st_mode)) {
    std::string in = read_all(0);
    for (char& c : in)
      if (c == '\n') c = '|';
    report += "stdin [" + in + "]\n";
  }
  report += "end\n";
  if (write(1, report.data(), report.size()) < 0) return 1;
  const char* root = getenv("IVRA_ROOT");
  if (root) {
    int log = open((std::string(root) + "/host/probe.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log >= 0) {
      if (write(log, report.data(), report.size()) < 0) return 1;
      close(log);
    }
  }
  return 0;
}
