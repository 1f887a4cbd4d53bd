// The taskbar settings shared with /bin/taskbar through /etc/taskbar.conf:
// the in-memory copy, its reader and writer, the size text of text field 13
// and the trace line.
#pragma once
#include "lib/base/types.h"

constexpr u64 TASKBAR_HEIGHT_MIN = 20;
constexpr u64 TASKBAR_HEIGHT_MAX = 40;
constexpr u64 TASKBAR_WIDTH_MIN = 56;
constexpr u64 TASKBAR_WIDTH_MAX = 128;
constexpr u64 TASKBAR_READ_MAX = 255;     // bytes of the file the reader sees
constexpr u64 TASKBAR_VALUE_KEEP = 23;    // bytes of a value the reader looks at
constexpr u64 TASKBAR_SIZE_TEXT_MAX = 8;  // bytes of the size text that are parsed
constexpr u64 TASKBAR_SIZE_CAP = 8;       // text field 13
constexpr u64 TASKBAR_FILE_BUF = 1024;    // the new file's text
constexpr u64 TASKBAR_OLD_READ = 1023;    // bytes of the old file the writer looks at
constexpr u64 TASKBAR_KEEP_BELOW = 1000;  // foreign lines are kept while the text stays below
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
// Reads the file over the settings (missing or invalid keys keep their
// values) and refreshes the size text.
void taskbar_load();
// Parses the bytes of a file text over the settings, as taskbar_load does.
void taskbar_parse(const char* text, u64 length);
// The height, or the width on a side edge, into the size text.
void taskbar_size_field_refresh();
// The size text's digits into the height, or the width on a side edge.
void taskbar_size_field_parse(const char* text);
// Writes the file: a header line, the six keys, then the lines of keys the
// program does not know from the file on disk; 1 when every byte was
// written (the file is replaced through a side file), else 0.
u64 taskbar_save();
// Appends the foreign lines of the file on disk to the buffer at the
// position (keeping the text below 1000 bytes); the new length.
u64 taskbar_keep_foreign_lines(char* buffer, u64 position);
// "settings: taskbar edge=..." while the UI trace is on.
void trace_taskbar();
