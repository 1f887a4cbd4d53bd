#include "tests/support/bus_service.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

void pause_ms(long ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000};
  nanosleep(&t, nullptr);
}

}  // namespace

std::string standin_binary() {
  std::string settings = settings_binary();
  return settings.substr(0, settings.rfind('/')) + "/host/travin_standin";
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
  if (getppid() != parent) _exit(1);
  setenv("IVRA_ROOT", root.c_str(), 1);
  std::vector<char*> argv;
  argv.push_back((char*)bin.c_str());
  for (const std::string& a : args) argv.push_back((char*)a.c_str());
  argv.push_back(nullptr);
  execv(bin.c_str(), argv.data());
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

std::vector<LoggedRequest> BusService::requests() const {
  std::vector<LoggedRequest> out;
  std::string log = root.exists(this->log) ? root.read(this->log) : "";
  size_t pos = 0;
  while (pos < log.size()) {
    size_t eol = log.find('\n', pos);
    if (eol == std::string::npos) break;
    std::istringstream head(log.substr(pos, eol - pos));
    std::string word, from, pid_s, id_s, bytes_s;
    head >> word >> from >> pid_s >> id_s >> bytes_s;
    if (word != "request") break;
    LoggedRequest r;
    r.from = from.substr(5);
    r.pid = atol(pid_s.c_str() + 4);
    r.id = (uint32_t)strtoul(id_s.c_str() + 3, nullptr, 10);
    size_t n = (size_t)atol(bytes_s.c_str() + 6);
    r.text = log.substr(eol + 1, n);
    pos = eol + 1 + n;
    if (n == 0 || r.text.back() != '\n') pos++;  // the newline the log added
    pos += 4;                                    // "end\n"
    out.push_back(r);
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
