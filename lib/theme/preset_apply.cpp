/*
 * Turns one catalogue row into the theme file and the taskbar file. The taskbar settings a preset
 * does not carry are first read from the old taskbar file, then written back beside the new edge
 * and alignment. Reading and both compositions use the same text buffer, so each text must be
 * finished with before the next one starts.
 */
#include "lib/base/text.h"
#include "lib/theme/compositor.h"
#include "lib/theme/presets.h"

namespace {

constexpr const char* WRITTEN_BY = "# written by the preset store (vorlage)\n";

// Used when the old taskbar file gives nothing. The same numbers are the fallbacks in
// preset_apply, so change both together.
struct TaskbarKept {
  u64 height = 28;
  u64 width = 104;
  u64 autohide = 0;
  u64 ontop = 1;
};

u64 put(u64 pos, const char* text) { return text_append_bounded(g_preset_text, pos, PRESET_TEXT_CAP, text); }

u64 put_line(u64 pos, const char* key, const char* value) {
  pos = put(pos, key);
  pos = put(pos, value);
  return put(pos, "\n");
}

// A kept taskbar value: always written, whatever its value.
u64 put_number(u64 pos, const char* key, u64 value) {
  // Room for the 20 digits of the largest u64 and a NUL.
  char digits[24];
  text_append_decimal(digits, 0, value);
  return put_line(pos, key, digits);
}

}  // namespace

// An unset value adds no line and returns the position unchanged, which leaves the key out of the
// file. The buffer must hold PRESET_TEXT_CAP bytes.
u64 preset_line_decimal(char* buffer, u64 pos, const char* key, u64 value) {
  if (value == PRESET_UNSET) return pos;
  pos = text_append_bounded(buffer, pos, PRESET_TEXT_CAP, key);
  char digits[24];
  text_append_decimal(digits, 0, value);
  pos = text_append_bounded(buffer, pos, PRESET_TEXT_CAP, digits);
  return text_append_bounded(buffer, pos, PRESET_TEXT_CAP, "\n");
}

u64 conf_int_value(const char* text, u64 length, const char* key, u64 fallback) {
  u64 pos = 0;
  while (pos < length) {
    u64 eq = pos;
    while (eq < length && text[eq] != '=' && text[eq] != '\n') eq++;
    if (eq >= length) break;
    if (text[eq] == '\n') {
      pos = eq + 1;
      continue;
    }
    u64 v = eq + 1, number = 0;
    bool digit = false;
    // Characters other than digits are passed over, so "28px" gives 28.
    for (; v < length && text[v] != '\n' && text[v] != '\r'; v++) {
      if (text[v] >= '0' && text[v] <= '9') {
        number = number * 10 + (u64)(text[v] - '0');
        digit = true;
      }
    }
    u64 key_len = eq - pos;
    bool same = str_len(key) == key_len;
    for (u64 k = 0; same && k < key_len; k++) same = text[pos + k] == key[k];
    // The first matching line with a digit wins. A matching line with an empty value is passed by,
    // and the search goes on towards the fallback.
    if (same && digit) return number;
    while (v < length && text[v] != '\n') v++;
    pos = v + 1;
  }
  return fallback;
}

bool preset_apply(u64 i) {
  if (i >= g_preset_list.count) return false;
  const Preset& p = g_preset_list.row[i];

  TaskbarKept kept;
  u64 old = preset_file_read(PRESET_TASKBAR_CONF);
  if (old > 0) {
    // The four values are copied out now because the first put below overwrites the buffer they
    // are read from.
    kept.height = conf_int_value(g_preset_text, old, "height", 28);
    kept.width = conf_int_value(g_preset_text, old, "width", 104);
    kept.autohide = conf_int_value(g_preset_text, old, "autohide", 0);
    kept.ontop = conf_int_value(g_preset_text, old, "ontop", 1);
  }

  u64 pos = put(0, WRITTEN_BY);
  pos = put_line(pos, "scheme=", p.scheme);
  if (p.dark_scheme[0]) pos = put_line(pos, "dark_scheme=", p.dark_scheme);
  pos = put_line(pos, "mode=", p.mode == 0 ? "light" : p.mode == 1 ? "dark" : "auto");
  pos = put_line(pos, "shape=", p.shape);
  pos = put(pos, "accent=");
  if (p.accent != PRESET_UNSET) {
    char hex[7];
    // Takes four bits at a time from the top of the low 24: the shifts run 20, 16 ... 0, so
    // 0x3366CC gives "3366cc". Higher bits of a wider accent are dropped.
    for (u64 k = 0; k < 6; k++) hex[k] = "0123456789abcdef"[(p.accent >> (20 - 4 * k)) & 0xF];
    hex[6] = 0;
    pos = put(pos, hex);
  }
  pos = put(pos, "\n");
  // A preset holds no start times, so these two are the same whichever row is applied.
  pos = put(pos, "light_start=07:00\n");
  pos = put(pos, "dark_start=19:00\n");
  pos = preset_line_decimal(g_preset_text, pos, "radius=", p.radius);
  pos = preset_line_decimal(g_preset_text, pos, "taskbar_alpha=", p.taskbar_alpha);
  pos = preset_line_decimal(g_preset_text, pos, "window_alpha=", p.window_alpha);
  // The theme file calls this key "blur", while preset files call it "taskbar_blur".
  pos = preset_line_decimal(g_preset_text, pos, "blur=", p.taskbar_blur);
  // The taskbar file is left untouched when this write fails. Once it succeeds, the buffer is free
  // for the second text.
  if (!preset_file_write(PRESET_THEME_CONF, pos)) return false;

  pos = put(0, WRITTEN_BY);
  pos = put_line(pos, "edge=", taskbar_edge_name(p.edge));
  pos = put_number(pos, "height=", kept.height);
  pos = put_number(pos, "width=", kept.width);
  pos = put_number(pos, "autohide=", kept.autohide);
  pos = put_number(pos, "ontop=", kept.ontop);
  pos = put_line(pos, "align=", p.align == 1 ? "center" : "left");
  return preset_file_write(PRESET_TASKBAR_CONF, pos);
}
