/*
 * Reads and stores the screen lock's idle time, turning seconds into dropdown choices on the way
 * in. Loading asks the settings service first and reads the file whenever that yields no value;
 * storing tries the service and lets settings_store_after decide, from its answer, whether
 * conf_writer puts the same seconds into the file.
 */
#include "kernel/user/settings/pages/lock_idle.h"

#include "kernel/user/settings/pages/settings_store.h"
#include "lib/base/bus_client.h"
#include "lib/base/file.h"
#include "lib/base/rights.h"
#include "lib/base/text.h"
#include "lib/base/trace.h"

namespace {

// Stored text "300" becomes the number 300 and then choice 3.
u64 choice_of_digits(const char* text) { return lock_seconds_choice(text_decimal_prefix(text, str_len(text), nullptr)); }

ConfRewrite conf_writer(u64 seconds) { return lock_conf_write(seconds); }

}  // namespace

u64 lock_choice_seconds(u64 choice) { return lock_idle_seconds(choice); }

u64 lock_seconds_choice(u64 seconds) { return lock_idle_choice(seconds); }

u64 lock_idle_load(BusResult* result) {
  BusResult r = BUS_NO_BUS;
  if (result != nullptr) *result = r;
  if (bus_connect()) {
    bus_begin("call settings.get");
    bus_add_pair("key", LOCK_KEY);
    char value[LOCK_VALUE_CAP];
    r = bus_call(BUS_CALL_TIMEOUT);
    if (result != nullptr) *result = r;
    // An answer without a value, a refusal and a time-out all go on to the file, while *result
    // keeps what the service said.
    if (r == BUS_OK && bus_answer_value("value", value, sizeof value)) {
      trace_text("settings: lock via bus value=");
      trace_text(value);
      trace_newline();
      return choice_of_digits(value);
    }
  }
  trace_text("settings: lock via file (no bus)");
  trace_newline();
  return lock_conf_read();
}

u64 lock_conf_read() {
  // As much as the page would rewrite: its own line may follow foreign ones.
  char text[CONF_REWRITE_MAX + 1];
  u64 length = read_small_file(LOCK_CONF, text, sizeof text);
  if (length == 0) return 0;
  i64 at = str_find(text, LOCK_CONF_KEY);
  if (at < 0) return 0;
  return choice_of_digits(text + at + str_len(LOCK_CONF_KEY));
}

StoreOutcome lock_idle_store(u64 seconds) {
  bool connected = bus_connect();
  // Stays BUS_NO_BUS without a connection, so the decision below never sees an unset answer.
  BusResult r = BUS_NO_BUS;
  if (connected) {
    char digits[LOCK_VALUE_CAP];
    // The largest u64 has 20 digits, so it fits LOCK_VALUE_CAP with its terminator.
    text_append_decimal(digits, 0, seconds);
    r = settings_set(LOCK_KEY, digits);
    trace_pair("settings: lock set via bus rc=", (i64)r);
    trace_newline();
  }
  // A refusal, a confirmation and a time-out stand: only an absent service
  // sends the value to the file.
  return settings_store_after(r, connected, STORE_FILE_WHEN_UNREACHABLE, conf_writer, seconds);
}

ConfRewrite lock_conf_write(u64 seconds) {
  char digits[LOCK_VALUE_CAP];
  text_append_decimal(digits, 0, seconds);
  const ConfPair pairs[] = {{LOCK_CONF_FILE_KEY, digits}};
  return conf_rewrite_file(LOCK_CONF, "# /etc/sperre.conf -- written by the settings program\n", pairs);
}
