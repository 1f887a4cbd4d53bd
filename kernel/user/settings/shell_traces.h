// The shell's UI-test traces: element rectangles, navigation rows, layout,
// page elements and the state line. Rectangles, navigation rows, the bridge
// counters and the element count are written always; the rest only while
// the UI trace is on.
#pragma once
#include "lib/base/types.h"

constexpr u64 TRACE_ELEMENT_MAX = 192;  // printed after " max="
constexpr u64 POPUP_TRACE_ROW = 30;     // the row height the menu-open line names

void trace_rect(const char* name, u64 x, u64 y, u64 w, u64 h);
void trace_element_rect(const char* name, u64 id);
void trace_cards();
void trace_nav_tabs();
void trace_toolkit_bridge();
void trace_element_count();

// " key=[" text "]" while the UI trace is on: the brackets of the state line.
void trace_bracket(const char* open, const char* text);
void trace_menu_open(u64 id, u64 x, u64 y, u64 rows);
void trace_menu_took(u64 id, u64 row);
void trace_state();
void trace_page_elements();
void trace_layout();
// The traces of a quiet pass after a change: the layout, the page's elements
// and the state, written together in one write.
void trace_quiet_pass();
// The traces of the first frame, right after it was painted; the pages' own
// first-frame lines and steps come from their rows. Written together.
void trace_first_frame(u64 window_w, u64 window_h);
