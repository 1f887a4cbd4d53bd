/*
 * Runs a bus service as a child process on a test's root and lets the test observe it from
 * outside. Starting forks the program and waits until its socket file appears; requests are sent
 * by running a client program whose output is parsed, and what the service received is read back
 * from its log file. A positive pid marks a child not yet reaped, which stop() must end before
 * another start.
 */
#include "tests/support/bus_service.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace {

void pause_ms(long ms) {
  // The nanosecond part must stay below one second, hence the split: 1500 ms become 1 s and
  // 500000000 ns.
  timespec t{ms / 1000, (ms % 1000) * 1000000};
  nanosleep(&t, nullptr);
}

}  // namespace

std::string standin_binary() {
  std::string settings = settings_binary();
  return settings.substr(0, settings.rfind('/')) + "/host/travin_standin";
}

std::string busreq_binary() {
  std::string settings = settings_binary();
  return settings.substr(0, settings.rfind('/')) + "/host/busreq";
}

void install_program(const TempRoot& root, const std::string& rel, const std::string& binary) {
  std::string to = root.host_path(rel);
  std::filesystem::create_directories(std::filesystem::path(to).parent_path());
  std::error_code ec;
  std::filesystem::copy_file(binary, to, std::filesystem::copy_options::overwrite_existing, ec);
  // Set after the copy, so the mode is 0755 whatever the source or an overwritten file had.
  chmod(to.c_str(), 0755);
}

// Output of "rc=0 pid=412", a line feed and "ok" gives rc 0, pid 412 and text "ok". A failed run
// or a first line of another form leaves rc at -1.
BusReply bus_request_as(const TempRoot& root, const std::string& program, const std::vector<std::string>& lines) {
  RunResult run = run_program(program, lines, root.path);
  BusReply reply{-1, 0, ""};
  size_t eol = run.out.find('\n');
  if (run.status != 0 || run.out.compare(0, 3, "rc=") != 0 || eol == std::string::npos) return reply;
  reply.rc = atoi(run.out.c_str() + 3);
  size_t pid_at = run.out.find(" pid=");
  // Only a match on the first line counts, as the answer after it may contain " pid=" as well.
  reply.pid = pid_at < eol ? atol(run.out.c_str() + pid_at + 5) : 0;
  reply.text = run.out.substr(eol + 1);
  return reply;
}

std::string root_program_binary(const std::string& name) {
  std::string settings = settings_binary();
  return settings.substr(0, settings.rfind('/')) + "/rootbin/" + name;
}

namespace {

// Forks the service; it never outlives the test.
pid_t spawn_service(const std::string& root, const std::string& bin, const std::vector<std::string>& args) {
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The death signal covers only a parent that dies after prctl(). If it died between fork() and
  // that call, the parent id has already changed.
  if (getppid() != parent) _exit(1);
  setenv("IVRA_ROOT", root.c_str(), 1);
  std::vector<char*> argv;
  argv.push_back((char*)bin.c_str());
  for (const std::string& a : args) argv.push_back((char*)a.c_str());
  argv.push_back(nullptr);
  execv(bin.c_str(), argv.data());
  // Reached only when execv() fails. _exit() avoids running the test program's exit handlers and
  // flushing its copied buffers a second time.
  _exit(127);
}

}  // namespace

bool BusService::start_service(const std::string& name) {
  this->name = name;
  log = "/host/log/travin.log";
  std::string bin = root_program_binary("travin");
  if (access(bin.c_str(), X_OK) != 0) return false;
  pid = spawn_service(root.path, bin, {"--name", name});
  return pid > 0 && wait_bound();
}

bool BusService::start(const std::string& script, const std::string& name) {
  set_script(script);
  this->name = name;
  log = LOG;
  std::string bin = standin_binary();
  if (access(bin.c_str(), X_OK) != 0) return false;
  pid = spawn_service(root.path, bin, {"--script", SCRIPT, "--log", LOG, "--name", name});
  return pid > 0 && wait_bound();
}

bool BusService::wait_bound() {
  std::string sock = root.host_path("/run/ports/" + name);
  for (int i = 0; i < 500; i++) {
    struct stat st;
    if (lstat(sock.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return true;
    int status;
    // A child that exits early ends the wait at once. It is reaped here, so pid is cleared to keep
    // stop() from signalling a number the system may reuse.
    if (waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
      return false;
    }
    pause_ms(10);
  }
  stop();
  return false;
}

void BusService::stop() {
  // Also protects kill(): a pid of -1 would signal every process the test may reach.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status;
  waitpid(pid, &status, 0);
  pid = -1;
  // Its socket file stays behind; removing it lets start() wait for the next
  // service's own.
  unlink(root.host_path("/run/ports/" + name).c_str());
}

void BusService::set_script(const std::string& script) const { root.write(SCRIPT, script); }

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A logged line of a request, its \xHH escapes undone.
std::string unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    // Only a complete escape is converted: \x41 becomes 4 * 16 + 1 = 65, the letter A. Anything
    // else is copied unchanged.
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' && hex_digit(text[i + 2]) >= 0 &&
        hex_digit(text[i + 3]) >= 0) {
      out += (char)(hex_digit(text[i + 2]) * 16 + hex_digit(text[i + 3]));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::vector<LoggedRequest> BusService::requests() const {
  std::vector<LoggedRequest> out;
  std::string log = root.exists(this->log) ? root.read(this->log) : "";
  std::istringstream in(log);
  std::string line;
  LoggedRequest r;
  size_t bytes = 0;
  bool open = false;
  while (std::getline(in, line)) {
    if (line.rfind("request ", 0) == 0) {
      std::istringstream head(line);
      std::string word, from, pid_s, id_s, bytes_s, program;
      head >> word >> from >> pid_s >> id_s >> bytes_s >> program;
      r = LoggedRequest{};
      // The fixed offsets here and below skip the label in front of each value.
      r.from = from.substr(5);
      r.pid = atol(pid_s.c_str() + 4);
      r.id = (uint32_t)strtoul(id_s.c_str() + 3, nullptr, 10);
      r.program = program.size() > 8 ? program.substr(8) : "";
      bytes = (size_t)atol(bytes_s.c_str() + 6);
      open = true;
    } else if (open && line.rfind("| ", 0) == 0) {
      r.text += unescape(line.substr(2)) + "\n";
    } else if (open && line == "end") {
      // A request that did not end in a line feed was logged with one.
      if (r.text.size() > bytes) r.text.resize(bytes);
      // A request is added only at its "end" line, so wait_requests() never counts one that is
      // still being written.
      out.push_back(r);
      open = false;
    }
  }
  return out;
}

bool BusService::wait_requests(size_t n, int timeout_ms) const {
  for (int waited = 0; waited <= timeout_ms; waited += 10) {
    if (requests().size() >= n) return true;
    pause_ms(10);
  }
  return false;
}
