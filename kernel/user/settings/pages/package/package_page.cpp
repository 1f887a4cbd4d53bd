#include "kernel/user/settings/pages/package/package_page.h"

#include "kernel/user/settings/build.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/layout.h"
#include "kernel/user/settings/shell_traces.h"
#include "lib/base/msg.h"
#include "lib/base/text.h"
#include "lib/qex/scene/layout/flex.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/qexapp/a11y_nodes.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/controls.h"
#include "lib/qexapp/scroll_area.h"
#include "lib/qexapp/text_entry.h"
#include "lib/qexapp/ui_state.h"
#include "lib/settingsman/manifest.h"

namespace {

constexpr i64 FIELD_HEIGHT = 28;
constexpr u64 BUTTON_CLAMP = 160;

ElementId field_id(u64 r) { return (ElementId)(ID_PACKAGE_FIELD_FIRST + (i64)r); }

// A card lays out at most FLEX_MAX_ITEMS children, and a page of 80 records
// adds up to twice as many: the records go into blocks, columns of the
// card with the card's gap, which stand as one column.
struct CardBlocks {
  i64 card;
  i64 block;
  u64 items;
};

// The block for a record of that many elements.
i64 block_for(CardBlocks& c, u64 elements) {
  if (c.block < 0 || c.items + elements > FLEX_MAX_ITEMS) {
    c.block = column_create(c.card);
    SceneNode* card = scene_node(ui_scene(), (u64)c.card);
    if (card) element_set_gap(c.block, card->container.gap_main);
    c.items = 0;
  }
  c.items += elements;
  return c.block;
}

bool has_text_entry(u64 r) {
  u64 t = manifest_field_type(r);
  return manifest_record_kind(r) == MANIFEST_FIELD && (t == MANIFEST_TEXT || t == MANIFEST_SECRET);
}

// The controls show the values just read: the element layer keeps a field's
// text and a switch's state across rebuilds, so a fresh value is handed to
// it here. The switches always (a click flipped one, whatever became of the
// change); the texts unless what was typed is to stay.
void values_to_controls(u64 j, bool texts) {
  u64 first = package_page_first_record(j), count = package_page_record_count(j);
  for (u64 r = first; r < first + count && r - first < PACKAGE_RECORDS_SHOWN; r++) {
    if (texts && has_text_entry(r)) text_field_set_text(field_id(r), package_pages.text_values[r - first]);
    if (manifest_record_kind(r) == MANIFEST_FIELD && manifest_field_type(r) == MANIFEST_BOOL) {
      control_value_set(field_id(r), package_pages.switch_values[r - first] != 0 ? 1 : 0);
    }
  }
}

// The elements a record adds to its card: none for a choice or a list
// field, which package pages do not show, and for anything but a label, a
// note or a field.
u64 record_elements(u64 r) {
  u64 kind = manifest_record_kind(r);
  if (kind == MANIFEST_LABEL || kind == MANIFEST_NOTE) return 1;
  if (kind != MANIFEST_FIELD) return 0;
  switch (manifest_field_type(r)) {
    case MANIFEST_BOOL:
    case MANIFEST_ACTION:
    case MANIFEST_STATUS: return 1;
    case MANIFEST_TEXT:
    case MANIFEST_SECRET: return manifest_record_label(r) != nullptr ? 2 : 1;
    default: return 0;
  }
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
  CardBlocks left_blocks{left, -1, 0}, right_blocks{right, -1, 0};
  for (u64 r = first; r < first + count && r - first < PACKAGE_RECORDS_SHOWN; r++) {
    u64 d = r - first;
    u64 kind = manifest_record_kind(r), type = manifest_field_type(r);
    bool labelled = manifest_record_label(r) != nullptr;
    if (kind == MANIFEST_FIELD && type == MANIFEST_BOOL && switches++ >= PACKAGE_TOGGLES_MAX) continue;
    u64 elements = record_elements(r);
    if (elements == 0) continue;
    i64 card = block_for(manifest_record_column(r) == 1 && right != left ? right_blocks : left_blocks, elements);
    if (kind == MANIFEST_LABEL) {
      label_create(card, label_text(r));
      continue;
    }
    if (kind == MANIFEST_NOTE) {
      label_wrapped_create(card, label_text(r), manifest_note_level(r));
      continue;
    }
    const char* t = label_text(r);
    ElementId id = field_id(r);
    switch (type) {
      case MANIFEST_BOOL:
        toggle_row_create(card, t, id, package_pages.switch_values[d] != 0);
        break;
      case MANIFEST_ACTION:
        button_text_sized_create(card, t, id, layout_clamp_width(BUTTON_CLAMP));
        break;
      case MANIFEST_STATUS:
        status_field(card, d, t);
        break;
      default: {  // text and secret
        if (labelled) label_create(card, t);
        i64 f = text_field_create(card, id, 0, package_pages.text_values[d]);
        element_set_size(f, 0, FIELD_HEIGHT);
        if (type == MANIFEST_SECRET) text_field_set_secret(id, true);
        if (labelled) a11y_name_set(id, t);  // a secret too: by its label
        break;
      }
    }
  }
  if (package_pages.status_line[0] != 0) note_create(left, package_pages.status_line);
}

// A switch whose change was not made goes back to the value in force; a
// text that was not taken stays as typed, so that it can be sent again.
void package_field_apply(u64 record) {
  ElementId id = field_id(record);
  const char* text = text_field_index(id) >= 0 ? text_field_text(id) : nullptr;
  PackageApply applied = package_field_send(record, control_value(id) != 0, text);
  if (applied == PACKAGE_APPLY_NOTHING) return;
  values_to_controls(page_table.current - PAGE_PACKAGE_FIRST, applied == PACKAGE_APPLY_TAKEN);
}

void package_page_enter_row(SettingsPage page) {
  if (page < PAGE_PACKAGE_FIRST) return;
  u64 j = page - PAGE_PACKAGE_FIRST;
  if (j >= package_page_count) return;
  package_page_enter(j);
  values_to_controls(j, true);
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
