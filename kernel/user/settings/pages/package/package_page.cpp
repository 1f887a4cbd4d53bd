#include "kernel/user/settings/pages/package/package_page.h"

#include "kernel/user/settings/build.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/layout.h"
#include "kernel/user/settings/shell_traces.h"
#include "lib/base/msg.h"
#include "lib/base/text.h"
#include "lib/qexapp/a11y_nodes.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/controls.h"
#include "lib/qexapp/scroll_area.h"
#include "lib/qexapp/text_entry.h"
#include "lib/settingsman/manifest.h"

namespace {

constexpr i64 FIELD_HEIGHT = 28;
constexpr u64 BUTTON_CLAMP = 160;

ElementId field_id(u64 r) { return (ElementId)(ID_PACKAGE_FIELD_FIRST + (i64)r); }

bool has_text_entry(u64 r) {
  u64 t = manifest_field_type(r);
  return manifest_record_kind(r) == MANIFEST_FIELD && (t == MANIFEST_TEXT || t == MANIFEST_SECRET);
}

// The fields show the values just read: the element layer keeps a field's
// text across rebuilds, so a fresh value is handed to it here.
void values_to_fields(u64 j) {
  u64 first = package_page_first_record(j), count = package_page_record_count(j);
  for (u64 r = first; r < first + count && r - first < PACKAGE_RECORDS_SHOWN; r++)
    if (has_text_entry(r)) text_field_set_text(field_id(r), package_pages.text_values[r - first]);
}

const char* label_text(u64 r) {
  const char* key = manifest_record_label(r);
  return key ? msg_text(key) : "";
}

void status_field(i64 card, u64 d, const char* t) {
  char* line = package_pages.status_texts[d];
  line[0] = 0;
  u64 p = text_append_bounded(line, 0, PACKAGE_STATUS_TEXT, t);
  if (package_pages.text_values[d][0] != 0) {
    p = text_append_bounded(line, p, PACKAGE_STATUS_TEXT, ": ");
    text_append_bounded(line, p, PACKAGE_STATUS_TEXT, package_pages.text_values[d]);
  }
  // An app's value may be long: wrapped, never cut.
  label_wrapped_create(card, line, 2);
}

}  // namespace

const char* package_page_status(u64 j) { return j < package_page_count ? package_pages.status_line : ""; }

void package_page_build(i64 left, i64 right, u64 j) {
  if (j >= package_page_count) return;
  u64 first = package_page_first_record(j), count = package_page_record_count(j);
  u64 switches = 0;
  for (u64 r = first; r < first + count && r - first < PACKAGE_RECORDS_SHOWN; r++) {
    u64 d = r - first;
    i64 card = manifest_record_column(r) == 1 ? right : left;
    u64 kind = manifest_record_kind(r);
    if (kind == MANIFEST_LABEL) {
      label_create(card, label_text(r));
      continue;
    }
    if (kind == MANIFEST_NOTE) {
      label_wrapped_create(card, label_text(r), manifest_note_level(r));
      continue;
    }
    if (kind != MANIFEST_FIELD) continue;
    const char* t = label_text(r);
    ElementId id = field_id(r);
    switch (manifest_field_type(r)) {
      case MANIFEST_BOOL:
        if (switches < PACKAGE_TOGGLES_MAX) {
          toggle_row_create(card, t, id, package_pages.switch_values[d] != 0);
          switches++;
        }
        break;
      case MANIFEST_ACTION: {
        button_text_sized_create(card, t, id, layout_clamp_width(BUTTON_CLAMP));
        break;
      }
      case MANIFEST_STATUS:
        status_field(card, d, t);
        break;
      case MANIFEST_TEXT:
      case MANIFEST_SECRET: {
        if (manifest_record_label(r) != nullptr) label_create(card, t);
        i64 f = text_field_create(card, id, 0, package_pages.text_values[d]);
        element_set_size(f, 0, FIELD_HEIGHT);
        if (manifest_field_type(r) == MANIFEST_SECRET) text_field_set_secret(id, true);
        if (manifest_record_label(r) != nullptr) a11y_name_set(id, t);  // a secret too: by its label
        break;
      }
      default:  // choice and list fields are not shown on package pages
        break;
    }
  }
  if (package_pages.status_line[0] != 0) note_create(left, package_pages.status_line);
}

void package_field_apply(u64 record) {
  ElementId id = field_id(record);
  const char* text = text_field_index(id) >= 0 ? text_field_text(id) : nullptr;
  if (package_field_send(record, control_value(id) != 0, text) == PACKAGE_APPLY_SENT) {
    values_to_fields(page_table.current - PAGE_PACKAGE_FIRST);
  }
}

void package_page_enter_row(SettingsPage page) {
  if (page < PAGE_PACKAGE_FIRST) return;
  u64 j = page - PAGE_PACKAGE_FIRST;
  if (j >= package_page_count) return;
  package_page_enter(j);
  values_to_fields(j);
}

void package_page_build_current(i64 left, i64 right) {
  SettingsPage p = page_table.current;
  if (p >= PAGE_PACKAGE_FIRST) package_page_build(left, right, p - PAGE_PACKAGE_FIRST);
}

bool package_page_two_columns() {
  SettingsPage p = page_table.current;
  return p >= PAGE_PACKAGE_FIRST && package_page_has_right_column(p - PAGE_PACKAGE_FIRST);
}

void package_page_trace_fields() {
  SettingsPage p = page_table.current;
  if (p < PAGE_PACKAGE_FIRST || p - PAGE_PACKAGE_FIRST >= package_page_count) return;
  u64 j = p - PAGE_PACKAGE_FIRST;
  u64 first = package_page_first_record(j), count = package_page_record_count(j);
  char name[5] = {'p', 'f', 0, 0, 0};
  for (u64 r = first; r < first + count && r - first < PACKAGE_RECORDS_SHOWN; r++) {
    name[2] = (char)('a' + (r / 26) % 26);
    name[3] = (char)('a' + r % 26);
    trace_element_rect(name, (u64)field_id(r));
  }
}

void package_page_trace_state() {
  trace_bracket(" pkg=[", package_page_status(page_table.current - PAGE_PACKAGE_FIRST));
}

void package_field_apply_id(i32 id) { package_field_apply((u64)(id - ID_PACKAGE_FIELD_FIRST)); }
