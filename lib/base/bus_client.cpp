#include "lib/base/bus_client.h"

#include "lib/base/sys.h"

namespace {

BusClient g_client;
BusAnswer g_answer;

// A request of the batch: its id, where it stands, and its answer so far.
enum BusSlotState : u8 { SLOT_UNSENT = 0, SLOT_WAITING = 1, SLOT_WHOLE = 2, SLOT_BROKEN = 3 };

struct BusSlot {
  u32 id;
  u8 state;
  bool started;  // the reply's first frame was seen
  bool damaged;  // a frame was unusable or the head is missing
  BusAnswer answer;
};

struct BusBatch {
  BusSlot slots[BUS_BATCH_MAX];
  u64 count;    // slots handed out
  u64 waiting;  // slots sent and not yet whole
};

BusBatch g_batch;

// Appends a text up to its NUL or first newline.
void add_one_line(const char* text) {
  for (u64 i = 0; text[i] && text[i] != '\n'; i++) bus_request_add_char((u8)text[i]);
}

void answer_append(BusAnswer& a, const u8* bytes, u64 n) {
  for (u64 i = 0; i < n; i++) {
    if (a.length >= BUS_ANSWER_CAP - 1) {
      a.cut = true;
      return;
    }
    a.text[a.length++] = (char)bytes[i];
  }
}

// Copies text[start, end) into out, at most cap - 1 bytes and a NUL.
void copy_span(const char* text, u64 start, u64 end, char* out, u64 cap) {
  u64 n = 0;
  for (u64 i = start; i < end && n + 1 < cap; i++) out[n++] = text[i];
  out[n] = 0;
}

// The waiting slot of a request id; BUS_BATCH_MAX when none waits for it.
u64 slot_of(u32 id) {
  for (u64 i = 0; i < g_batch.count; i++)
    if (g_batch.slots[i].state == SLOT_WAITING && g_batch.slots[i].id == id) return i;
  return BUS_BATCH_MAX;
}

// One reply frame into the slot of its id.
void take_frame(const u8* frame) {
  u64 k = slot_of(bus_get_u32le(frame, BUS_OFF_ID));
  if (k == BUS_BATCH_MAX) return;
  BusSlot& s = g_batch.slots[k];
  u8 flags = frame[BUS_OFF_FLAGS];
  u8 n = frame[BUS_OFF_LENGTH];
  if (flags & BUS_FLAG_FIRST) {
    s.answer.length = 0;
    s.answer.cut = false;
    s.started = true;
    s.damaged = false;
  } else if (!s.started) {
    s.damaged = true;
  }
  if (n > BUS_PAYLOAD_MAX) {
    s.damaged = true;
  } else {
    answer_append(s.answer, frame + BUS_OFF_PAYLOAD, n);
  }
  if (!(flags & BUS_FLAG_LAST)) return;
  // A damaged reply ends the wait for this request without an answer.
  s.state = s.damaged ? SLOT_BROKEN : SLOT_WHOLE;
  g_batch.waiting--;
}

// Sends the composed request under the id; false when it could not go out.
bool send_request(u32 id) {
  const char* text = bus_request_text();
  u64 length = bus_request_length();
  if (!sys_failed(bus_send_request(g_client.service, BUS_TYPE_REQUEST, id, text, length))) return true;
  // The service may have come back under a new handle: look it up again
  // and send the whole request once more.
  i64 h = bus_port_open(BUS_SERVICE_NAME);
  if (sys_failed(h)) return false;
  g_client.service = h;
  return !sys_failed(bus_send_request(h, BUS_TYPE_REQUEST, id, text, length));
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

void bus_batch_begin() {
  g_batch.count = 0;
  g_batch.waiting = 0;
}

u64 bus_batch_send() {
  if (g_batch.count == BUS_BATCH_MAX) return BUS_BATCH_MAX;  // past every slot: BUS_NO_BUS
  u64 k = g_batch.count++;
  BusSlot& s = g_batch.slots[k];
  s.state = SLOT_UNSENT;
  s.started = false;
  s.damaged = false;
  s.answer.length = 0;
  s.answer.cut = false;
  s.answer.text[0] = 0;
  if (bus_request_overflowed()) return k;
  if (!g_client.connected && !bus_connect()) return k;
  s.id = (u32)bus_request_id();
  if (!send_request(s.id)) return k;
  s.state = SLOT_WAITING;
  g_batch.waiting++;
  return k;
}

void bus_batch_collect(u64 timeout) {
  u8 frame[BUS_FRAME_SIZE];
  BusSender sender;
  for (u64 i = 0; i < BUS_FRAME_SIZE; i++) frame[i] = 0;
  for (u64 i = 0; i < sizeof sender; i++) ((u8*)&sender)[i] = 0;
  u64 start = bus_ticks();
  while (g_batch.waiting > 0) {
    if (bus_ticks() - start >= timeout) return;
    i64 r = bus_port_receive(frame, BUS_FRAME_SIZE, &sender, BUS_RECEIVE_WAIT);
    if (sys_failed(r) || r < (i64)BUS_FRAME_SIZE) continue;
    if (frame[BUS_OFF_MAGIC] != BUS_MAGIC || frame[BUS_OFF_TYPE] != BUS_TYPE_REPLY) continue;
    // Only the endpoint looked up as the service may answer.
    if (sender.handle != (u64)g_client.service) continue;
    take_frame(frame);
  }
}

BusResult bus_batch_take(u64 slot) {
  g_answer.length = 0;
  g_answer.cut = false;
  g_answer.text[0] = 0;
  if (slot >= g_batch.count) return BUS_NO_BUS;
  const BusSlot& s = g_batch.slots[slot];
  if (s.state == SLOT_UNSENT) return BUS_NO_BUS;
  // What came of an unfinished answer is kept for the reader, as it was.
  for (u64 i = 0; i < s.answer.length; i++) g_answer.text[i] = s.answer.text[i];
  g_answer.length = s.answer.length;
  g_answer.cut = s.answer.cut;
  g_answer.text[g_answer.length] = 0;
  // The request reached the service: without a whole answer its fate is open.
  if (s.state != SLOT_WHOLE) return BUS_TIMEOUT;
  // An answer longer than the buffer is kept cut (bus_answer_cut tells); its
  // first line still tells the outcome.
  if (g_answer.length >= 2 && g_answer.text[0] == 'o' && g_answer.text[1] == 'k') return BUS_OK;
  if (g_answer.length >= 2 && g_answer.text[0] == 'c' && g_answer.text[1] == 'o') return BUS_CONFIRM;
  return BUS_REFUSED;
}

BusResult bus_call(u64 timeout) {
  bus_batch_begin();
  u64 slot = bus_batch_send();
  bus_batch_collect(timeout);
  return bus_batch_take(slot);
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
