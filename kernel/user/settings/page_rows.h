// The page rows: one constant row per built-in page and one for the package
// pages, naming what each page's home does at the points where the shell
// calls into the pages. Start-up, the main loop, the build callback, page
// entry and the traces read the rows and name no page themselves.
//
// Every column may be empty (nullptr, or no names): the shell then does
// nothing there for that page.
#pragma once
#include <span>

#include "kernel/user/settings/pages.h"
#include "lib/base/types.h"

// An element the page-element trace names while the page is current.
struct TraceName {
  const char* name;
  i32 id;
};

struct PageRow {
  // Start-up, before the window opens: the state the page's first frame
  // shows (the theme, the taskbar file, the presets).
  void (*start)() = nullptr;
  // Start-up, once the window is open: the page's start data and the start
  // selections of its dropdowns. The start page's row runs before the first
  // frame; the others right after it, the package row first, then the
  // built-in pages in order.
  void (*load)() = nullptr;
  // Opening the page: its data is loaded afresh (the package row is handed
  // the package page's index).
  void (*enter)(SettingsPage page) = nullptr;
  // Every main-loop pass while the page is current: its timers.
  void (*tick)() = nullptr;
  // Every main-loop pass whatever page is current: values it watches.
  void (*watch)() = nullptr;
  // The page's layout into its cards (the same card twice for one column).
  void (*build)(i64 left, i64 right) = nullptr;
  // Whether the current page has a right card; empty means one card.
  bool (*two_columns)() = nullptr;
  // The page-element trace while the page is current: these names, then
  // trace_more.
  std::span<const TraceName> trace_names = {};
  void (*trace_more)() = nullptr;
  // Appended to the state trace line while the page is current.
  void (*trace_state)() = nullptr;
  // Lines about the window's look, written with every layout trace and
  // whenever the theme changes.
  void (*trace_theme)() = nullptr;
  // Right after the first frame: what a page writes before the window's
  // rectangle line, and what it writes or does after it.
  void (*first_frame_head)() = nullptr;
  void (*first_frame)() = nullptr;
  // A page taller than the shell's scrolling rule allows for: below this
  // canvas height (logical pixels) its cards scroll in the wide layout too,
  // instead of running over the status line. 0: the shell's rule alone.
  u64 scroll_below = 0;
};

// The row of a page: the built-in pages' own rows, the package row for every
// page from 19 on.
const PageRow& page_row(SettingsPage page);
// Every row once, built-in pages in order and the package row last.
std::span<const PageRow> page_rows();

// A two_columns entry for the pages that always have two cards.
bool two_columns_always();

// The shell's walks over the rows.
void pages_start();
// The loads of start-up: the start page's before the first frame (what that
// frame shows), every other row's right after it.
void pages_load_first(SettingsPage start);
void pages_load_rest(SettingsPage start);
void pages_watch();
void pages_trace_theme();
// After a language switch: every page's composed texts in the new language.
void pages_retext();
