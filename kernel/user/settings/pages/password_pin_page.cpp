// The password page's password and PIN actions and its layout: the password
// of the logged-in user into /etc/shadow, the device PIN set, changed or
// removed. The four fields are secret; the PIN fields are wiped after every
// PIN action and the password fields once the password is set.
#include "kernel/user/settings/build.h"
#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/layout.h"
#include "kernel/user/settings/overview_texts.h"
#include "kernel/user/settings/pages/lock_page.h"
#include "kernel/user/settings/pages/password_page.h"
#include "kernel/user/settings/shell_traces.h"
#include "lib/auth/accounts.h"
#include "lib/auth/bytes.h"
#include "lib/auth/password_hash.h"
#include "lib/auth/pin.h"
#include "lib/base/file.h"
#include "lib/base/msg.h"
#include "lib/base/text.h"
#include "lib/qexapp/a11y_nodes.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/controls.h"
#include "lib/qexapp/text_entry.h"
#include "lib/wlib/text.h"

namespace {

constexpr u64 PASSWORD_MIN_CHARS = 4;
constexpr i64 FIELD_HEIGHT = 28;
constexpr u64 BUTTON_CLAMP = 160;

// A press on fields that the last action of the same buttons emptied, with
// nothing typed since, repeats nothing: the status of that action shows
// again (a quick double press keeps the message of the first press).
struct EmptiedFields {
  bool emptied;
  char status[STATUS_LINE_SLOT];
};
EmptiedFields password_done;
EmptiedFields pin_done;

bool repeated_on_emptied(EmptiedFields& done, const char* a, const char* b) {
  if (!done.emptied) return false;
  if (a[0] != 0 || b[0] != 0) {
    done.emptied = false;
    return false;
  }
  str_copy_bounded(overview.status_line, done.status, STATUS_LINE_SLOT);
  trace_state();
  return true;
}

void emptied_after(EmptiedFields& done) {
  done.emptied = true;
  str_copy_bounded(done.status, overview.status_line, STATUS_LINE_SLOT);
}

// The overview names a user it cannot find "?": nothing is written for one.
bool user_known() { return overview.user_name[0] != 0 && !str_equal(overview.user_name, "?"); }

const char* pin_status_key(PinResult r, bool remove) {
  switch (r) {
    case PIN_OK: return remove ? "settings.status.pin_removed" : "settings.status.pin_ok";
    case PIN_RULES: return "settings.status.pin_format";
    case PIN_WRONG: return "settings.status.pin_wrong";
    case PIN_LOCKED: return "settings.status.pin_locked";
    case PIN_BLOCKED: return "settings.status.pin_disabled";
    default: return "settings.status.pin_fail";
  }
}

void secret_row(i64 card, const char* label_key, i32 id, const char* buffer) {
  label_create(card, msg_text(label_key));
  i64 f = text_field_create(card, (ElementId)id, 0, buffer);
  element_set_size(f, 0, FIELD_HEIGHT);
  text_field_set_secret((ElementId)id, true);
  a11y_name_set((ElementId)id, msg_text(label_key));  // heard under its label; its text stays secret
}

void fixed_button(i64 card, const char* key, i32 id) {
  button_sized_create(card, msg_text(key), id, (i64)layout_clamp_width(BUTTON_CLAMP), FIELD_HEIGHT, false);
}

}  // namespace

void password_set(i32) {
  if (repeated_on_emptied(password_done, password_new, password_again)) return;
  if (!str_equal(password_new, password_again)) {
    status_set("settings.status.pw_mismatch");
  } else if (field_registry_full(ID_PASSWORD_NEW)) {
    status_set("settings.status.pw_long");
  } else if (wlib_text_cp_count(password_new, str_len(password_new)) < PASSWORD_MIN_CHARS) {
    status_set("settings.status.pw_short");
  } else if (!user_known()) {
    status_set("settings.status.pw_nouser");
  } else {
    char hash[PASSWORD_HASH_CAP];
    bytes_wipe(hash, sizeof hash);
    bool ok = password_hash(password_new, hash) && shadow_set_entry(overview.user_name, hash);
    bytes_wipe(hash, sizeof hash);
    if (ok) {
      file_write_count++;
      text_append_fit(overview.status_line, text_append_fit(overview.status_line, 0, STATUS_LINE_SLOT,
                                                            msg_text("settings.status.pw_ok")),
                      STATUS_LINE_SLOT, overview.user_name);
      field_registry_wipe(ID_PASSWORD_NEW);
      field_registry_wipe(ID_PASSWORD_AGAIN);
      emptied_after(password_done);
    } else {
      status_set("settings.status.pw_fail");
    }
  }
  trace_state();
}

void pin_action(i32 id) {
  if (repeated_on_emptied(pin_done, pin_old, pin_new)) return;
  bool remove = id == ID_PIN_REMOVE;
  if (!user_known()) {
    status_set("settings.status.pin_nouser");
  } else {
    PinResult r = remove ? pin_remove_verified(overview.user_name, pin_old)
                         : pin_change(overview.user_name, pin_old, pin_new);
    status_set(pin_status_key(r, remove));
  }
  field_registry_wipe(ID_PIN_NEW);
  field_registry_wipe(ID_PIN_OLD);
  emptied_after(pin_done);
  trace_state();
}

void password_page_build(i64 left, i64) {
  i64 card = left;
  label_create(card, overview.user_line);
  secret_row(card, "settings.password.new", ID_PASSWORD_NEW, password_new);
  secret_row(card, "settings.password.again", ID_PASSWORD_AGAIN, password_again);
  fixed_button(card, "settings.password.set", ID_PASSWORD_SET);
  secret_row(card, "settings.pin.old", ID_PIN_OLD, pin_old);
  secret_row(card, "settings.pin.label", ID_PIN_NEW, pin_new);
  fixed_button(card, "settings.pin.set", ID_PIN_SET);
  fixed_button(card, "settings.pin.remove", ID_PIN_REMOVE);
  // The screen lock's elements close the page.
  lock_section_build(card);
}
