/*
 * Holds the taskbar settings in memory and moves them between the configuration file, the size
 * text field and the trace. Loading parses the file's bytes over the current values, so a key that
 * is absent leaves its default or earlier value. Sizes are clamped on the way in, from the file
 * and from the field alike. The size text shows the width on a side edge and the height otherwise,
 * so it must be refreshed after the edge changes. Saving composes this program's own lines and
 * leaves the merge with the file's other lines to conf_keep_rewrite.
 */
#include "kernel/user/settings/pages/appearance/taskbar_settings.h"

#include "kernel/user/settings/pages/conf_lines.h"
#include "kernel/user/settings/text_line.h"
#include "lib/base/conf_keep.h"
#include "lib/base/file.h"
#include "lib/base/text.h"
#include "lib/base/trace.h"
#include "lib/theme/compositor.h"

// In field order: bottom edge, height 28, width 104, no autohide, on top, aligned left.
TaskbarSettings taskbar = {TASKBAR_BOTTOM, 28, 104, 0, 1, 0};
char taskbar_size_text[TASKBAR_SIZE_CAP] = "28";

namespace {

constexpr const char* TASKBAR_HEADER = "# taskbar.conf -- written by /bin/taskbar and /bin/settings\n";
// The keys this program writes; every other key of the file is kept.
constexpr const char* TASKBAR_KEYS[] = {"edge", "height", "width", "autohide", "ontop", "align"};

char file_buffer[TASKBAR_FILE_BUF];

// The digits among the bytes of a value, other bytes skipped: "3x2" gives
// 32, "-5" gives 5.
struct Digits {
  u64 value;
  u64 count;
};

Digits digits_of(const char* bytes, u64 length) {
  Digits d = {0, 0};
  for (u64 i = 0; i < length; i++) {
    u8 c = (u8)bytes[i];
    if (c >= '0' && c <= '9') {
      d.value = d.value * 10 + (c - '0');
      d.count++;
    }
  }
  return d;
}

// The value is cut to TASKBAR_VALUE_KEEP bytes and copied because the edge lookup needs a
// terminated string. A key that matches no branch changes nothing.
void taskbar_key(const char* key, u64 key_len, const char* value, u64 value_len) {
  char scratch[TASKBAR_VALUE_KEEP + 1];
  u64 n = value_len < TASKBAR_VALUE_KEEP ? value_len : TASKBAR_VALUE_KEEP;
  for (u64 i = 0; i < n; i++) scratch[i] = value[i];
  scratch[n] = 0;
  Digits d = digits_of(scratch, n);
  if (text_bytes_equal(key, key_len, "edge")) {
    u64 edge = taskbar_edge_from_name(scratch);
    if (edge < TASKBAR_EDGE_UNKNOWN) taskbar.edge = edge;
  } else if (text_bytes_equal(key, key_len, "height")) {
    // "height=200" gives 40 and "height=3" gives 20; a value without digits keeps the old height.
    if (d.count != 0) taskbar.height = clamp_value(d.value, TASKBAR_HEIGHT_MIN, TASKBAR_HEIGHT_MAX);
  } else if (text_bytes_equal(key, key_len, "width")) {
    if (d.count != 0) taskbar.width = clamp_value(d.value, TASKBAR_WIDTH_MIN, TASKBAR_WIDTH_MAX);
  } else if (text_bytes_equal(key, key_len, "autohide")) {
    // Only the lowest bit counts: 3 turns it on, 2 turns it off.
    if (d.count != 0) taskbar.autohide = d.value & 1;
  } else if (text_bytes_equal(key, key_len, "ontop")) {
    if (d.count != 0) taskbar.ontop = d.value & 1;
  } else if (text_bytes_equal(key, key_len, "align")) {
    // The first byte decides. Unlike the other keys, any other value, even an empty one, resets
    // this to left.
    taskbar.align = n > 0 && scratch[0] == 'c' ? 1 : 0;
  }
}

}  // namespace

u64 clamp_value(u64 value, u64 lo, u64 hi) {
  if (value < lo) return lo;
  return value > hi ? hi : value;
}

bool taskbar_is_side() { return taskbar.edge == TASKBAR_LEFT || taskbar.edge == TASKBAR_RIGHT; }

// Keys are applied as they are met, so the last of several equal keys wins.
void taskbar_parse(const char* text, u64 length) {
  u64 pos = 0;
  while (pos < length) {
    u64 eq = pos;
    while (eq < length && text[eq] != '=' && text[eq] != '\n') eq++;
    if (eq >= length || text[eq] == '\n') {
      pos = eq + 1;  // a line without "="
      continue;
    }
    u64 end = eq + 1;
    while (end < length && text[end] != '\n' && text[end] != '\r') end++;
    taskbar_key(text + pos, eq - pos, text + eq + 1, end - eq - 1);
    // After "edge=top\r\n" this lands on the line feed, which the next round skips as an empty
    // line.
    pos = end + 1;
  }
}

void taskbar_load() {
  // The whole file, as its writer keeps it: a key further down than the
  // first bytes is still the value in force, and the next save writes it.
  u64 length;
  const char* text = conf_keep_read(TASKBAR_CONF, &length);
  taskbar_parse(text, length);
  taskbar_size_field_refresh();
}

void taskbar_size_field_refresh() {
  text_append_decimal(taskbar_size_text, 0, taskbar_is_side() ? taskbar.width : taskbar.height);
}

void taskbar_size_field_parse(const char* text) {
  u64 n = 0;
  while (n < TASKBAR_SIZE_TEXT_MAX && text[n] != 0) n++;
  Digits d = digits_of(text, n);
  // Without a digit the old size stays. A clamped number is not written back to the text: "300" on
  // a side edge stores 128, and the field shows that only after a refresh.
  if (d.count == 0) return;
  if (taskbar_is_side()) {
    taskbar.width = clamp_value(d.value, TASKBAR_WIDTH_MIN, TASKBAR_WIDTH_MAX);
  } else {
    taskbar.height = clamp_value(d.value, TASKBAR_HEIGHT_MIN, TASKBAR_HEIGHT_MAX);
  }
}

void trace_taskbar() {
  trace_text("settings: taskbar edge=");
  trace_text(taskbar_edge_name(taskbar.edge));
  trace_pair(" height=", (i64)taskbar.height);
  trace_pair(" width=", (i64)taskbar.width);
  trace_pair(" autohide=", (i64)taskbar.autohide);
  trace_pair(" align=", (i64)taskbar.align);
  trace_pair(" ontop=", (i64)taskbar.ontop);
  trace_pair(" wrote=", (i64)file_write_count);
  trace_newline();
}

ConfKeepResult taskbar_save() {
  TextLine t = text_line(file_buffer, TASKBAR_FILE_BUF);
  t.text(TASKBAR_HEADER);
  // Both sizes are written whatever the edge, so the one not in use survives a move to another
  // edge.
  conf_line(t, "edge=", taskbar_edge_name(taskbar.edge));
  conf_line_number(t, "height=", taskbar.height);
  conf_line_number(t, "width=", taskbar.width);
  conf_line_number(t, "autohide=", taskbar.autohide);
  conf_line_number(t, "ontop=", taskbar.ontop);
  conf_line(t, "align=", taskbar.align == 1 ? "center" : "left");
  // The keys and header mark which old lines are this program's own; a key written above must also
  // be in TASKBAR_KEYS.
  return conf_keep_rewrite(TASKBAR_CONF, t.buf, t.pos, ConfOwned{TASKBAR_KEYS, TASKBAR_HEADER});
}
