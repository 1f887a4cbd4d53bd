// The taskbar settings shared with /bin/taskbar through /etc/taskbar.conf:
// the in-memory copy, its reader and writer, the size text of text field 13
// and the trace line.
#pragma once
#include "lib/base/conf_keep.h"
#include "lib/base/types.h"

constexpr u64 TASKBAR_HEIGHT_MIN = 20;
constexpr u64 TASKBAR_HEIGHT_MAX = 40;
constexpr u64 TASKBAR_WIDTH_MIN = 56;
constexpr u64 TASKBAR_WIDTH_MAX = 128;
constexpr u64 TASKBAR_VALUE_KEEP = 23;    // bytes of a value the reader looks at
constexpr u64 TASKBAR_SIZE_TEXT_MAX = 8;  // bytes of the size text that are parsed
constexpr u64 TASKBAR_SIZE_CAP = 8;       // text field 13
constexpr u64 TASKBAR_FILE_BUF = 1024;    // the lines this program writes
constexpr const char* TASKBAR_CONF = "/etc/taskbar.conf";

struct TaskbarSettings {
  u64 edge;  // TaskbarEdge: 0 bottom, 1 top, 2 left, 3 right
  u64 height;
  u64 width;
  u64 autohide;
  u64 ontop;
  u64 align;  // 1 center, anything else left
};
extern TaskbarSettings taskbar;
// The buffer of text field 13; "28" until the file is read.
extern char taskbar_size_text[TASKBAR_SIZE_CAP];

u64 clamp_value(u64 value, u64 lo, u64 hi);
bool taskbar_is_side();
// Reads the whole file (up to CONF_KEEP_MAX bytes) over the settings
// (missing or invalid keys keep their values) and refreshes the size text.
void taskbar_load();
// Parses the bytes of a file text over the settings, as taskbar_load does.
void taskbar_parse(const char* text, u64 length);
// The height, or the width on a side edge, into the size text.
void taskbar_size_field_refresh();
// The size text's digits into the height, or the width on a side edge.
void taskbar_size_field_parse(const char* text);
// Writes the file through a side file renamed over it: a header line, the
// six keys, then every other line of the file on disk byte for byte in its
// order (other keys, comments). A file over CONF_KEEP_MAX bytes, or one that
// cannot be read, is left as it is; the result says what happened.
ConfKeepResult taskbar_save();
// "settings: taskbar edge=..." while the UI trace is on.
void trace_taskbar();
