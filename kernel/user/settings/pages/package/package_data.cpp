/*
 * Gives installed packages their own settings pages, described by a manifest in each package and
 * served over the bus. Loading runs once and maps package page numbers to manifest pages; the
 * other calls go through that map. Entering a page fills its values from manifest defaults and
 * then from the getters' answers. Sending a field calls its setter, or confirms an earlier request
 * that the service asked about, and afterwards reads the values again. Values, status line and
 * pending confirmation live in package_pages and belong to the page currently open.
 */
#include "kernel/user/settings/pages/package/package_data.h"

#include "kernel/user/settings/pages/accounts/accounts_manifest.h"
#include "kernel/user/settings/pages/apps/apps_data.h"
#include "lib/base/bus_client.h"
#include "lib/base/file.h"
#include "lib/base/msg.h"
#include "lib/base/text.h"
#include "lib/settingsman/manifest.h"

u64 package_page_count = 0;
PackagePages package_pages;

namespace {

// A word's place in this list is used directly as its PageCategory, so the order must match that
// enum.
constexpr char GROUP_WORDS[] = "system\ndisplay\nnetwork\naccounts\npersonal\ntime\nupdate\nabout";
constexpr u64 APP_PATH = 64;
constexpr u64 CONFIRM_LINE = 32;
constexpr u64 CONFIRM_ID_AT = 8;  // the id's digits after "confirm "

// Writes *j only when it returns true. The upper bound is the number of pages loaded, not the
// number of reserved page numbers.
bool is_current_package(u64* j) {
  SettingsPage p = page_table.current;
  if (p < PAGE_PACKAGE_FIRST || p >= PAGE_PACKAGE_FIRST + package_page_count) return false;
  *j = p - PAGE_PACKAGE_FIRST;
  return true;
}

// Does not check j; callers make sure it is below package_page_count.
const char* page_app_name(u64 j) { return manifest_app_name(manifest_page_app(package_pages.page_of[j])); }

void value_keep(char* slot, const char* value) {
  slot[0] = 0;
  text_append_fit(slot, 0, PACKAGE_TEXT_KEEP + 1, value);
}

// Sets *r only when there is no connection; otherwise the result is left for the call that
// follows.
bool bus_ready_call(BusResult* r) {
  if (!bus_connect()) {
    *r = BUS_NO_BUS;
    return false;
  }
  return true;
}

}  // namespace

void package_manifest_load(const char* app) {
  // The name becomes part of a path, so its length and form are checked before anything is built
  // from it: "demo" leads to /apps/demo.prog/SETTINGS.
  if (str_len(app) > PACKAGE_APP_NAME_MAX || !apps_name_ok(app, str_len(app))) return;
  char path[APP_PATH];
  u64 p = text_append_bounded(path, 0, sizeof path, "/apps/");
  p = text_append_bounded(path, p, sizeof path, app);
  text_append_bounded(path, p, sizeof path, ".prog/SETTINGS");
  u64 n = read_small_file(path, package_pages.manifest_text, PACKAGE_MANIFEST_TEXT);
  // An oversized manifest is ignored as a whole, not read in part. The package then simply adds no
  // page.
  if (n == 0 || n > PACKAGE_MANIFEST_MAX) return;
  manifest_load_app(package_pages.manifest_text, n, app);
}

void package_pages_load() {
  if (package_pages.loaded) return;
  // Set before the work is done, so a load that stops early is not tried again by later calls.
  package_pages.loaded = 1;
  if (!manifest_builtin_ready()) return;
  apps_refresh();
  // All manifests have to be loaded before the loop below, which builds the map from the finished
  // list of manifest pages.
  for (u64 i = 0; i < apps_table.count; i++) package_manifest_load(apps_name_slot(i));
  package_page_count = 0;
  for (u64 p = 0; p < manifest_page_count() && package_page_count < PAGE_PACKAGE_MAX; p++) {
    // App number 0 marks pages that are no package's. If four manifest pages have the apps 0, 0,
    // 1, 2, page_of becomes 2, 3.
    if (manifest_page_app(p) == 0) continue;
    package_pages.page_of[package_page_count++] = p;
  }
}

PageCategory package_page_category(u64 j) {
  if (j >= package_page_count || manifest_page_app(package_pages.page_of[j]) == 0) return CAT_PACKAGES;
  const char* group = manifest_page_group(package_pages.page_of[j]);
  if (group == nullptr) return CAT_PACKAGES;
  u64 i = text_list_index(GROUP_WORDS, sizeof GROUP_WORDS - 1, group);
  return i < CAT_PACKAGES ? (PageCategory)i : CAT_PACKAGES;
}

u64 package_page_first_record(u64 j) {
  return j < package_page_count ? manifest_page_first_record(package_pages.page_of[j]) : 0;
}

u64 package_page_record_count(u64 j) {
  return j < package_page_count ? manifest_page_record_count(package_pages.page_of[j]) : 0;
}

bool package_page_has_right_column(u64 j) {
  if (j >= package_page_count) return false;
  u64 first = package_page_first_record(j), count = package_page_record_count(j);
  for (u64 r = first; r < first + count; r++)
    if (manifest_record_column(r) == 1) return true;
  return false;
}

void package_page_titles() {
  for (u64 j = 0; j < package_page_count && j < PAGE_PACKAGE_MAX; j++) {
    char* slot = page_table.titles[PAGE_PACKAGE_FIRST + j];
    const char* key = manifest_page_title(package_pages.page_of[j]);
    slot[0] = 0;
    text_append_fit(slot, 0, PACKAGE_TITLE_KEEP + 1, key ? msg_text(key) : "");
  }
}

// The dot must follow the full app name: for "mail", "mail.get" passes and "mailer.get" fails at
// the 'e'. A name shorter than the app stops at its own NUL, so nothing behind it is read.
bool package_key_in_namespace(const char* app, const char* name) {
  if (app == nullptr || name == nullptr) return false;
  u64 n = str_len(app);
  for (u64 i = 0; i < n; i++)
    if (name[i] != app[i]) return false;
  return name[n] == '.';
}

// Only begins the request: arguments may still be added, and bus_call() or bus_batch_send() sends
// it.
void package_call_start(const char* name) {
  package_pages.call_line[0] = 0;
  u64 p = text_append_bounded(package_pages.call_line, 0, PACKAGE_CALL_LINE, "call ");
  text_append_bounded(package_pages.call_line, p, PACKAGE_CALL_LINE, name);
  bus_begin(package_pages.call_line);
}

void package_status_set(const char* key) {
  package_pages.status_line[0] = 0;
  text_append_fit(package_pages.status_line, 0, PACKAGE_STATUS_LINE, msg_text(key));
}

// Only the first character decides, so "true", "1" and "yes" are on; any other start, an empty
// text included, is off.
bool package_value_truthy(char ch) { return ch == 't' || ch == 'T' || ch == '1' || ch == 'y' || ch == 'Y'; }

namespace {

// What an answer to a field's getter shows on the page.
void value_take(u64 r, u64 d, BusResult result) {
  bool is_bool = manifest_field_type(r) == MANIFEST_BOOL;
  if (result == BUS_OK) {
    char value[PACKAGE_TEXT_VALUE];
    if (bus_answer_value(manifest_record_key(r), value, sizeof value)) {
      if (is_bool) package_pages.switch_values[d] = package_value_truthy(value[0]) ? 1 : 0;
      else value_keep(package_pages.text_values[d], value);
    }
  } else if (result == BUS_NO_BUS) {
    package_status_set("settings.pkg.nobus");
  } else if (result == BUS_TIMEOUT) {
    package_status_set("settings.bus.unread");
  }
}

// Asks the getters of `n` fields (at most BUS_BATCH_MAX) together and waits
// for their answers once; the answers are taken in the fields' order.
void values_ask(const u64* records, const u64* shown, u64 n) {
  bool connected = bus_connect();
  if (connected) {
    bus_batch_begin();
    for (u64 i = 0; i < n; i++) {
      package_call_start(manifest_field_read(records[i]));
      bus_batch_send();
    }
    bus_batch_collect(BUS_CALL_TIMEOUT);
  }
  // Answer i belongs to the i-th getter sent, so both loops must run in the same order. Without a
  // connection each field still gets BUS_NO_BUS, which sets the status.
  for (u64 i = 0; i < n; i++) value_take(records[i], shown[i], connected ? bus_batch_take(i) : BUS_NO_BUS);
}

}  // namespace

void package_values_load(u64 j) {
  if (j >= package_page_count) return;
  const char* app = page_app_name(j);
  u64 first = package_page_first_record(j), count = package_page_record_count(j);
  u64 records[BUS_BATCH_MAX], shown[BUS_BATCH_MAX], n = 0;
  for (u64 r = first; r < first + count && r - first < PACKAGE_RECORDS_SHOWN; r++) {
    // Value slots are numbered from the page's first record, so pages share them; each is emptied
    // before use to drop what another page left.
    u64 d = r - first;
    package_pages.switch_values[d] = 0;
    package_pages.text_values[d][0] = 0;
    if (manifest_record_kind(r) != MANIFEST_FIELD) continue;
    bool is_bool = manifest_field_type(r) == MANIFEST_BOOL;
    const char* def = manifest_field_extra(r);
    if (def != nullptr) {
      if (is_bool) package_pages.switch_values[d] = package_value_truthy(def[0]) ? 1 : 0;
      else value_keep(package_pages.text_values[d], def);
    }
    const char* getter = manifest_field_read(r);
    // A getter outside the package's own namespace is not called, and the field keeps its default.
    if (getter == nullptr || !package_key_in_namespace(app, getter)) continue;
    records[n] = r;
    shown[n] = d;
    // A full batch is asked at once, which keeps both arrays within bounds; the rest follows after
    // the loop.
    if (++n == BUS_BATCH_MAX) {
      values_ask(records, shown, n);
      n = 0;
    }
  }
  if (n > 0) values_ask(records, shown, n);
}

void package_page_enter(u64 j) {
  if (j >= package_page_count) return;
  // A confirmation left open on an earlier visit must not be answered by a press on this page.
  package_pages.pending_id = 0;
  package_pages.status_line[0] = 0;
  package_values_load(j);
}

PackageApply package_field_send(u64 record, bool on, const char* text) {
  u64 j;
  if (!is_current_package(&j)) return PACKAGE_APPLY_NOTHING;
  u64 first = package_page_first_record(j), count = package_page_record_count(j);
  if (record < first || record >= first + count || record - first >= PACKAGE_RECORDS_SHOWN) {
    return PACKAGE_APPLY_NOTHING;
  }
  u64 type = manifest_field_type(record);
  const char* setter = manifest_field_write(record);
  // Nothing to send: the field has no setter or only shows a state. The caller is told to rebuild.
  if (setter == nullptr || type == MANIFEST_STATUS) return PACKAGE_APPLY_REBUILD;
  if (!package_key_in_namespace(page_app_name(j), setter)) {
    package_status_set("settings.pkg.deny");
    return PACKAGE_APPLY_REBUILD;
  }
  // A second send of the same record answers the service's question with the stored id; the setter
  // is not called again and the field's value is not sent.
  bool confirming = package_pages.pending_id != 0 && package_pages.pending_record == record;
  u64 pending = package_pages.pending_id;
  // Cleared before the call, so an id is used at most once, and sending a different field drops it
  // too.
  package_pages.pending_id = 0;
  BusResult result = BUS_NO_BUS;
  if (bus_ready_call(&result)) {
    if (confirming) {
      char line[CONFIRM_LINE];
      text_append_decimal(line, text_append(line, 0, "confirm "), pending);
      bus_begin(line);
    } else {
      package_call_start(setter);
      const char* key = manifest_record_key(record);
      // A switch sends the words true or false, text and secret fields send their text, and any
      // other type calls the setter without a pair.
      if (type == MANIFEST_BOOL) bus_add_pair(key, on ? "true" : "false");
      else if ((type == MANIFEST_TEXT || type == MANIFEST_SECRET) && text != nullptr) bus_add_pair(key, text);
    }
    result = bus_call(BUS_CALL_TIMEOUT);
  }
  switch (result) {
    case BUS_OK:
      package_status_set("settings.pkg.ok");
      break;
    case BUS_CONFIRM: {
      char line[PACKAGE_ANSWER_LINE];
      u64 id = 0;
      // In "confirm 42" the digits start at index 8, and the length 10 - 8 = 2 yields id 42. If no
      // digits follow, id stays 0, which means nothing is pending.
      if (bus_answer_line(0, line, sizeof line) && str_len(line) > CONFIRM_ID_AT) {
        id = text_decimal_prefix(line + CONFIRM_ID_AT, str_len(line) - CONFIRM_ID_AT, nullptr);
      }
      package_pages.pending_id = id;
      package_pages.pending_record = record;
      package_status_set("settings.pkg.ask");
      break;
    }
    case BUS_NO_BUS:
      package_status_set("settings.pkg.nobus");
      break;
    case BUS_TIMEOUT:
      package_status_set("settings.bus.slow");
      break;
    default:
      package_status_set("settings.pkg.err");
      break;
  }
  // Runs whatever the result was, so the page returns to the values the service reports, not the
  // ones just entered.
  package_values_load(j);
  return result == BUS_OK ? PACKAGE_APPLY_TAKEN : PACKAGE_APPLY_SENT;
}
