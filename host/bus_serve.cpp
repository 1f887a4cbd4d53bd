#include "host/bus_serve.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "host/host.h"
#include "lib/base/bus_frame.h"
#include "lib/base/sys_abi.h"

namespace {

constexpr size_t MESSAGE_MAX = 1 << 20;
constexpr int BUSY_GIVE_UP_MS = 2000;
constexpr size_t SENDER_RECORD = 48;  // pid (8 at offset 8), name (32 at offset 16)

std::vector<BusServeRequest> g_partials;

int64_t port(uint64_t op, uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
  return host_kernel_call(KSYS_PORT, op, a, b, c, d, 0);
}

// Sends the text as reply frames; false when the client cannot be reached.
bool send_reply(int64_t handle, uint32_t id, const std::string& text) {
  size_t sent = 0;
  bool first = true;
  while (first || sent < text.size()) {
    size_t chunk = text.size() - sent < BUS_PAYLOAD_MAX ? text.size() - sent : BUS_PAYLOAD_MAX;
    uint8_t frame[BUS_FRAME_SIZE] = {BUS_MAGIC, BUS_TYPE_REPLY, 0, (uint8_t)chunk};
    frame[BUS_OFF_FLAGS] =
        (uint8_t)((first ? BUS_FLAG_FIRST : 0) | (sent + chunk >= text.size() ? BUS_FLAG_LAST : 0));
    for (int i = 0; i < 4; i++) frame[BUS_OFF_ID + i] = (uint8_t)(id >> (8 * i));
    memcpy(frame + BUS_OFF_PAYLOAD, text.data() + sent, chunk);
    int64_t r;
    int waited = 0;
    while ((r = port(BUS_OP_SEND, (uint64_t)handle, (uint64_t)frame, BUS_FRAME_SIZE, 0)) == BUS_BUSY &&
           waited < BUSY_GIVE_UP_MS * 10) {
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

void answer(BusServeHandler handler, void* user, const BusServeRequest& request) {
  BusServeAnswer a = handler(user, request);
  if (a.silent || !request.sender[0]) return;
  if (a.delay_ms > 0) bus_serve_pause_ms(a.delay_ms);
  int64_t handle = port(BUS_OP_OPEN, (uint64_t)request.sender, strlen(request.sender), 0, 0);
  if (handle < 0) return;
  if (a.wrong_id) send_reply(handle, request.id ^ 0x5a5a5a5au, "ok wrong id\n");
  send_reply(handle, request.id, a.text);
}

void take_frame(BusServeHandler handler, void* user, const uint8_t* frame, const uint8_t* record) {
  if (frame[BUS_OFF_MAGIC] != BUS_MAGIC || frame[BUS_OFF_TYPE] != BUS_TYPE_REQUEST ||
      frame[BUS_OFF_LENGTH] > BUS_PAYLOAD_MAX)
    return;
  uint64_t pid;
  memcpy(&pid, record + 8, 8);
  char name[32];
  memcpy(name, record + 16, 32);
  name[31] = 0;
  uint32_t id = (uint32_t)frame[4] | (uint32_t)frame[5] << 8 | (uint32_t)frame[6] << 16 | (uint32_t)frame[7] << 24;
  BusServeRequest* p = nullptr;
  for (BusServeRequest& q : g_partials)
    if (q.pid == pid && !strcmp(q.sender, name)) p = &q;
  if (frame[BUS_OFF_FLAGS] & BUS_FLAG_FIRST) {
    if (!p) {
      g_partials.push_back(BusServeRequest{pid, {}, id, {}});
      p = &g_partials.back();
      strcpy(p->sender, name);
    }
    p->id = id;
    p->text.clear();
  } else if (!p || p->id != id) {
    return;  // the head of this message was never seen
  }
  if (p->text.size() + frame[BUS_OFF_LENGTH] <= MESSAGE_MAX)
    p->text.append((const char*)frame + BUS_OFF_PAYLOAD, frame[BUS_OFF_LENGTH]);
  if (frame[BUS_OFF_FLAGS] & BUS_FLAG_LAST) {
    BusServeRequest done = *p;
    g_partials.erase(g_partials.begin() + (p - g_partials.data()));
    answer(handler, user, done);
  }
}

}  // namespace

int64_t bus_serve_bind(const char* name) { return port(BUS_OP_BIND, (uint64_t)name, strlen(name), 1, 0); }

void bus_serve_log(const char* log_path, const BusServeRequest& p) {
  char head[160];
  snprintf(head, sizeof head, "request from=%s pid=%llu id=%u bytes=%zu\n", p.sender, (unsigned long long)p.pid,
           p.id, p.text.size());
  std::string entry = head + p.text;
  if (p.text.empty() || p.text.back() != '\n') entry += "\n";
  entry += "end\n";
  int fd = host_open_in_root(log_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ssize_t w = write(fd, entry.data(), entry.size());  // one write keeps an entry whole
  (void)w;
  close(fd);
}

void bus_serve_pause_ms(long ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000};
  nanosleep(&t, nullptr);
}

void bus_serve_run(BusServeHandler handler, void* user) {
  for (;;) {
    uint8_t frame[BUS_FRAME_SIZE];
    uint8_t record[SENDER_RECORD];
    int64_t n = port(BUS_OP_RECEIVE, (uint64_t)frame, BUS_FRAME_SIZE, (uint64_t)record, 1000);
    if (n > 0) take_frame(handler, user, frame, record);
    else if (n < 0) bus_serve_pause_ms(10);
  }
}
