/*
 * Gives a test a folder that serves as the host layer's root, fills it on request and deletes it
 * at the end of the scope. The constructor registers the folder with the host layer;
 * populate_default then copies the default tree, fonts and programs, and finally writes the
 * configuration that host_conf reloads. run_program starts a separate process, which learns of the
 * root through IVRA_ROOT and not through this process's host layer. conf_value picks single values
 * out of key=value text.
 */
#include "tests/support/temp_root.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/host.h"

namespace fs = std::filesystem;

// A root folder as on the machine: everyone may search it.
TempRoot::TempRoot() : TempRoot(std::string()) {}

TempRoot::TempRoot(const std::string& made) {
  if (made.empty()) {
    char tmpl[] = "/tmp/ivra-root-XXXXXX";
    char* p = mkdtemp(tmpl);
    path = p ? p : "";
  } else {
    path = made;
  }
  // mkdtemp creates the folder with mode 0700, so access for others has to be added afterwards.
  if (!path.empty()) chmod(path.c_str(), 0755);
  host_set_root(path.c_str());
}

TempRoot::~TempRoot() {
  // With an error code remove_all reports file system errors there instead of throwing out of the
  // destructor.
  std::error_code ec;
  fs::remove_all(path, ec);
}

// This is plain concatenation, so rel must begin with a slash: "/tmp/r" and "/bin/x" give
// "/tmp/r/bin/x".
std::string TempRoot::host_path(const std::string& rel) const { return path + rel; }

void TempRoot::write(const std::string& rel, const std::string& content) const {
  fs::create_directories(fs::path(host_path(rel)).parent_path());
  std::ofstream f(host_path(rel), std::ios::binary | std::ios::trunc);
  f << content;
}

// A file that cannot be opened reads as an empty string; exists tells it apart from an empty file.
std::string TempRoot::read(const std::string& rel) const {
  std::ifstream f(host_path(rel), std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool TempRoot::exists(const std::string& rel) const {
  // lstat does not follow links, so a symbolic link counts as existing even when its target does
  // not.
  struct stat st;
  return lstat(host_path(rel).c_str(), &st) == 0;
}

void TempRoot::mkdir(const std::string& rel) const { fs::create_directories(host_path(rel)); }

void TempRoot::remove(const std::string& rel) const {
  std::error_code ec;
  fs::remove_all(host_path(rel), ec);
}

void TempRoot::populate_default() const {
  fs::copy(source_dir() + "/root", path, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const char* fonts[][2] = {
      {"DejaVuSans.ttf", "/lib/sans.ttf"},         {"DejaVuSansMono.ttf", "/lib/mono.ttf"},
      {"DejaVuSans-Bold.ttf", "/lib/bold.ttf"},    {"DejaVuSerif.ttf", "/lib/serif.ttf"},
      {"DejaVuSerif-Bold.ttf", "/lib/serifb.ttf"},
  };
  fs::create_directories(path + "/lib");
  for (auto& f : fonts) {
    // A font that is not installed is skipped through the error code, while a failed copy of the
    // default tree above throws.
    std::error_code ec;
    fs::copy_file(std::string("/usr/share/fonts/truetype/dejavu/") + f[0], path + f[1],
                  fs::copy_options::overwrite_existing, ec);
  }
  install_programs();
  // Tests never open windows on the developer's display, and see the same
  // look whatever the hour they run at: the clock starts at a fixed midday
  // (2026-06-15 12:00 UTC), so the automatic theme mode is always light.
  host_conf("wm=headless\nclock_epoch=1781524800");
}

void TempRoot::install_programs() const {
  std::string settings = settings_binary();
  // The programs are looked for next to the settings binary: "/b/settings" leads to "/b/rootbin".
  // If that folder cannot be opened, the loop below has no entries.
  std::string built = settings.substr(0, settings.rfind('/')) + "/rootbin";
  fs::create_directories(path + "/bin");
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(built, ec))
    if (entry.is_regular_file()) {
      std::string to = path + "/bin/" + entry.path().filename().string();
      fs::copy_file(entry.path(), to, fs::copy_options::overwrite_existing, ec);
      // chmod sets the mode exactly, whatever the umask or the mode of the built file.
      chmod(to.c_str(), 0755);
    }
  // Programs count as the root's own only where no one else may write.
  chmod((path + "/bin").c_str(), 0755);
}

// The folder of rel must exist before this call, as none is made here.
void TempRoot::install_probe(const std::string& rel) const {
  std::error_code ec;
  fs::copy_file(IVRA_PROBE_BIN, host_path(rel), fs::copy_options::overwrite_existing, ec);
  chmod(host_path(rel).c_str(), 0755);
}

void TempRoot::host_conf(const std::string& lines) const {
  // The file is rewritten as its old text plus the new lines and a line feed, so the next call
  // starts on a line of its own.
  std::string old = exists("/host/host.conf") ? read("/host/host.conf") : "";
  write("/host/host.conf", old + lines + "\n");
  host_config_load();
}

RunResult run_program(const std::string& program, const std::vector<std::string>& args, const std::string& root,
                      const std::string& stdin_text) {
  // status stays -1 when the pipes or the process cannot be made.
  RunResult res{-1, "", ""};
  int out[2], err[2], in[2];
  if (pipe(out) || pipe(err) || pipe(in)) return res;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, err[1], 2);
  // The actions run in the order they were added, so the copies on 0, 1 and 2 exist before the
  // originals close. A child that kept in[1] would never see the end of its own standard input.
  for (int fd : {out[0], out[1], err[0], err[1], in[0], in[1]}) posix_spawn_file_actions_addclose(&fa, fd);
  std::vector<std::string> envs;
  // An inherited IVRA_ROOT is dropped, so the child sees the given root or, when root is empty,
  // none at all.
  for (char** e = environ; *e; e++)
    if (std::string(*e).rfind("IVRA_ROOT=", 0) != 0) envs.push_back(*e);
  if (!root.empty()) envs.push_back("IVRA_ROOT=" + root);
  std::vector<char*> envp;
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argstore{program};
  argstore.insert(argstore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argstore) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  close(err[1]);
  close(in[0]);
  if (rc != 0) {
    close(out[0]);
    close(err[0]);
    close(in[1]);
    return res;
  }
  if (!stdin_text.empty()) {
    ssize_t w = ::write(in[1], stdin_text.data(), stdin_text.size());
    (void)w;
  }
  // Closing the write end gives the child its end of input, also when there was no text to send.
  close(in[1]);
  // Read both pipes until they close, without blocking on one of them.
  int fds[2] = {out[0], err[0]};
  std::string* bufs[2] = {&res.out, &res.err};
  bool open_[2] = {true, true};
  while (open_[0] || open_[1]) {
    fd_set set;
    FD_ZERO(&set);
    int maxfd = 0;
    for (int i = 0; i < 2; i++)
      if (open_[i]) {
        FD_SET(fds[i], &set);
        maxfd = std::max(maxfd, fds[i]);
      }
    if (select(maxfd + 1, &set, nullptr, nullptr, nullptr) < 0) break;
    for (int i = 0; i < 2; i++) {
      if (!open_[i] || !FD_ISSET(fds[i], &set)) continue;
      char buf[4096];
      ssize_t n = ::read(fds[i], buf, sizeof buf);
      if (n <= 0) {
        open_[i] = false;
        close(fds[i]);
      } else {
        bufs[i]->append(buf, (size_t)n);
      }
    }
  }
  int status = 0;
  // Both pipes are finished by now, so the child can no longer be stuck on a full one while this
  // waits.
  waitpid(pid, &status, 0);
  res.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return res;
}

std::string conf_value(const std::string& text, const std::string& key, const std::string& missing) {
  // The added line feed lets the first line match like the others, and shifts positions by one, so
  // at is where the key starts in text itself. In "wm=headless\nclock=5" the key clock is found at
  // 12, the index of its c.
  size_t at = ("\n" + text).find("\n" + key + "=");
  if (at == std::string::npos) return missing;
  size_t end = text.find('\n', at);
  // For the key wm in that text at is 0 and end is 11, so 11 - 0 - 2 - 1 = 8 characters are taken
  // from index 3: "headless". A last line without a line feed runs to the end of the text.
  return text.substr(at + key.size() + 1, end == std::string::npos ? std::string::npos : end - at - key.size() - 1);
}

std::string settings_binary() { return IVRA_SETTINGS_BIN; }
std::string source_dir() { return IVRA_SOURCE_DIR; }
