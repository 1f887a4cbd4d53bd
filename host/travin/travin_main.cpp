// The settings service's start and dispatch. Every request is logged with
// its sender; the sending program's name (from its process) is the client
// that rights, counters and the audit log know.
//
//   IVRA_ROOT=<root> travin [--name NAME]
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/bus_serve.h"
#include "host/host.h"
#include "host/root_files.h"
#include "host/travin/travin.h"

namespace {

// The program behind a process id: the last part of its executable's path.
std::string client_of(uint64_t pid, const char* sender) {
  char link[64], target[512];
  snprintf(link, sizeof link, "/proc/%llu/exe", (unsigned long long)pid);
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return sender;
  target[n] = 0;
  const char* base = strrchr(target, '/');
  std::string name = base ? base + 1 : target;
  size_t deleted = name.find(" (deleted)");
  if (deleted != std::string::npos) name.resize(deleted);
  // A client name is one word.
  for (char& ch : name)
    if (ch == ' ' || ch == '\t' || ch == '=') ch = '_';
  return name.empty() ? std::string(sender) : name;
}

TravinRequest parse(const BusServeRequest& in) {
  TravinRequest r;
  r.client = client_of(in.pid, in.sender);
  size_t pos = 0;
  bool first = true;
  while (pos < in.text.size()) {
    size_t end = in.text.find('\n', pos);
    if (end == std::string::npos) end = in.text.size();
    std::string line = in.text.substr(pos, end - pos);
    pos = end + 1;
    if (first) r.command = line;
    else r.lines.push_back(line);
    first = false;
  }
  return r;
}

bool starts(const std::string& s, const char* prefix) { return s.compare(0, strlen(prefix), prefix) == 0; }

std::string dispatch(const TravinRequest& r) {
  const std::string& c = r.command;
  if (c == "call settings.get") return travin_settings_get(r);
  if (c == "call settings.set") return travin_settings_set(r);
  if (c == "call settings.list") return travin_settings_list(r);
  if (c == "call settings.net.fixed") return travin_net_fixed(r);
  if (starts(c, "call settings.update.")) return travin_update_call(r, c.substr(strlen("call settings.update.")));
  if (starts(c, "confirm ")) return travin_confirm(r, c.substr(8));
  if (c == "undo") return travin_undo(r);
  if (starts(c, "audit ")) {
    travin_count(r.client, "reads");
    return travin_audit_list((unsigned)atoi(c.c_str() + 6));
  }
  if (c == "rights") {
    travin_count(r.client, "reads");
    return travin_rights_list();
  }
  if (starts(c, "revoke ") || starts(c, "block ") || starts(c, "grant ")) return travin_rights_change(r);
  std::string answer;
  if (starts(c, "call ") && travin_app_call(r, c.substr(5), &answer)) return answer;
  return "err unknown request\n";
}

BusServeAnswer serve(void*, const BusServeRequest& in) {
  bus_serve_log(TRAVIN_LOG, in);
  BusServeAnswer a;
  a.text = dispatch(parse(in));
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  const char* name = "travin.bus";
  for (int i = 1; i + 1 < argc; i += 2)
    if (!strcmp(argv[i], "--name")) name = argv[i + 1];
  if (!host_init_from_env()) {
    fprintf(stderr, "travin: IVRA_ROOT must name the root folder\n");
    return 2;
  }
  host_process_register(getpid(), "travin");
  host_config()->clock_virtual = false;  // a service waits in real time
  signal(SIGCHLD, SIG_IGN);              // programs it starts are not waited for
  root_make_dirs(TRAVIN_DIR);
  root_make_dirs("/host/log");
  int64_t r = bus_serve_bind(name);
  if (r < 0) {
    fprintf(stderr, "travin: cannot bind %s (%lld)\n", name, (long long)r);
    return 1;
  }
  bus_serve_run(serve, nullptr);
}
