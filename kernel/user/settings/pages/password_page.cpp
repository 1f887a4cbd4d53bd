#include "kernel/user/settings/pages/password_page.h"

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/element_ids.h"
#include "lib/base/bus_client.h"
#include "lib/base/file.h"
#include "lib/base/rights.h"
#include "lib/base/text.h"
#include "lib/base/trace.h"

char password_new[PASSWORD_FIELD_CAP];
char password_again[PASSWORD_FIELD_CAP];
char pin_new[PIN_FIELD_CAP];
char pin_old[PIN_FIELD_CAP];

namespace {

u64 choice_of_digits(const char* text) { return lock_idle_choice(text_decimal_prefix(text, str_len(text), nullptr)); }

}  // namespace

u64 lock_idle_load() {
  if (bus_connect()) {
    bus_begin("call settings.get");
    bus_add_pair("key", "lock.idle");
    char value[LOCK_VALUE_CAP];
    if (bus_call(BUS_CALL_TIMEOUT) == BUS_OK && bus_answer_value("value", value, sizeof value)) {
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
  char text[LOCK_BUFFER];
  u64 length = read_small_file(LOCK_CONF, text, LOCK_CONF_READ + 1);
  if (length == 0) return 0;
  i64 at = str_find(text, "leerlauf=");
  if (at < 0) return 0;
  return choice_of_digits(text + at + 9);
}

void password_load() { dropdowns.selected[ID_LOCK_IDLE] = lock_idle_load(); }

// Storing the idle time comes with the lock's content; the password and PIN
// actions and the page's layout are in password_pin_page.cpp.
void lock_apply(i32) {}
