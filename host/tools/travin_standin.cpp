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
// Each log entry: "request from=NAME pid=PID id=ID bytes=N", a newline, the N
// bytes of the request, a newline when they did not end in one, and "end".
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"

namespace {

constexpr uint64_t PORT_CALL = 1960;
constexpr size_t FRAME = 64;
constexpr size_t PAYLOAD = 56;
constexpr size_t MESSAGE_MAX = 1 << 20;
constexpr int BUSY_GIVE_UP_MS = 2000;

struct Entry {
  std::vector<std::string> request;
  bool is_default = false;
  std::string answer;
  bool silent = false;
  bool wrong_id = false;
  long delay_ms = 0;
};

struct Partial {
  uint64_t pid;
  char name[32];
  uint32_t id;
  std::string text;
};

std::string g_script = "/host/travin.answers";
std::string g_log = "/host/travin.log";
std::string g_name = "travin.bus";
std::vector<Partial> g_partials;

int64_t port(uint64_t op, uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
  return host_kernel_call(PORT_CALL, op, a, b, c, d, 0);
}

std::string read_in_root(const std::string& path) {
  std::string out;
  int fd = host_open_in_root(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, (size_t)n);
  close(fd);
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

void log_request(const Partial& p) {
  char head[160];
  snprintf(head, sizeof head, "request from=%s pid=%llu id=%u bytes=%zu\n", p.name, (unsigned long long)p.pid, p.id,
           p.text.size());
  std::string entry = head + p.text;
  if (p.text.empty() || p.text.back() != '\n') entry += "\n";
  entry += "end\n";
  int fd = host_open_in_root(g_log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ssize_t w = write(fd, entry.data(), entry.size());  // one write keeps an entry whole
  (void)w;
  close(fd);
}

void pause_ms(long ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000};
  nanosleep(&t, nullptr);
}

// Sends the text as reply frames; false when the client cannot be reached.
bool send_reply(int64_t handle, uint32_t id, const std::string& text) {
  size_t sent = 0;
  bool first = true;
  while (first || sent < text.size()) {
    size_t chunk = text.size() - sent < PAYLOAD ? text.size() - sent : PAYLOAD;
    uint8_t frame[FRAME] = {0xA7, 2, 0, (uint8_t)chunk};
    frame[2] = (uint8_t)((first ? 1 : 0) | (sent + chunk >= text.size() ? 2 : 0));
    for (int i = 0; i < 4; i++) frame[4 + i] = (uint8_t)(id >> (8 * i));
    memcpy(frame + 8, text.data() + sent, chunk);
    int64_t r;
    int waited = 0;
    while ((r = port(3, (uint64_t)handle, (uint64_t)frame, FRAME, 0)) == -1 && waited < BUSY_GIVE_UP_MS * 10) {
      timespec t{0, 100000};
      nanosleep(&t, nullptr);
      waited++;
    }
    if (r < 0) return false;
    first = false;
    sent += chunk;
  }
  return true;
}

void answer(const Partial& p) {
  log_request(p);
  Entry e = pick(p.text);
  if (e.silent || !p.name[0]) return;
  if (e.delay_ms > 0) pause_ms(e.delay_ms);
  int64_t handle = port(2, (uint64_t)p.name, strlen(p.name), 0, 0);
  if (handle < 0) return;
  if (e.wrong_id) send_reply(handle, p.id ^ 0x5a5a5a5au, "ok wrong id\n");
  send_reply(handle, p.id, e.answer);
}

void take_frame(const uint8_t* frame, const uint8_t* record) {
  if (frame[0] != 0xA7 || frame[1] != 1 || frame[3] > PAYLOAD) return;
  uint64_t pid;
  memcpy(&pid, record + 8, 8);
  char name[32];
  memcpy(name, record + 16, 32);
  name[31] = 0;
  uint32_t id = (uint32_t)frame[4] | (uint32_t)frame[5] << 8 | (uint32_t)frame[6] << 16 | (uint32_t)frame[7] << 24;
  Partial* p = nullptr;
  for (Partial& q : g_partials)
    if (q.pid == pid && !strcmp(q.name, name)) p = &q;
  if (frame[2] & 1) {
    if (!p) {
      g_partials.push_back(Partial{pid, {}, id, {}});
      p = &g_partials.back();
      strcpy(p->name, name);
    }
    p->id = id;
    p->text.clear();
  } else if (!p || p->id != id) {
    return;  // the head of this message was never seen
  }
  if (p->text.size() + frame[3] <= MESSAGE_MAX) p->text.append((const char*)frame + 8, frame[3]);
  if (frame[2] & 2) {
    Partial done = *p;
    g_partials.erase(g_partials.begin() + (p - g_partials.data()));
    answer(done);
  }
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
  host_config()->clock_virtual = false;  // a service waits in real time
  int64_t r = port(1, (uint64_t)g_name.c_str(), g_name.size(), 1, 0);
  if (r < 0) {
    fprintf(stderr, "travin_standin: cannot bind %s (%lld)\n", g_name.c_str(), (long long)r);
    return 1;
  }
  for (;;) {
    uint8_t frame[FRAME];
    uint8_t record[48];
    int64_t n = port(4, (uint64_t)frame, FRAME, (uint64_t)record, 1000);
    if (n > 0) take_frame(frame, record);
    else if (n < 0) pause_ms(10);
  }
}
