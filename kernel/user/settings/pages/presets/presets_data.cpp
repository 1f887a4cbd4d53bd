/*
 * Keeps the scanned presets in one shared record, preset_page, and composes the page's lines from
 * it. presets_load scans the store, then runs the contrast check on each preset with a tile and
 * copies its preview colours and shape values into attributes, which the painter reads later
 * without another scan. The ratio line and the trace lines run the check again, because its result
 * belongs to the preset checked last. A preset beyond the tenth has no attributes, yet it can
 * still be the selection.
 */
#include "kernel/user/settings/pages/presets/presets_data.h"

#include "kernel/user/settings/text_line.h"
#include "lib/base/text.h"
#include "lib/base/trace.h"
#include "lib/theme/presets.h"
#include "lib/theme/theme.h"

PresetPage preset_page;
char preset_name[PRESET_NAME_FIELD_CAP];
char preset_path[PRESET_PATH_FIELD_CAP];

namespace {

// Colour roles and shape slots of the preview snapshot, by attribute word.
struct Source {
  PresetAttr word;
  u64 index;
};
// Words and slots are numbered differently: PATTR_WINDOW_TEXT is word 4 but reads slot 1. These
// ten rows, the three of METRIC_WORDS and the four words set singly fill all 17 attributes.
constexpr Source ROLE_WORDS[] = {
    {PATTR_WINDOW_BG, 0},  {PATTR_PANEL_BG, 3},     {PATTR_ACCENT, 18},       {PATTR_TITLE_TEXT, 19},
    {PATTR_WINDOW_TEXT, 1}, {PATTR_FRAME, 22},      {PATTR_TASKBAR_BG, 23},   {PATTR_TASKBAR_TEXT, 24},
    {PATTR_BUTTON, 4},     {PATTR_DANGER, 35},
};
constexpr Source METRIC_WORDS[] = {{PATTR_RADIUS_WINDOW, 0}, {PATTR_RADIUS_BUTTON, 2}, {PATTR_SHADOW, 10}};

// The preview getters take no preset number, so preset_contrast_check(i) has to run just before
// this, or tile i gets another preset's colours.
void attributes_fill(u64 i) {
  for (const Source& s : ROLE_WORDS) preset_attr_set(i, s.word, theme_preview_role_colour(s.index));
  for (const Source& s : METRIC_WORDS) preset_attr_set(i, s.word, theme_preview_metric(s.index));
  preset_attr_set(i, PATTR_EDGE, preset_edge(i));
  preset_attr_set(i, PATTR_ALIGN, preset_align(i));
  preset_attr_set(i, PATTR_NAME, (u64)(uintptr_t)preset_display_name(i));
  preset_attr_set(i, PATTR_LOW_CONTRAST, preset_low_contrast(i));
}

}  // namespace

u64 preset_tiles_shown() {
  return preset_page.preset_count < PRESET_TILES ? preset_page.preset_count : PRESET_TILES;
}

void presets_load() {
  PresetPage& p = preset_page;
  // The selection stays on its preset, wherever a rescan places it: a preset
  // saved or imported under a name that sorts before it moves it along.
  char selected_id[PRESET_ID_CAP] = {};
  if (p.preset_selected < p.preset_count) str_copy_bounded(selected_id, preset_id(p.preset_selected), PRESET_ID_CAP);
  p.preset_count = presets_scan();
  for (u64 i = 0; i < preset_tiles_shown(); i++) {
    preset_contrast_check(i);
    attributes_fill(i);
  }
  for (u64 i = 0; i < p.preset_count && selected_id[0] != 0; i++) {
    if (str_equal(preset_id(i), selected_id)) {
      p.preset_selected = i;
      return;
    }
  }
  // Reached when the selected id is gone or there was none: the old index stays while it is in
  // range, so index 7 of 7 remaining presets becomes 0.
  if (p.preset_selected >= p.preset_count) p.preset_selected = 0;
}

void preset_attr_set(u64 preset, u64 word, u64 value) {
  if (preset < PRESET_TILES && word < PRESET_ATTRIBUTES) preset_page.attributes[preset][word] = value;
}

u64 text_append_ratio(char* buf, u64 pos, u64 cap, u64 ratio) {
  char t[32];
  u64 p = text_append_decimal(t, 0, ratio / 100);
  p = text_append(t, p, ".");
  // The fraction keeps its leading zero: 405 gives "4.05:1", not "4.5:1".
  p = text_append_two_digits(t, p, ratio % 100);
  text_append(t, p, ":1");
  return text_append_fit(buf, pos, cap, t);
}

void preset_ratio_text() {
  PresetPage& p = preset_page;
  TextLine l = text_line(p.ratio_line, PRESET_PAGE_LINE);
  if (p.preset_count == 0) return;
  u64 i = p.preset_selected;
  // presets_load leaves the check on its last tile, so the selected preset is checked anew before
  // its ratio is read.
  preset_contrast_check(i);
  l.text(preset_display_name(i)).key("settings.presets.ratio");
  l.pos = text_append_ratio(l.buf, l.pos, l.cap, preset_min_contrast());
  if (preset_low_contrast(i) != 0) l.key("settings.presets.low");
}

void presets_retext() {
  preset_ratio_text();
  preset_account_text();
}

void preset_account_text() {
  TextLine l = text_line(preset_page.account_line, PRESET_PAGE_LINE);
  if (presets_user_dir_ready()) {
    l.key("settings.presets.account").text(presets_user_dir());
  } else {
    l.key("settings.presets.noacct");
  }
}

void trace_presets() {
  if (!trace_on) return;  // each line runs a contrast check
  for (u64 i = 0; i < preset_tiles_shown(); i++) {
    preset_contrast_check(i);
    trace_pair("settings: preset i=", (i64)i);
    trace_text(" id=");
    trace_text(preset_id(i));
    trace_pair(" min=", (i64)preset_min_contrast());
    trace_pair(" low=", (i64)preset_low_contrast(i));
    trace_pair(" bg=", (i64)preset_page.attributes[i][PATTR_WINDOW_BG]);
    trace_pair(" txt=", (i64)preset_page.attributes[i][PATTR_WINDOW_TEXT]);
    trace_pair(" acc=", (i64)preset_page.attributes[i][PATTR_ACCENT]);
    trace_pair(" sel=", (i64)preset_page.preset_selected);
    trace_newline();
  }
}

u64 preset_attribute(u64 preset, u64 word) {
  return preset < PRESET_TILES && word < PRESET_ATTRIBUTES ? preset_page.attributes[preset][word] : 0;
}

u64 preview_corner_inset(u64 r) {
  if (r < 5) return r;
  // For r = 8 the limit is 64 - 16 = 48, the first b whose square exceeds it is 7, and the result
  // is 3. The early return also keeps r - 4 from wrapping below zero.
  u64 limit = r * r - (r - 4) * (r - 4);
  u64 b = 0;
  while (b * b <= limit) b++;
  return r - b + 2;
}
