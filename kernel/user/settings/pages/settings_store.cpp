#include "kernel/user/settings/pages/settings_store.h"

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
  StoreOutcome o = {bus, connected, false, false, bus == BUS_OK};
  bool to_file = bus == BUS_NO_BUS || (rule == STORE_FILE_UNLESS_OK && bus != BUS_OK);
  if (to_file && write_file != nullptr) {
    o.file_tried = true;
    o.file_written = write_file(user);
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
  if (o.bus == BUS_REFUSED && !o.file_tried) return keys.refused;
  if (o.bus == BUS_CONFIRM && !o.file_tried) return keys.asked;
  return keys.failed;
}
