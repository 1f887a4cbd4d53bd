// The key=value files the pages write (/etc/taskbar.conf, /etc/theme.conf,
// /etc/mouse.conf, /etc/power.conf, /etc/sperre.conf): each page composes its
// own lines in a fixed buffer, one "key=value" line at a time. The writers of
// /etc/taskbar.conf and /etc/theme.conf keep every other line of the file on
// disk (lib/base/conf_keep.h).
#pragma once
#include "kernel/user/settings/text_line.h"
#include "lib/base/types.h"

// Appends the key, the value and a line feed.
void conf_line(TextLine& c, const char* key, const char* value);
void conf_line_number(TextLine& c, const char* key, u64 value);
