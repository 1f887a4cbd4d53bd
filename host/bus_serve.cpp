#include "host/bus_serve.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <deque>

#include "host/host.h"
#include "lib/base/bus_frame.h"
#include "lib/base/sys_abi.h"

namespace {

constexpr size_t SENDER_RECORD = 48;  // pid (8 at offset 8), name (32 at offset 16)
constexpr uint64_t RECEIVE_WAIT_MS = 200;
constexpr uint64_t OUTBOX_WAIT_MS = 2;  // while answers wait, the queues are tried this often
constexpr uint64_t SWEEP_EVERY_MS = 100;
constexpr int LOG_MODE = 0600;

// An unfinished request: one per sending process.
struct Partial {
  uint64_t pid;
  char sender[32];
  uint32_t id;
  std::string text;
  int pidfd;  // the process that sent the first frame
  uint64_t last_ms;
  HostSessionPeer session;  // the first frame's
};

std::vector<Partial> g_partials;
size_t g_bytes = 0;

using Frame = std::array<uint8_t, BUS_FRAME_SIZE>;

// An answer waiting in a client's queue.
struct Waiting {
  uint32_t id;
  size_t bytes;
  size_t frames;  // of its frames still in the queue
};

// The answers a client's endpoint has not taken yet.
struct Outbox {
  int64_t handle;
  uint64_t pid;
  char name[32];
  std::deque<Frame> frames;
  std::deque<Waiting> answers;  // oldest first
  uint64_t moved_ms;            // when it was made or last took a frame
};

std::vector<Outbox> g_outboxes;

int64_t port(uint64_t op, uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
  return host_kernel_call(KSYS_PORT, op, a, b, c, d, 0);
}

uint64_t monotonic_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (uint64_t)t.tv_sec * 1000 + (uint64_t)t.tv_nsec / 1000000;
}

void close_fd(int fd) {
  if (fd >= 0) close(fd);
}

void drop(size_t i, const char* reason, std::vector<BusGatherDropped>* dropped) {
  Partial& p = g_partials[i];
  if (dropped) {
    BusGatherDropped d{p.pid, {}, p.id, p.text.size(), reason};
    memcpy(d.sender, p.sender, sizeof d.sender);
    dropped->push_back(d);
  }
  g_bytes -= p.text.size();
  close_fd(p.pidfd);
  g_partials.erase(g_partials.begin() + (long)i);
}

// The unfinished request that has waited longest, other than `keep`.
size_t oldest_other(size_t keep) {
  size_t best = g_partials.size();
  for (size_t i = 0; i < g_partials.size(); i++)
    if (i != keep && (best == g_partials.size() || g_partials[i].last_ms < g_partials[best].last_ms)) best = i;
  return best;
}

// The text as reply frames.
std::vector<Frame> reply_frames(uint32_t id, const std::string& text) {
  std::vector<Frame> out;
  size_t sent = 0;
  bool first = true;
  while (first || sent < text.size()) {
    size_t chunk = text.size() - sent < BUS_PAYLOAD_MAX ? text.size() - sent : BUS_PAYLOAD_MAX;
    Frame frame{BUS_MAGIC, BUS_TYPE_REPLY, 0, (uint8_t)chunk};
    frame[BUS_OFF_FLAGS] =
        (uint8_t)((first ? BUS_FLAG_FIRST : 0) | (sent + chunk >= text.size() ? BUS_FLAG_LAST : 0));
    bus_put_u32le(frame.data(), BUS_OFF_ID, id);
    memcpy(frame.data() + BUS_OFF_PAYLOAD, text.data() + sent, chunk);
    out.push_back(frame);
    first = false;
    sent += chunk;
  }
  return out;
}

void outbox_drop(size_t i, const char* reason, std::vector<BusGatherDropped>* dropped) {
  Outbox& o = g_outboxes[i];
  for (const Waiting& a : o.answers) {
    BusGatherDropped d{o.pid, {}, a.id, a.bytes, reason, true};
    memcpy(d.sender, o.name, sizeof d.sender);
    if (dropped) dropped->push_back(d);
  }
  g_outboxes.erase(g_outboxes.begin() + (long)i);
}

// Sends queued frames until the endpoint is busy; false when it cannot be
// reached any more.
bool outbox_send(Outbox& o, uint64_t now_ms) {
  while (!o.frames.empty()) {
    uint8_t batch[HOST_PORT_REPLIES_AT_ONCE * BUS_FRAME_SIZE];
    size_t n = 0;
    for (; n < HOST_PORT_REPLIES_AT_ONCE && n < o.frames.size(); n++)
      memcpy(batch + n * BUS_FRAME_SIZE, o.frames[n].data(), BUS_FRAME_SIZE);
    int64_t r = host_port_send_replies((uint64_t)o.handle, batch, n);
    if (r == BUS_BUSY) return true;
    if (r < 0) return false;
    for (int64_t k = 0; k < r; k++) {
      o.frames.pop_front();
      if (--o.answers.front().frames == 0) o.answers.pop_front();
    }
    if (r > 0) o.moved_ms = now_ms;
    if ((size_t)r < n) return true;  // the endpoint took no more
  }
  return true;
}

// True when an answer's frames wait for a client that took some within the
// last OUTBOX_WAIT_MS.
bool outboxes_moving(uint64_t now_ms) {
  for (const Outbox& o : g_outboxes)
    if (!o.frames.empty() && now_ms - o.moved_ms <= OUTBOX_WAIT_MS) return true;
  return false;
}

void answer_send(const BusServeAnswer& a, const BusServeRequest& request, uint64_t now_ms,
                 std::vector<BusGatherDropped>* dropped) {
  if (a.silent || !request.sender[0]) return;
  if (a.delay_ms > 0) bus_serve_pause_ms(a.delay_ms);
  // The endpoint name is the sender's own choice of address: the answer goes
  // there only when the sending process holds that endpoint.
  int64_t handle = request.pid == 0 ? -1 : host_port_open_held(request.sender, (pid_t)request.pid);
  if (handle < 0) return;
  if (a.wrong_id)
    bus_outbox_put(handle, request.pid, request.sender, request.id ^ 0x5a5a5a5au, "ok wrong id\n", now_ms, dropped);
  bus_outbox_put(handle, request.pid, request.sender, request.id, a.text, now_ms, dropped);
}

// While a pass is answered the log stays open: its entries go out one write
// each, without opening the file for every one.
bool g_log_keep = false;
int g_log_fd = -1;
std::string g_log_path;

void log_keep_open(bool keep) {
  g_log_keep = keep;
  if (!keep && g_log_fd >= 0) {
    close(g_log_fd);
    g_log_fd = -1;
  }
}

void append_log(const char* log_path, const std::string& entry) {
  int fd = g_log_keep && g_log_fd >= 0 && g_log_path == log_path ? g_log_fd : -1;
  if (fd < 0) {
    fd = host_open_in_root(log_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, LOG_MODE);
    if (fd < 0) return;
    if (g_log_keep) {
      if (g_log_fd >= 0) close(g_log_fd);
      g_log_fd = fd;
      g_log_path = log_path;
    }
  }
  ssize_t w = write(fd, entry.data(), entry.size());  // one write keeps an entry whole
  (void)w;
  if (fd != g_log_fd) close(fd);
}

}  // namespace

bool bus_gather_frame(const uint8_t* frame, uint64_t pid, const char* sender, int pidfd, uint64_t now_ms,
                      BusServeRequest* done, std::vector<BusGatherDropped>* dropped, const HostSessionPeer* session) {
  HostSessionPeer none;
  if (!session) session = &none;
  if (frame[BUS_OFF_MAGIC] != BUS_MAGIC || frame[BUS_OFF_TYPE] != BUS_TYPE_REQUEST ||
      frame[BUS_OFF_LENGTH] > BUS_PAYLOAD_MAX) {
    close_fd(pidfd);
    return false;
  }
  char name[32] = {};
  strncpy(name, sender, sizeof name - 1);
  uint8_t flags = frame[BUS_OFF_FLAGS];
  size_t length = frame[BUS_OFF_LENGTH];
  uint32_t id = (uint32_t)frame[4] | (uint32_t)frame[5] << 8 | (uint32_t)frame[6] << 16 | (uint32_t)frame[7] << 24;
  size_t i = 0;
  while (i < g_partials.size() && g_partials[i].pid != pid) i++;
  if (flags & BUS_FLAG_FIRST) {
    if (i < g_partials.size()) {
      // The sender began anew: what it sent before is dropped.
      Partial& p = g_partials[i];
      g_bytes -= p.text.size();
      p.text.clear();
      p.text.shrink_to_fit();
      close_fd(p.pidfd);
      p.pidfd = pidfd;
      p.id = id;
      p.session = *session;
      memcpy(p.sender, name, sizeof name);
    } else if (flags & BUS_FLAG_LAST) {
      // A request of one frame never waits in the table.
      done->pid = pid;
      memcpy(done->sender, name, sizeof name);
      done->id = id;
      done->text.assign((const char*)frame + BUS_OFF_PAYLOAD, length);
      done->pidfd = pidfd;
      done->session = *session;
      return true;
    } else {
      while (g_partials.size() >= BUS_GATHER_SENDERS) drop(oldest_other(g_partials.size()), "room", dropped);
      g_partials.push_back(Partial{pid, {}, id, {}, pidfd, now_ms, *session});
      memcpy(g_partials.back().sender, name, sizeof name);
      i = g_partials.size() - 1;
    }
  } else {
    // A later frame: the first frame's pidfd already pins the sender, and
    // its session stands for the whole request.
    close_fd(pidfd);
    if (i == g_partials.size() || g_partials[i].id != id || strcmp(g_partials[i].sender, name) != 0 ||
        g_partials[i].session.serial != session->serial)
      return false;
  }
  Partial* p = &g_partials[i];
  p->last_ms = now_ms;
  if (p->text.size() + length > BUS_GATHER_REQUEST_MAX) {
    drop(i, "long", dropped);
    return false;
  }
  while (g_bytes + length > BUS_GATHER_TOTAL_MAX) {
    size_t other = oldest_other(i);
    if (other == g_partials.size()) break;
    drop(other, "room", dropped);
    if (other < i) i--;
  }
  p = &g_partials[i];
  if (g_bytes + length > BUS_GATHER_TOTAL_MAX) {
    drop(i, "room", dropped);
    return false;
  }
  p->text.append((const char*)frame + BUS_OFF_PAYLOAD, length);
  g_bytes += length;
  if (!(flags & BUS_FLAG_LAST)) return false;
  done->pid = p->pid;
  memcpy(done->sender, p->sender, sizeof p->sender);
  done->id = p->id;
  done->text = std::move(p->text);
  done->pidfd = p->pidfd;
  done->session = p->session;
  g_bytes -= done->text.size();
  g_partials.erase(g_partials.begin() + (long)i);
  return true;
}

void bus_gather_sweep(uint64_t now_ms, std::vector<BusGatherDropped>* dropped) {
  for (size_t i = g_partials.size(); i-- > 0;) {
    if (!host_peer_alive(g_partials[i].pidfd)) drop(i, "gone", dropped);
    else if (now_ms - g_partials[i].last_ms > BUS_GATHER_STALE_MS) drop(i, "stale", dropped);
  }
}

size_t bus_gather_count() { return g_partials.size(); }
size_t bus_gather_bytes() { return g_bytes; }

void bus_gather_reset() {
  while (!g_partials.empty()) drop(g_partials.size() - 1, "reset", nullptr);
}

bool bus_outbox_put(int64_t handle, uint64_t pid, const char* sender, uint32_t id, const std::string& text,
                    uint64_t now_ms, std::vector<BusGatherDropped>* dropped) {
  size_t i = 0;
  while (i < g_outboxes.size() && !(g_outboxes[i].pid == pid && g_outboxes[i].handle == handle)) i++;
  if (i == g_outboxes.size()) {
    while (g_outboxes.size() >= BUS_OUTBOX_CLIENTS) {
      size_t oldest = 0;
      for (size_t k = 1; k < g_outboxes.size(); k++)
        if (g_outboxes[k].moved_ms < g_outboxes[oldest].moved_ms) oldest = k;
      outbox_drop(oldest, "room", dropped);
    }
    g_outboxes.push_back(Outbox{handle, pid, {}, {}, {}, now_ms});
    strncpy(g_outboxes.back().name, sender, sizeof g_outboxes.back().name - 1);
  }
  Outbox& o = g_outboxes[i];
  std::vector<Frame> frames = reply_frames(id, text);
  if (o.frames.size() + frames.size() > BUS_OUTBOX_FRAMES) {
    BusGatherDropped d{pid, {}, id, text.size(), "full", true};
    memcpy(d.sender, o.name, sizeof d.sender);
    if (dropped) dropped->push_back(d);
    return false;
  }
  if (o.frames.empty()) o.moved_ms = now_ms;
  o.frames.insert(o.frames.end(), frames.begin(), frames.end());
  o.answers.push_back(Waiting{id, text.size(), frames.size()});
  if (!outbox_send(o, now_ms)) {
    outbox_drop(i, "gone", dropped);
    return false;
  }
  if (o.frames.empty()) g_outboxes.erase(g_outboxes.begin() + (long)i);
  return true;
}

void bus_outbox_flush(uint64_t now_ms, std::vector<BusGatherDropped>* dropped) {
  for (size_t i = g_outboxes.size(); i-- > 0;) {
    Outbox& o = g_outboxes[i];
    if (!outbox_send(o, now_ms)) outbox_drop(i, "gone", dropped);
    else if (o.frames.empty()) g_outboxes.erase(g_outboxes.begin() + (long)i);
    else if (now_ms - o.moved_ms > BUS_OUTBOX_STALE_MS) outbox_drop(i, "stale", dropped);
  }
}

size_t bus_outbox_frames() {
  size_t n = 0;
  for (const Outbox& o : g_outboxes) n += o.frames.size();
  return n;
}

void bus_outbox_reset() { g_outboxes.clear(); }

int64_t bus_serve_bind(const char* name) {
  // The service tells its clients apart by their pidfds.
  host_port_keep_senders();
  return port(BUS_OP_BIND, (uint64_t)name, strlen(name), 1, 0);
}

std::string bus_serve_escape(const std::string& text) {
  static const char HEX[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c < 0x20 || c >= 0x7f || c == '\\') {
      out += "\\x";
      out += HEX[c >> 4];
      out += HEX[c & 15];
    } else {
      out += (char)c;
    }
  }
  return out;
}

void bus_serve_log(const char* log_path, const BusServeRequest& p, const std::vector<std::string>& hidden) {
  char head[400];
  snprintf(head, sizeof head, "request from=%s pid=%llu id=%u bytes=%zu program=%s\n", p.sender,
           (unsigned long long)p.pid, p.id, p.text.size(),
           p.peer == HOST_PEER_PROGRAM ? p.program : host_peer_word(p.peer));
  std::string entry = head;
  size_t pos = 0;
  while (pos < p.text.size()) {
    size_t end = p.text.find('\n', pos);
    if (end == std::string::npos) end = p.text.size();
    std::string line = p.text.substr(pos, end - pos);
    size_t eq = line.find('=');
    bool hide = pos > 0 && eq != std::string::npos;
    if (hide) {
      hide = false;
      for (const std::string& key : hidden) hide = hide || line.compare(0, eq, key) == 0;
    }
    entry += "| " + (hide ? bus_serve_escape(line.substr(0, eq)) + "=\\hidden" : bus_serve_escape(line)) + "\n";
    pos = end + 1;
  }
  entry += "end\n";
  append_log(log_path, entry);
}

void bus_serve_log_dropped(const char* log_path, const BusGatherDropped& d) {
  char line[200];
  snprintf(line, sizeof line, "%s=%s pid=%llu id=%u bytes=%zu reason=%s\n",
           d.answer ? "undelivered to" : "dropped from", d.sender, (unsigned long long)d.pid, d.id, d.bytes, d.reason);
  append_log(log_path, line);
}

void bus_serve_log_session(const char* log_path, const char* sender, uint64_t pid, uint32_t id,
                           const HostSessionPeer& peer) {
  char line[400];
  snprintf(line, sizeof line, "session from=%s pid=%llu id=%u program=%s\n", sender, (unsigned long long)pid, id,
           peer.kind == HOST_PEER_PROGRAM ? peer.program : host_peer_word(peer.kind));
  append_log(log_path, line);
}

void bus_serve_pause_ms(long ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000};
  nanosleep(&t, nullptr);
}

namespace {

// A whole request waiting for its pass to be answered, with the process id
// its last frame's credentials named.
struct Whole {
  BusServeRequest request;
  pid_t cred_pid = 0;
  BusServeAnswer answer;
};

// Who sent a whole request: its session's word, or without one what the
// sender is now, which makes it a program only for a service without
// sessions.
void name_sender(BusServeRequest* done, pid_t cred_pid, bool sessions) {
  if (done->session.serial != 0) {
    done->peer = done->session.kind;
    memcpy(done->program, done->session.program, sizeof done->program);
    return;
  }
  pid_t live = 0;
  char program[sizeof done->program];
  done->peer = done->pidfd >= 0   ? host_peer_program(done->pidfd, &live, program, sizeof program)
               : cred_pid > 0 ? HOST_PEER_GONE
                              : HOST_PEER_UNKNOWN;
  if (done->peer == HOST_PEER_PROGRAM && sessions) done->peer = HOST_PEER_UNBOUND;
  if (done->peer == HOST_PEER_PROGRAM) memcpy(done->program, program, sizeof program);
}

// The first frame of a request without a valid session from a process that
// holds its endpoint: a session is opened and granted there, and the frame
// is dropped (the request comes again with the token). False when the
// sender cannot be given one.
bool open_session(const uint8_t* frame, uint64_t pid, const char* name, int pidfd, const char* log_path) {
  if (frame[BUS_OFF_MAGIC] != BUS_MAGIC || frame[BUS_OFF_TYPE] != BUS_TYPE_REQUEST ||
      !(frame[BUS_OFF_FLAGS] & BUS_FLAG_FIRST) || pidfd < 0 || pid == 0 || !name[0])
    return false;
  int64_t handle = host_port_open_held(name, (pid_t)pid);
  uint8_t token[HOST_SESSION_TOKEN];
  HostSessionPeer peer;
  if (handle < 0 || !host_session_open(pidfd, (pid_t)pid, token, &peer)) return false;
  uint32_t id = bus_get_u32le(frame, BUS_OFF_ID);
  bus_serve_log_session(log_path, name, pid, id, peer);
  host_port_grant((uint64_t)handle, id, token);
  return true;
}

}  // namespace

void bus_serve_run(BusServeHandler handler, void* user, const char* log_path, bool sessions, BusServeIdle idle) {
  uint64_t last_sweep = monotonic_ms();
  std::vector<BusGatherDropped> dropped;
  std::vector<Whole> whole;
  uint64_t pass = 0;
  // Idle work is due once answers went out; it runs when no frame has come
  // for BUS_SERVE_IDLE_QUIET_MS, or at the latest BUS_SERVE_IDLE_LATEST_MS
  // after it became due, so it never stands in the way of a client that
  // asks again at once.
  bool due = false;
  uint64_t due_since = 0, last_frame = 0;
  for (;;) {
    uint8_t frame[BUS_FRAME_SIZE];
    uint8_t record[SENDER_RECORD];
    // While a client takes the frames of its answers, the rest follow as soon
    // as its queue has room (the busy send pauses briefly), and the work for
    // idle times waits; a client that stopped taking them is tried again
    // every OUTBOX_WAIT_MS.
    uint64_t before = monotonic_ms();
    bool moving = outboxes_moving(before);
    uint64_t wait = moving ? 0 : !g_outboxes.empty() ? OUTBOX_WAIT_MS : RECEIVE_WAIT_MS;
    if (due && !moving) {
      uint64_t quiet_at = last_frame + BUS_SERVE_IDLE_QUIET_MS, latest = due_since + BUS_SERVE_IDLE_LATEST_MS;
      uint64_t at = quiet_at < latest ? quiet_at : latest;
      uint64_t left = at > before ? at - before : 0;
      if (left < wait) wait = left;
    }
    int64_t n = port(BUS_OP_RECEIVE, (uint64_t)frame, BUS_FRAME_SIZE, (uint64_t)record, wait);
    uint64_t now = monotonic_ms();
    if (due && !moving &&
        ((n == 0 && now - last_frame >= BUS_SERVE_IDLE_QUIET_MS) || now - due_since >= BUS_SERVE_IDLE_LATEST_MS)) {
      idle(user);
      due = false;
    }
    if (n > 0) last_frame = now;
    // This frame and those already waiting behind it (a bounded number) are
    // taken before any is answered: the requests they complete came
    // together, and are answered as one pass.
    for (size_t taken = 0; n > 0;) {
      pid_t cred_pid = 0;
      int pidfd = host_port_take_sender(&cred_pid);
      uint8_t token[HOST_SESSION_TOKEN];
      const HostSessionPeer* session = host_port_take_token(token) ? host_session_find(token, cred_pid) : nullptr;
      uint64_t pid;
      memcpy(&pid, record + 8, 8);
      char name[32];
      memcpy(name, record + 16, 32);
      name[31] = 0;
      Whole w;
      if (sessions && !session && open_session(frame, pid, name, pidfd, log_path)) {
        close_fd(pidfd);
      } else if (bus_gather_frame(frame, pid, name, pidfd, now, &w.request, &dropped, session)) {
        w.cred_pid = cred_pid;
        whole.push_back(std::move(w));
      }
      if (++taken == BUS_SERVE_PASS_FRAMES) break;
      n = port(BUS_OP_RECEIVE, (uint64_t)frame, BUS_FRAME_SIZE, (uint64_t)record, 0);
    }
    if (!whole.empty()) {
      pass++;
      log_keep_open(true);
      for (Whole& w : whole) {
        w.request.pass = pass;
        name_sender(&w.request, w.cred_pid, sessions);
        w.answer = handler(user, w.request);
        close_fd(w.request.pidfd);
      }
      for (Whole& w : whole) answer_send(w.answer, w.request, now, &dropped);
      log_keep_open(false);
      whole.clear();
      if (idle && !due) {
        due = true;
        due_since = now;
      }
    }
    if (n < 0) bus_serve_pause_ms(10);
    bus_outbox_flush(now, &dropped);
    if (now - last_sweep >= SWEEP_EVERY_MS) {
      bus_gather_sweep(now, &dropped);
      last_sweep = now;
    }
    for (const BusGatherDropped& d : dropped) bus_serve_log_dropped(log_path, d);
    dropped.clear();
  }
}
