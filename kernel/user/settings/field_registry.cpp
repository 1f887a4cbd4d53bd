// The registry of the page text fields and the element-layer side of the
// dropdowns and sliders.
#include "kernel/user/settings/dropdowns.h"

#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/overview_texts.h"
#include "kernel/user/settings/pages/accounts/accounts_data.h"
#include "kernel/user/settings/pages/appearance/appearance_data.h"
#include "kernel/user/settings/pages/appearance/taskbar_settings.h"
#include "kernel/user/settings/pages/display/display_data.h"
#include "kernel/user/settings/pages/password_page.h"
#include "kernel/user/settings/pages/presets/presets_data.h"
#include "kernel/user/settings/pages/system_page.h"
#include "kernel/user/settings/search.h"
#include "kernel/user/settings/shell_traces.h"
#include "lib/auth/bytes.h"
#include "lib/base/text.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/controls.h"
#include "lib/qexapp/popup_menu.h"
#include "lib/qexapp/table.h"
#include "lib/qexapp/text_entry.h"
#include "lib/wlib/window.h"

// Parallel arrays: ids[i], buffers[i] and capacities[i] describe one field, and only the first
// count entries are valid. The registry holds pointers to the pages' own buffers, so pulling or
// wiping a field changes the page's data directly.
TextFieldRegistry field_registry;

namespace {

struct FieldEntry {
  i32 id;
  char* buffer;
  u64 capacity;
};

// Registration order: the first eight fields are the ones whose entries keep
// a placeholder text.
const FieldEntry REGISTERED_FIELDS[] = {
    {ID_SEARCH, search_text, SEARCH_FIELD_CAP},
    {ID_ACCENT_FIELD, accent_text, ACCENT_TEXT_CAP},
    {ID_WALLPAPER_PATH, wallpaper_path, WALLPAPER_PATH_CAP},
    {ID_TASKBAR_SIZE, taskbar_size_text, TASKBAR_SIZE_CAP},
    {ID_PRESET_NAME, preset_name, PRESET_NAME_FIELD_CAP},
    {ID_PRESET_FILE, preset_path, PRESET_PATH_FIELD_CAP},
    {ID_SYSTEM_VALUE, bus_value_text, BUS_VALUE_CAP},
    {ID_CUSTOM_WIDTH, mode_width_text, MODE_NUMBER_CAP},
    {ID_CUSTOM_HEIGHT, mode_height_text, MODE_NUMBER_CAP},
    {ID_CUSTOM_DEPTH, mode_depth_text, MODE_DEPTH_CAP},
    {ID_ADDRESS, overview.address_field, OVERVIEW_FIELD_CAP},
    {ID_MASK, overview.mask_field, OVERVIEW_FIELD_CAP},
    {ID_GATEWAY, overview.gateway_field, OVERVIEW_FIELD_CAP},
    {ID_PASSWORD_NEW, password_new, PASSWORD_FIELD_CAP},
    {ID_PASSWORD_AGAIN, password_again, PASSWORD_FIELD_CAP},
    {ID_PIN_NEW, pin_new, PIN_FIELD_CAP},
    {ID_PIN_OLD, pin_old, PIN_FIELD_CAP},
    {ID_ACCOUNT_TARGET, accounts.target, ACCOUNT_TARGET_CAP},
    {ID_ACCOUNT_CERTNAME, accounts.certname, ACCOUNT_FIELD_CAP},
    {ID_ACCOUNT_LOGIN, accounts.login, ACCOUNT_FIELD_CAP},
    {ID_ACCOUNT_MFA, accounts.mfa, ACCOUNT_MFA_CAP},
    {ID_ACCOUNT_PASSWORD, accounts.password, ACCOUNT_FIELD_CAP},
    {ID_ACCOUNT_TENANT, accounts.tenant, ACCOUNT_FIELD_CAP},
};

}  // namespace

// A capacity counts the terminator and must be at least 1, because the setup below subtracts 1
// from it. Once the registry is full, further fields are dropped silently. Duplicate ids are not
// detected.
void field_registry_add(u64 id, char* buffer, u64 capacity) {
  TextFieldRegistry& r = field_registry;
  if (r.count >= FIELD_REGISTRY_MAX) return;
  r.ids[r.count] = id;
  r.buffers[r.count] = buffer;
  r.capacities[r.count] = capacity;
  r.count++;
}

// Meant to run once: entries are appended without resetting count, so a second call would register
// every field again.
void field_registry_init() {
  for (const FieldEntry& e : REGISTERED_FIELDS) field_registry_add(e.id, e.buffer, e.capacity);
  // Every field takes no more than its page's buffer holds (the search field:
  // what the navigation filters by), so a text is never cut unseen when the
  // dispatch pulls it.
  for (u64 i = 0; i < field_registry.count; i++) {
    text_field_set_text((ElementId)field_registry.ids[i], field_registry.buffers[i]);
    // One byte stays free for the terminator: a buffer of 16 bytes gives a field of at most 15
    // characters.
    text_field_set_capacity((ElementId)field_registry.ids[i], field_registry.capacities[i] - 1);
  }
}

// Copies what the user typed from the element layer into the page buffers. Page code that reads a
// buffer sees the state of the last pull.
void field_registry_pull() {
  for (u64 i = 0; i < field_registry.count; i++) {
    const char* t = text_field_text((ElementId)field_registry.ids[i]);
    // A field without a text in the element layer leaves its page buffer as it was.
    if (t == nullptr) continue;
    text_append_fit(field_registry.buffers[i], 0, field_registry.capacities[i], t);
  }
}

// The opposite direction to the pull: the page buffers win. Text typed since the last pull is
// overwritten, so pull first if it must survive. Fields that already match are left untouched.
void field_registry_push() {
  for (u64 i = 0; i < field_registry.count; i++) {
    const char* t = text_field_text((ElementId)field_registry.ids[i]);
    if (t == nullptr || !str_equal(t, field_registry.buffers[i])) {
      text_field_set_text((ElementId)field_registry.ids[i], field_registry.buffers[i]);
    }
  }
}

// Removes a secret from both places that hold it, the page buffer and the element's text. Clearing
// only one would let the next pull or push bring it back from the other.
void field_registry_wipe(u64 id) {
  for (u64 i = 0; i < field_registry.count; i++)
    if (field_registry.ids[i] == id) bytes_wipe(field_registry.buffers[i], field_registry.capacities[i]);
  char* t = text_field_text((ElementId)id);
  // The whole text storage is wiped in place before the empty text is set, so bytes beyond the new
  // terminator do not remain.
  if (t != nullptr) bytes_wipe(t, UI_TEXT_BYTES);
  text_field_set_text((ElementId)id, "");
}

// Judges the page buffer, so it is as current as the last pull. With a capacity of 16, a text of
// 15 characters counts as full. An unregistered id is never full.
bool field_registry_full(u64 id) {
  for (u64 i = 0; i < field_registry.count; i++)
    if (field_registry.ids[i] == id) return str_len(field_registry.buffers[i]) + 1 >= field_registry.capacities[i];
  return false;
}

// The id also indexes the dropdown arrays, so it is checked against DROPDOWN_IDS first. An id
// without an element on the current page opens nothing.
void dropdown_open(u64 id) {
  if (id >= DROPDOWN_IDS) return;
  i64 node = element_find((ElementId)id);
  if (node < 0) return;
  u64 count = dropdown_menu_items(dropdowns.choices[id]);
  i64 x = element_x(node);
  i64 y = element_y(node) + element_height(node) + 2;
  i64 w = element_width(node);
  if (w < (i64)DROPDOWN_MENU_MIN_W) w = (i64)DROPDOWN_MENU_MIN_W;
  popup_menu_open(x, y, w, dropdowns.menu_items, count);
  popup_menu_highlight(dropdowns.selected[id]);
  // Remembered because the popup reports only a row; dropdown_choice_take needs this id to know
  // which dropdown the row belongs to.
  dropdowns.open_id = id;
  u64 window = (u64)ui_window();
  // The popup is placed in the element's coordinates, while the trace adds the offset of the
  // window's client area.
  trace_menu_open(id, (u64)x + wlib_window_client_x(window), (u64)y + wlib_window_client_y(window), count);
}

// Returns the id of the dropdown that changed, not the row; the row is then in
// dropdowns.selected[id].
u64 dropdown_choice_take() {
  u64 id = dropdowns.open_id;
  u64 taken = popup_menu_take_choice();
  if (taken == 0 || !dropdown_ids_contain(id)) return DROPDOWN_NO_CHOICE;
  // The popup counts rows from 1 so that 0 can mean no choice: a taken value of 3 selects row 2.
  u64 choice = taken - 1;
  dropdowns.selected[id] = choice;
  trace_menu_took(id, choice);
  return id;
}

void list_column_widths_set(u64 table_id, const u64* widths, u64 count) {
  for (u64 c = 0; c < count; c++) table_set_column_width((ElementId)table_id, c, (i64)widths[c]);
}

u64 slider_value_get(u64 id, u64 lo, u64 hi) {
  i64 v = control_value((i32)id);
  // A negative control value is treated as 0 before the cast, which would otherwise turn it into a
  // huge unsigned number.
  return slider_value_of_permille(v < 0 ? 0 : (u64)v, lo, hi);
}

// The control stores a permille of its range, so lo and hi must be the same here as in
// slider_value_get, or the value read back differs.
void slider_value_set(u64 id, u64 lo, u64 hi, u64 value) {
  control_value_set((i32)id, (i64)slider_permille_of(id, lo, hi, value));
}
