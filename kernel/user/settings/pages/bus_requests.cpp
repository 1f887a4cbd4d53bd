#include "kernel/user/settings/pages/bus_requests.h"

#include "kernel/user/settings/pages/settings_store.h"
#include "kernel/user/settings/text_line.h"
#include "lib/base/msg.h"
#include "lib/base/trace.h"

SystemBusPage system_bus;
char bus_value_text[BUS_VALUE_CAP];

namespace {

constexpr const char* AREAS[BUS_AREA_COUNT] = {"display", "sound",  "lock",     "locale",
                                               "net",     "update", "security", "privacy"};
constexpr u64 LABEL_NAME_SUFFIX = 5;  // ".name" after the key in a label line's name
constexpr u64 PENDING_ID_AT = 8;      // after "confirm "

void trace_answer(BusResult result, const char* line) {
  trace_pair("settings: bus answer rc=", (i64)result);
  trace_text(" line=[");
  trace_text(line);
  trace_text("]");
  trace_newline();
}

// The last word of a line: after its last blank, or the whole line.
const char* last_word(const char* line) {
  const char* word = line;
  for (const char* p = line; *p; p++)
    if (*p == ' ') word = p + 1;
  return word;
}

// A class line's word as the list shows it.
void class_append(TextLine& l, const char* line) {
  const char* word = last_word(line);
  if (word[0] == 'c') {
    l.key("settings.bus.critical");
  } else if (word[0] == 'h') {
    l.key("settings.bus.harmless");
  } else {
    l.text(word);
  }
}

// A label line "<key>.name=<label>": the catalogue's label of the key, or
// the service's own when the catalogue has none.
void label_append(TextLine& l, const char* line) {
  i64 eq = str_find(line, "=");
  if (eq < 0) return;
  u64 n = (u64)eq;
  char key[BUS_LABEL_KEY];
  u64 k = text_append_bounded(key, 0, sizeof key, "settings.key.");
  if (n > LABEL_NAME_SUFFIX) k = text_append_bytes_bounded(key, k, sizeof key, line, n - LABEL_NAME_SUFFIX);
  const char* text = msg_text(key);
  l.text(text == key ? line + n + 1 : text);
}

// One area's keys from the answer just taken, appended to the list from
// pos; the new position.
u64 list_area_answer(u64 pos) {
  SystemBusPage& b = system_bus;
  TextLine l{b.list_text, BUS_LIST_TEXT, pos};
  // Lines 2, 3, 4 describe the first key, 5, 6, 7 the second, and so on.
  for (u64 first = 2;; first += 3) {
    char line[BUS_LIST_LINE];
    if (!bus_answer_line(first, line, sizeof line)) break;
    if (b.key_count >= BUS_KEYS) continue;
    i64 eq = str_find(line, "=");
    u64 key_length = eq < 0 ? str_len(line) : (u64)eq;
    char* slot = b.keys[b.key_count];
    text_append_bytes_bounded(slot, 0, BUS_KEY_SLOT, line, key_length);
    b.key_too_long[b.key_count] = key_length >= BUS_KEY_SLOT;
    l.pos = text_append_bytes_bounded(l.buf, l.pos, l.cap, line, key_length);
    l.text("\t");
    if (eq >= 0) l.text(line + eq + 1);
    l.text("\t");
    if (bus_answer_line(first + 1, line, sizeof line)) class_append(l, line);
    l.text("\t");
    if (bus_answer_line(first + 2, line, sizeof line)) label_append(l, line);
    l.text("\n");
    b.key_count++;
  }
  return l.pos;
}

}  // namespace

// ---- The system list -----------------------------------------------------------

void system_page_load() {
  SystemBusPage& b = system_bus;
  TextLine l = text_line(b.list_text, BUS_LIST_TEXT);
  l.key("settings.bus.head").text("\n");
  b.key_count = 0;
  if (!bus_connect()) {
    l.key("settings.bus.nobus").text("\n");
  } else {
    // Every area's request goes out before the first answer is read: the
    // page waits for the service once, not once per area.
    bus_batch_begin();
    for (u64 i = 0; i < BUS_AREA_COUNT; i++) settings_list_send(AREAS[i]);
    bus_batch_collect(BUS_CALL_TIMEOUT);
    BusResult r = BUS_OK;
    // After an area whose answer did not come in time the areas are left
    // out, as a service that is that slow is not asked again.
    for (u64 i = 0; i < BUS_AREA_COUNT && r != BUS_TIMEOUT; i++) {
      r = bus_batch_take(i);
      if (r == BUS_OK) l.pos = list_area_answer(l.pos);
    }
    if (r == BUS_TIMEOUT) {
      l.key("settings.bus.slow").text("\n");
    } else if (b.key_count == 0) {
      l.key("settings.bus.nobus").text("\n");
    }
  }
  trace_pair("settings: bus page=system rows=", (i64)b.key_count);
  trace_newline();
}

BusKeyPick system_key_at(i64 row, char key[BUS_KEY_SLOT]) {
  const SystemBusPage& b = system_bus;
  key[0] = 0;
  // Compared unsigned: no selection (a negative row) is past the end too.
  if (b.key_count == 0 || (u64)row >= b.key_count) return BUS_KEY_NONE;
  if (b.key_too_long[row]) return BUS_KEY_TOO_LONG;
  str_copy_bounded(key, b.keys[row], BUS_KEY_SLOT);
  return BUS_KEY_PICKED;
}

// ---- Requests and their answers ----------------------------------------------------

void bus_status_set(const char* key, const char* detail) {
  SystemBusPage& b = system_bus;
  b.status_key = key;
  str_copy_bounded(b.status_detail, detail ? detail : "", sizeof b.status_detail);
  bus_status_retext();
}

void bus_status_retext() {
  SystemBusPage& b = system_bus;
  if (!b.status_key) return;
  status_line_set(b.status, b.status_key, b.status_detail[0] ? b.status_detail : nullptr);
}

void bus_answer_show(BusResult result, const char* detail) {
  SystemBusPage& b = system_bus;
  char line[BUS_ANSWER_LINE];
  bus_answer_line(0, line, sizeof line);
  switch (result) {
    case BUS_OK:
      bus_status_set("settings.bus.ok", detail);
      break;
    case BUS_CONFIRM:
      b.pending_id = str_len(line) > PENDING_ID_AT
                         ? text_decimal_prefix(line + PENDING_ID_AT, str_len(line) - PENDING_ID_AT, nullptr)
                         : 0;
      str_copy_bounded(b.pending_key, detail, BUS_PENDING_KEY);
      bus_status_set("settings.bus.ask", detail);
      break;
    case BUS_NO_BUS:
      bus_status_set("settings.bus.nobus", nullptr);
      break;
    case BUS_TIMEOUT:
      // The service has the request and may still carry it out.
      status_line_set(b.status, "settings.bus.late", detail);
      break;
    default:
      // The service asks the user in its own dialog: nothing is pending here.
      if (str_find(line, "use_dialog") >= 0) {
        bus_status_set("settings.bus.ask", detail);
      } else {
        bus_status_set("settings.bus.refused", line);
      }
      break;
  }
  trace_answer(result, line);
}

namespace {

BusResult set_request(const char* key, const char* value) {
  bus_begin("call settings.set");
  bus_add_pair("key", key);
  bus_add_pair("value", value);
  system_bus.pending_id = 0;
  return bus_call(BUS_CALL_TIMEOUT);
}

}  // namespace

BusResult bus_set_key(const char* key, const char* value) {
  if (!bus_connect()) {
    trace_text("settings: no bus, page writes self\n");
    return BUS_NO_BUS;
  }
  BusResult r = set_request(key, value);
  trace_text("settings: page set key=");
  trace_text(key);
  trace_newline();
  bus_answer_show(r, key);
  return r;
}

BusResult bus_set_key_number(const char* key, i64 value) {
  char digits[BUS_COMMAND_CAP];
  text_append_int_bounded(digits, 0, sizeof digits, value);
  return bus_set_key(key, digits);
}

void bus_set_value(const char* key, const char* value) { bus_answer_show(set_request(key, value), key); }

bool language_store(const char* code, BusResult* result) {
  BusResult r = bus_set_key("locale.language", code);
  if (result != nullptr) *result = r;
  if (r == BUS_NO_BUS) return msg_language_save(code);
  if (r != BUS_OK) return false;
  char own[16];
  if (msg_language_choose(own) == MSG_SRC_USER && str_equal(own, code)) {
    trace_text("settings: language via bus, own\n");
    return true;
  }
  trace_text("settings: language via bus + own file\n");
  return msg_language_save(code);
}

BusResult net_fixed_request(const char* ip, const char* mask, const char* gw) {
  if (!bus_connect()) return BUS_NO_BUS;
  bus_begin("call settings.net.fixed");
  bus_add_pair("ip", ip);
  bus_add_pair("mask", mask);
  if (gw[0] != 0) bus_add_pair("gw", gw);
  system_bus.pending_id = 0;
  BusResult r = bus_call(BUS_CALL_TIMEOUT);
  trace_text("settings: page net fixed asked\n");
  bus_answer_show(r, "net.fixed");
  return r;
}

void bus_confirm_pending() {
  SystemBusPage& b = system_bus;
  if (b.pending_id == 0) {
    bus_status_set("settings.bus.pick", nullptr);
    return;
  }
  char command[BUS_COMMAND_CAP];
  u64 n = text_append_bounded(command, 0, sizeof command, "confirm ");
  text_append_decimal(command, n, b.pending_id);
  b.pending_id = 0;
  // The detail outlives the request: an answer that asks again keeps it.
  char detail[BUS_PENDING_KEY];
  str_copy_bounded(detail, b.pending_key, sizeof detail);
  bus_begin(command);
  bus_answer_show(bus_call(BUS_CALL_TIMEOUT), detail);
}

void bus_undo() {
  bus_begin("undo");
  BusResult r = bus_call(BUS_CALL_TIMEOUT);
  if (r != BUS_OK) {
    bus_answer_show(r, "");
    return;
  }
  bus_status_set("settings.bus.undone", nullptr);
  trace_text("settings: bus answer rc=0 line=[undo]\n");
}

void bus_send_command(const char* command, const char* detail) {
  system_bus.pending_id = 0;
  if (!bus_connect()) {
    bus_status_set("settings.bus.nobus", nullptr);
    return;
  }
  bus_begin(command);
  bus_answer_show(bus_call(BUS_CALL_TIMEOUT), detail);
}
