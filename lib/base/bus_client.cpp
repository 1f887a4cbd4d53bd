#include "lib/base/bus_client.h"

#include "lib/base/sys.h"

namespace {

BusClient g_client;
BusAnswer g_answer;

// Appends a text up to its NUL or first newline.
void add_one_line(const char* text) {
  for (u64 i = 0; text[i] && text[i] != '\n'; i++) bus_request_add_char((u8)text[i]);
}

void answer_append(const u8* bytes, u64 n) {
  for (u64 i = 0; i < n; i++) {
    if (g_answer.length >= BUS_ANSWER_CAP - 1) {
      g_answer.cut = true;
      return;
    }
    g_answer.text[g_answer.length++] = (char)bytes[i];
  }
}

// Copies text[start, end) into out, at most cap - 1 bytes and a NUL.
void copy_span(const char* text, u64 start, u64 end, char* out, u64 cap) {
  u64 n = 0;
  for (u64 i = start; i < end && n + 1 < cap; i++) out[n++] = text[i];
  out[n] = 0;
}

// Collects the reply frames of request `id` until the last one or the
// time-out. True when a whole, undamaged answer arrived.
bool collect_answer(u32 id, u64 timeout) {
  u8 frame[BUS_FRAME_SIZE];
  BusSender sender;
  for (u64 i = 0; i < BUS_FRAME_SIZE; i++) frame[i] = 0;
  for (u64 i = 0; i < sizeof sender; i++) ((u8*)&sender)[i] = 0;
  bool started = false;  // the reply's first frame was seen
  bool damaged = false;  // a frame was unusable or the head is missing
  u64 start = bus_ticks();
  for (;;) {
    if (bus_ticks() - start >= timeout) return false;
    i64 r = bus_port_receive(frame, BUS_FRAME_SIZE, &sender, BUS_RECEIVE_WAIT);
    if (sys_failed(r) || r < (i64)BUS_FRAME_SIZE) continue;
    if (frame[BUS_OFF_MAGIC] != BUS_MAGIC || frame[BUS_OFF_TYPE] != BUS_TYPE_REPLY) continue;
    if (bus_get_u32le(frame, BUS_OFF_ID) != id) continue;
    // Only the endpoint looked up as the service may answer.
    if (sender.handle != (u64)g_client.service) continue;
    u8 flags = frame[BUS_OFF_FLAGS];
    u8 n = frame[BUS_OFF_LENGTH];
    if (flags & BUS_FLAG_FIRST) {
      g_answer.length = 0;
      g_answer.cut = false;
      started = true;
      damaged = false;
    } else if (!started) {
      damaged = true;
    }
    if (n > BUS_PAYLOAD_MAX) {
      damaged = true;
    } else {
      answer_append(frame + BUS_OFF_PAYLOAD, n);
    }
    if (flags & BUS_FLAG_LAST) return !damaged;
  }
}

}  // namespace

bool bus_connect() {
  if (g_client.connected) return true;
  i64 pid = sys_call(SYS_GETPID);
  bus_endpoint_name(BUS_OWN_PREFIX, pid, g_client.own_name, sizeof g_client.own_name);
  if (sys_failed(bus_port_bind(g_client.own_name, 1))) return false;
  i64 h = bus_port_open(BUS_SERVICE_NAME);
  if (sys_failed(h)) return false;
  g_client.service = h;
  g_client.connected = true;
  return true;
}

void bus_begin(const char* command) {
  bus_request_clear();
  add_one_line(command);
  bus_request_add_char('\n');
}

void bus_add_pair(const char* key, const char* value) {
  add_one_line(key);
  bus_request_add_char('=');
  add_one_line(value);
  bus_request_add_char('\n');
}

BusResult bus_call(u64 timeout) {
  g_answer.length = 0;
  g_answer.text[0] = 0;
  g_answer.cut = false;
  if (bus_request_overflowed()) return BUS_NO_BUS;
  if (!g_client.connected && !bus_connect()) return BUS_NO_BUS;
  u32 id = (u32)bus_request_id();
  const char* text = bus_request_text();
  u64 length = bus_request_length();
  if (sys_failed(bus_send_request(g_client.service, BUS_TYPE_REQUEST, id, text, length))) {
    // The service may have come back under a new handle: look it up again
    // and send the whole request once more.
    i64 h = bus_port_open(BUS_SERVICE_NAME);
    if (sys_failed(h)) return BUS_NO_BUS;
    g_client.service = h;
    if (sys_failed(bus_send_request(h, BUS_TYPE_REQUEST, id, text, length))) return BUS_NO_BUS;
  }
  bool whole = collect_answer(id, timeout);
  g_answer.text[g_answer.length] = 0;
  // The request reached the service: without a whole answer its fate is open.
  if (!whole) return BUS_TIMEOUT;
  // An answer longer than the buffer is kept cut (bus_answer_cut tells); its
  // first line still tells the outcome.
  if (g_answer.length >= 2 && g_answer.text[0] == 'o' && g_answer.text[1] == 'k') return BUS_OK;
  if (g_answer.length >= 2 && g_answer.text[0] == 'c' && g_answer.text[1] == 'o') return BUS_CONFIRM;
  return BUS_REFUSED;
}

const char* bus_answer() { return g_answer.text; }

u64 bus_answer_length() { return g_answer.length; }

bool bus_answer_cut() { return g_answer.cut; }

bool bus_answer_value(const char* key, char* out, u64 cap) {
  if (cap == 0) return false;
  out[0] = 0;
  const char* a = g_answer.text;
  u64 n = bus_strlen(key);
  u64 start = 0;
  for (;;) {
    u64 end = bus_line_end(a, start);
    if (end - start > n && a[start + n] == '=') {
      bool same = true;
      for (u64 i = 0; i < n && same; i++) same = a[start + i] == key[i];
      if (same) {
        copy_span(a, start + n + 1, end, out, cap);
        return true;
      }
    }
    if (a[end] != '\n') return false;
    start = end + 1;
  }
}

bool bus_answer_line(u64 n, char* out, u64 cap) {
  if (cap == 0) return false;
  out[0] = 0;
  const char* a = g_answer.text;
  u64 start = 0;
  for (u64 line = 0; a[start]; line++) {
    u64 end = bus_line_end(a, start);
    if (line == n) {
      copy_span(a, start, end, out, cap);
      return true;
    }
    if (a[end] != '\n') return false;
    start = end + 1;
  }
  return false;
}
