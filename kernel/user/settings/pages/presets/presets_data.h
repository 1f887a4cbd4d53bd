// The presets page's data: the presets the store finds, the attributes the
// preview tiles paint from, the contrast and user-folder lines, the buffers
// of its two text fields and the preset trace lines. Nothing here needs a
// window.
#pragma once
#include "lib/base/types.h"

constexpr u64 PRESET_TILES = 10;        // presets shown and previewed
constexpr u64 PRESET_ATTRIBUTES = 17;   // attribute words per preset
constexpr u64 PRESET_PAGE_LINE = 128;
constexpr u64 PRESET_NAME_FIELD_CAP = 24;  // text field 22
constexpr u64 PRESET_PATH_FIELD_CAP = 90;  // text field 24

// Attribute words of a preset tile.
enum PresetAttr : u64 {
  PATTR_WINDOW_BG = 0,
  PATTR_PANEL_BG = 1,
  PATTR_ACCENT = 2,
  PATTR_TITLE_TEXT = 3,
  PATTR_WINDOW_TEXT = 4,
  PATTR_FRAME = 5,
  PATTR_TASKBAR_BG = 6,
  PATTR_TASKBAR_TEXT = 7,
  PATTR_BUTTON = 8,
  PATTR_RADIUS_WINDOW = 9,
  PATTR_RADIUS_BUTTON = 10,
  PATTR_SHADOW = 11,
  PATTR_EDGE = 12,
  PATTR_ALIGN = 13,
  PATTR_NAME = 14,  // the display name's address
  PATTR_LOW_CONTRAST = 15,
  PATTR_DANGER = 16,
};

struct PresetPage {
  u64 attributes[PRESET_TILES][PRESET_ATTRIBUTES];
  u64 preset_count;
  u64 preset_selected;
  char ratio_line[PRESET_PAGE_LINE];
  char account_line[PRESET_PAGE_LINE];
};
extern PresetPage preset_page;
extern char preset_name[PRESET_NAME_FIELD_CAP];
extern char preset_path[PRESET_PATH_FIELD_CAP];

void presets_load();
// Presets with a tile: the count, at most 10.
u64 preset_tiles_shown();
void preset_attr_set(u64 preset, u64 word, u64 value);
// The attribute word a tile paints from (0 out of range).
u64 preset_attribute(u64 preset, u64 word);
// 452 gives "4.52:1".
u64 text_append_ratio(char* buf, u64 pos, u64 cap, u64 ratio);
void preset_ratio_text();
void preset_account_text();
// Both lines composed again (after a language switch).
void presets_retext();
void trace_presets();

// Pixels a rounded corner of radius r takes from a straight edge 4 pixels in.
u64 preview_corner_inset(u64 r);
