// The UI-trace switch and its printers, read by the automated UI tester.
#pragma once
#include "lib/base/args.h"
#include "lib/base/types.h"

constexpr u64 TRACE_PAGE_LIMIT = 19;  // start pages 0..18 are the built-in pages

extern bool trace_on;
extern u64 trace_start_page;

void trace_init(const ArgVector* args);
void trace_text(const char* text);
// Bytes from outside the program (a sibling's answer), escaped as
// line_append_escaped does.
void trace_escaped(const char* bytes, u64 count);
void trace_number(i64 value);
// A key with its "=" and the number after it, as in " height=28".
void trace_pair(const char* key, i64 value);
void trace_newline();
