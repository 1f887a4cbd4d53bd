// libFuzzer harness of the settings-service client: the input is the stream
// of frames that comes back for one request (sender, flags, lengths and
// payloads all chosen by the input), reassembled into an answer and read by
// line and by key. No input may read or write out of bounds, and an answer
// is never longer than its buffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "lib/base/bus_client.h"
#include "lib/base/bus_frame.h"
#include "lib/base/sys_abi.h"

namespace {

constexpr int64_t SERVICE = 5;

struct Feed {
  const uint8_t* data;
  size_t size;
  size_t pos;
  uint32_t id;  // of the request last sent
};
Feed g_feed;

int64_t hook(void* user, uint64_t nr, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t) {
  Feed* f = (Feed*)user;
  if (nr != KSYS_PORT) return -38;
  switch (a) {
    case 1: return 0;
    case 2: return SERVICE;
    case 3: f->id = bus_get_u32le((const void*)c, BUS_OFF_ID); return 0;  // (handle, frame, length)
    case 4: {
      if (f->pos >= f->size) {
        host_clock_advance_ms(5000);  // nothing more: let the call time out
        return 0;
      }
      // One control byte, then up to a frame of bytes.
      uint8_t control = f->data[f->pos++];
      uint8_t* frame = (uint8_t*)b;
      memset(frame, 0, BUS_FRAME_SIZE);
      size_t n = f->size - f->pos < BUS_FRAME_SIZE ? f->size - f->pos : BUS_FRAME_SIZE;
      memcpy(frame, f->data + f->pos, n);
      f->pos += n;
      if (control & 1) bus_put_u32le(frame, BUS_OFF_ID, f->id);
      if (control & 2) frame[BUS_OFF_MAGIC] = BUS_MAGIC;
      if (control & 4) frame[BUS_OFF_TYPE] = BUS_TYPE_REPLY;
      BusSender* s = (BusSender*)d;
      memset(s, 0, sizeof *s);
      s->handle = (control & 8) ? 0 : SERVICE;
      return BUS_FRAME_SIZE;
    }
    default: return -22;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    host_config()->clock_virtual = true;
    host_port_hook_set(hook, &g_feed);
    if (!bus_connect()) abort();
    ready = true;
  }
  g_feed = Feed{data, size, 0, 0};
  bus_begin("call settings.get");
  bus_add_pair("key", "fuzz");
  bus_call(BUS_CALL_TIMEOUT);
  if (bus_answer_length() >= BUS_ANSWER_CAP) abort();
  char out[64];
  for (u64 n = 0; n < 8; n++) bus_answer_line(n, out, sizeof out);
  bus_answer_value("value", out, sizeof out);
  bus_answer_value("", out, sizeof out);
  return 0;
}
