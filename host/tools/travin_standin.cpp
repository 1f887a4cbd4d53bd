// A stand-in for the settings service: binds the endpoint "travin.bus" (or
// the --name given), answers every request from a script of canned answers
// and appends every request it received to a log. For tests and for trying
// the program on a development machine.
//
//   IVRA_ROOT=<root> travin_standin [--script PATH] [--log PATH] [--name NAME]
//
// PATH is inside the root (default /host/travin.answers and /host/travin.log).
// The script is read again for every request, so a test may change it while
// the service runs. Its lines:
//   # ...          a comment
//   ? TEXT         a request line: an entry's "?" lines give the request
//   ?*             the default entry, for requests no other entry answers
//   = TEXT         an answer line (TEXT and a newline; "=" alone: an empty line)
//   ! silent       give no answer at all
//   ! delay MS     wait before answering
//   ! wrongid      send the answer once with another request id first
//   ! fill N       an answer line of N letters x
// An entry answers a request whose lines are exactly its "?" lines; failing
// that, an entry of one "?" line equal to the request's first line; then the
// default entry. Without any, the answer is "err unknown request".
//
// Each log entry: "request from=NAME pid=PID id=ID bytes=N program=WHO", one
// line "| TEXT" per line of the request (control bytes escaped as \xHH), and
// "end" (host/bus_serve.h); unfinished requests dropped are logged as lines
// "dropped from=...".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/bus_serve.h"
#include "host/host.h"
#include "host/root_files.h"

namespace {

struct Entry {
  std::vector<std::string> request;
  bool is_default = false;
  std::string answer;
  bool silent = false;
  bool wrong_id = false;
  long delay_ms = 0;
};

std::string g_script = "/host/travin.answers";
std::string g_log = "/host/travin.log";
std::string g_name = "travin.bus";

std::string read_in_root(const std::string& path) {
  std::string out;
  root_file_read(path.c_str(), &out);
  return out;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::vector<Entry> load_script() {
  std::vector<Entry> entries;
  bool in_request = false;
  for (std::string line : split_lines(read_in_root(g_script))) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    char kind = line[0];
    std::string rest = line.size() > 2 ? line.substr(2) : "";
    if (kind == '?') {
      if (!in_request || entries.empty()) entries.emplace_back();
      in_request = true;
      if (line == "?*") {
        entries.back().is_default = true;
      } else {
        entries.back().request.push_back(rest);
      }
      continue;
    }
    in_request = false;
    if (entries.empty()) continue;
    Entry& e = entries.back();
    if (kind == '=') {
      e.answer += rest + "\n";
    } else if (kind == '!') {
      if (rest == "silent") e.silent = true;
      if (rest == "wrongid") e.wrong_id = true;
      if (rest.rfind("delay ", 0) == 0) e.delay_ms = atol(rest.c_str() + 6);
      if (rest.rfind("fill ", 0) == 0) e.answer += std::string((size_t)atol(rest.c_str() + 5), 'x') + "\n";
    }
  }
  return entries;
}

Entry pick(const std::string& request) {
  std::vector<Entry> entries = load_script();
  std::vector<std::string> lines = split_lines(request);
  for (const Entry& e : entries)
    if (!e.is_default && e.request == lines) return e;
  for (const Entry& e : entries)
    if (!e.is_default && e.request.size() == 1 && !lines.empty() && e.request[0] == lines[0]) return e;
  for (const Entry& e : entries)
    if (e.is_default) return e;
  Entry none;
  none.answer = "err unknown request\n";
  return none;
}

BusServeAnswer answer(void*, const BusServeRequest& request) {
  bus_serve_log(g_log.c_str(), request);
  Entry e = pick(request.text);
  BusServeAnswer a;
  a.text = e.answer;
  a.silent = e.silent;
  a.wrong_id = e.wrong_id;
  a.delay_ms = e.delay_ms;
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!strcmp(argv[i], "--script")) g_script = argv[i + 1];
    else if (!strcmp(argv[i], "--log")) g_log = argv[i + 1];
    else if (!strcmp(argv[i], "--name")) g_name = argv[i + 1];
  }
  if (!host_init_from_env()) {
    fprintf(stderr, "travin_standin: IVRA_ROOT must name the root folder\n");
    return 2;
  }
  host_clock_use_real();  // a service waits in real time
  int64_t r = bus_serve_bind(g_name.c_str());
  if (r < 0) {
    fprintf(stderr, "travin_standin: cannot bind %s (%lld)\n", g_name.c_str(), (long long)r);
    return 1;
  }
  bus_serve_run(answer, nullptr, g_log.c_str(), false);  // it decides nothing by its sender
}
