#include "kernel/user/settings/pages/settings_store.h"

#include "lib/base/file.h"
#include "lib/base/text.h"

BusResult settings_set(const char* key, const char* value) {
  if (!bus_connect()) return BUS_NO_BUS;
  bus_begin("call settings.set");
  bus_add_pair("key", key);
  bus_add_pair("value", value);
  return bus_call(BUS_CALL_TIMEOUT);
}

StoreOutcome settings_store_after(BusResult bus, bool connected, StoreFileRule rule, StoreFileWriter write_file,
                                  u64 user) {
  StoreOutcome o = {bus, connected, false, false, false, bus == BUS_OK};
  // A time-out never goes to the file: the service has the request and may
  // still apply it, and the file would then hold a change it never took.
  bool answered_not_ok = bus != BUS_OK && bus != BUS_TIMEOUT;
  bool to_file = bus == BUS_NO_BUS || (rule == STORE_FILE_UNLESS_OK && answered_not_ok);
  if (to_file && write_file != nullptr) {
    o.file_tried = true;
    ConfRewrite w = write_file(user);
    o.file_written = w == CONF_REWRITTEN;
    o.file_too_large = w == CONF_TOO_LARGE;
    o.stored = o.file_written;
  }
  return o;
}

StoreOutcome settings_store(const char* key, const char* value, StoreFileRule rule, StoreFileWriter write_file,
                            u64 user) {
  bool connected = bus_connect();
  BusResult r = connected ? settings_set(key, value) : BUS_NO_BUS;
  return settings_store_after(r, connected, rule, write_file, user);
}

StoreOutcome settings_store_number(const char* key, u64 value, StoreFileRule rule, StoreFileWriter write_file,
                                   u64 user) {
  char digits[24];
  text_append_decimal(digits, 0, value);
  return settings_store(key, digits, rule, write_file, user);
}

const char* settings_store_status(const StoreOutcome& o, const StoreStatusKeys& keys) {
  if (o.stored) return keys.saved;
  if (o.bus == BUS_TIMEOUT) return keys.unconfirmed;
  if (o.bus == BUS_REFUSED && !o.file_tried) return keys.refused;
  if (o.bus == BUS_CONFIRM && !o.file_tried) return keys.asked;
  if (o.file_too_large) return keys.too_large;
  return keys.failed;
}

u64 settings_list_send(const char* area) {
  bus_begin("call settings.list");
  bus_add_pair("area", area);
  return bus_batch_send();
}

BusResult settings_in_force(std::span<const StoreKey> keys, const char* path, char* text, u64 cap) {
  if (cap == 0) return BUS_NO_BUS;
  u64 pos = 0;
  text[0] = 0;
  BusResult result = keys.empty() || bus_connect() ? BUS_OK : BUS_NO_BUS;
  // Every area's list goes out before the first answer is read (keys of an
  // area stand together): the page waits for the service once.
  if (result == BUS_OK) {
    bus_batch_begin();
    for (u64 i = 0; i < keys.size(); i++) {
      if (i > 0 && str_equal(keys[i].area, keys[i - 1].area)) continue;
      settings_list_send(keys[i].area);
    }
    bus_batch_collect(BUS_CALL_TIMEOUT);
  }
  // A refused area leaves the next one to be read; after an absent or slow
  // service the rest are not read.
  bool ask = result == BUS_OK;
  for (u64 i = 0, slot = 0; i < keys.size() && ask; slot++) {
    const char* area = keys[i].area;
    BusResult r = bus_batch_take(slot);
    ask = r != BUS_NO_BUS && r != BUS_TIMEOUT;
    if (result == BUS_OK || !ask) result = r;
    for (; i < keys.size() && str_equal(keys[i].area, area); i++) {
      char value[STORE_VALUE_CAP];
      if (r != BUS_OK || !bus_answer_value(keys[i].bus_key, value, sizeof value)) continue;
      u64 line = str_len(keys[i].file_key) + str_len(value) + 1;
      if (pos + line >= cap || pos + line > STORE_IN_FORCE_SERVICE) continue;
      pos = text_append(text, pos, keys[i].file_key);
      pos = text_append(text, pos, value);
      pos = text_append(text, pos, "\n");
    }
  }
  u64 room = cap - pos;
  if (room > CONF_REWRITE_MAX + 1) room = CONF_REWRITE_MAX + 1;
  u64 n = read_small_file(path, text + pos, room);
  text[pos + n] = 0;
  return result;
}
