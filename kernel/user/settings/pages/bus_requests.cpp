#include "kernel/user/settings/pages/bus_requests.h"

#include "lib/base/trace.h"

BusRequestState bus_requests;

namespace {

constexpr u64 CONFIRM_ID_AT = 8;  // "confirm " then the id
constexpr u64 CONFIRM_COMMAND_CAP = 32;

void status(const char* key, const char* detail) { status_line_set(bus_requests.status, key, detail); }

}  // namespace

void bus_answer_show(BusResult result, const char* detail) {
  char line[BUS_ANSWER_LINE_CAP];
  if (!bus_answer_line(0, line, sizeof line)) line[0] = 0;
  if (result == BUS_OK) {
    status("settings.bus.ok", detail);
  } else if (result == BUS_CONFIRM) {
    u64 id = 0;
    for (u64 i = CONFIRM_ID_AT; i < str_len(line) && line[i] >= '0' && line[i] <= '9'; i++) {
      id = id * 10 + (u64)(line[i] - '0');
    }
    bus_requests.pending_id = id;
    str_copy_bounded(bus_requests.pending_key, detail, BUS_PENDING_KEY_CAP);
    status("settings.bus.ask", detail);
  } else if (result == BUS_NO_BUS) {
    status("settings.bus.nobus", nullptr);
  } else if (str_find(line, "use_dialog") >= 0) {
    status("settings.bus.ask", detail);
  } else {
    status("settings.bus.refused", line);
  }
  trace_text("settings: bus answer rc=");
  trace_number((i64)result);
  trace_text(" line=[");
  trace_text(line);
  trace_text("]");
  trace_newline();
}

BusResult bus_set_key(const char* key, const char* value) {
  if (!bus_connect()) {
    trace_text("settings: no bus, page writes self\n");
    return BUS_NO_BUS;
  }
  bus_begin("call settings.set");
  bus_add_pair("key", key);
  bus_add_pair("value", value);
  bus_requests.pending_id = 0;
  BusResult r = bus_call(BUS_CALL_TIMEOUT);
  trace_text("settings: page set key=");
  trace_text(key);
  trace_newline();
  bus_answer_show(r, key);
  return r;
}

BusResult bus_set_key_number(const char* key, i64 value) {
  char digits[32];
  text_append_int_bounded(digits, 0, sizeof digits, value);
  return bus_set_key(key, digits);
}

BusResult net_fixed_request(const char* ip, const char* mask, const char* gw) {
  if (!bus_connect()) return BUS_NO_BUS;
  bus_begin("call settings.net.fixed");
  bus_add_pair("ip", ip);
  bus_add_pair("mask", mask);
  if (gw[0] != 0) bus_add_pair("gw", gw);
  bus_requests.pending_id = 0;
  BusResult r = bus_call(BUS_CALL_TIMEOUT);
  trace_text("settings: page net fixed asked\n");
  bus_answer_show(r, "net.fixed");
  return r;
}

void bus_confirm_pending() {
  if (bus_requests.pending_id == 0) {
    status("settings.bus.pick", nullptr);
    return;
  }
  char command[CONFIRM_COMMAND_CAP];
  u64 n = text_append_bounded(command, 0, sizeof command, "confirm ");
  text_append_int_bounded(command, n, sizeof command, (i64)bus_requests.pending_id);
  bus_requests.pending_id = 0;
  // The detail stays for an answer that asks again.
  char detail[BUS_PENDING_KEY_CAP];
  str_copy_bounded(detail, bus_requests.pending_key, sizeof detail);
  bus_begin(command);
  BusResult r = bus_call(BUS_CALL_TIMEOUT);
  bus_answer_show(r, detail);
}
