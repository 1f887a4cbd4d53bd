// The apps table: the installed apps as /bin/apprights lists them, with their
// rights and resource use, and the texts the apps page shows of them.
//
// The rights and usage figures belong to /bin/apprights; this program runs
// it with its standard output captured in a private file, parses the list
// into a fixed table and keeps only the apps that are installed under /apps.
// The package pages read the installed apps' names from the same table.
//
// The list is read once at start and again only when it may have changed:
// the apps folder (an app installed or removed, by this page or by another
// program) or the rights file changed, both watched through the kernel's
// file watch, or the page changed an app itself. The page shows the table it
// has at once and runs the tool once that frame is drawn.
//
// Index of this file
//   capacities and the table
//   running a tool and reading its output
//   the list: refresh, one row, installed
//   texts of the list rows and the detail view
#pragma once
#include "lib/base/types.h"

// ---- Capacities and the table ---------------------------------------------------
constexpr u64 APPS_MAX = 16;
// A name is kept whole or not at all: cut, it could be another app's name,
// and the tools would act on that app. A longer name's row is left out.
constexpr u64 APPS_NAME_MAX = 40;
constexpr u64 APPS_NAME_SLOT = APPS_NAME_MAX + 1;
constexpr u64 APPS_OUTPUT_SLOT = 2048;
constexpr u64 APPS_OUTPUT_KEEP = 2040;     // bytes of a tool's output that are read
constexpr u64 APPS_ROW_TEXT_SLOT = 128;
constexpr u64 APPS_DETAIL_LINES = 5;
constexpr u64 APPS_DETAIL_SLOT = 256;
constexpr u64 APPS_RIGHTS_NOTE_SLOT = 768;
constexpr u64 APPS_STATUS_SLOT = 160;
constexpr u64 APPS_NONE = 255;             // no app selected
constexpr u64 APPS_COLUMNS = 7;            // numbers after the name on a list line
constexpr u64 APPS_NO_MANIFEST = 8192;     // a declared column from here on: no manifest
constexpr u64 APPS_RIGHT_NOTIFY = 4;       // the right the page always shows a switch for
constexpr u64 APPS_SET_ARGS_MAX = 16;      // "set", the name and thirteen rights

constexpr const char* APPS_TOOL = "/bin/apprights";
constexpr const char* APPS_REMOVER = "/bin/tuq";
constexpr const char* APPS_CAPTURE = "/tmp/ivra-apps.out";
constexpr const char* APPS_FOLDER = "/apps/";           // watched: any of its entries
constexpr const char* APPS_RIGHTS_FILE = "/etc/apprights";  // the granted rights, the tool's

// The list's columns in their order.
enum AppsColumn : u64 {
  APPS_COL_GRANTED = 0,
  APPS_COL_DECLARED = 1,
  APPS_COL_CPU = 2,
  APPS_COL_WAKE = 3,
  APPS_COL_SENT = 4,
  APPS_COL_RECEIVED = 5,
  APPS_COL_DATA = 6,
};

struct AppEntry {
  char name[APPS_NAME_SLOT];
  u64 granted;       // rights the app holds
  u64 declared;      // rights its manifest declares, the ceiling of what may be granted
  u64 has_manifest;  // 0 or 1
  u64 cpu;
  u64 wake;
  u64 sent;
  u64 received;
  u64 data;          // chooses the detail text "settings.apps.data1" or "settings.apps.data0"
};

struct AppsTable {
  u64 count;
  AppEntry apps[APPS_MAX];
  u64 cpu_sum;
  char tool_output[APPS_OUTPUT_SLOT];
  u64 output_length;
  char row_texts[APPS_MAX][APPS_ROW_TEXT_SLOT];
  char detail[APPS_DETAIL_LINES][APPS_DETAIL_SLOT];
  char rights_note[APPS_RIGHTS_NOTE_SLOT];
  char status[APPS_STATUS_SLOT];
  u64 selected = APPS_NONE;  // the app whose detail view is open
  char selected_name[APPS_NAME_SLOT];
  u64 uninstall_armed;
  u64 names_too_long;  // installed apps of the last list left out for their names' length
  u64 listed;          // a list run has filled the table
  u64 refresh_due;     // the page shows the table it has; the tool runs after that frame
};
extern AppsTable apps_table;

// ---- Running a tool and reading its output -------------------------------------------
// Runs a sibling program (argv[0] is its path) with its standard output
// captured in APPS_CAPTURE, which is made anew for every run, private to this
// program (mode 0600, never through a link), and left until the next run; the
// output is read back into tool_output (at most 2040 bytes). Its exit code;
// 254 when the capture file cannot be made, 255 when the program cannot be
// started, -1 when waiting for it fails.
i64 apps_tool_run(const char* path, const char* const* argv, u64 argc);
// The length of the last run's output in tool_output. A run that could not
// capture its output leaves it empty, so an earlier run's answer never shows
// for a failed one.
u64 apps_output_read();
bool apps_output_contains(const char* text);

// ---- The list -------------------------------------------------------------------------
// Runs "apprights list", rebuilds the table and the row texts and finds the
// selected app again by its name. The first run starts the watches of the
// apps folder and the rights file; every run takes the changes they saw
// before it.
void apps_refresh();
// True when the table may no longer be what the tool would list: never
// listed, a watched change since the last run, or no watch to tell.
bool apps_list_stale();
// True when a watch saw a change since the last run (false without a watch,
// and a failed run is not tried again by it).
bool apps_list_changed();
// What became of one list line.
enum AppsRow : u8 {
  APPS_ROW_LISTED = 0,    // an installed app: the slot holds it
  APPS_ROW_SKIPPED = 1,   // a name no app can have, an app that is not installed, or a number past 64 bits
  APPS_ROW_TOO_LONG = 2,  // an installed app whose name the table cannot hold
};
// Parses one list line after its "app " into the slot and tells whether the
// app is listed.
AppsRow apps_row_parse(const char* line, u64 length, u64 slot);
void apps_table_set(u64 slot, u64 column, u64 value);
// A name that may go into a path or an argument: the bytes a..z, 0..9, "-",
// "_" and ".", not beginning with "-" and holding no "..".
bool apps_name_ok(const char* name, u64 length);
// "/apps/<name>.ivp" or "/apps/<name>.prog" is a folder (the name's first
// length bytes).
bool apps_installed(const char* name, u64 length);
const char* apps_name_slot(u64 i);
u64 apps_cpu_percent(u64 i);
bool apps_right_granted(u64 i, u64 bit);
// The index of the last app of that name, or APPS_NONE.
u64 apps_find(const char* name);

// ---- Texts ---------------------------------------------------------------------------------
void apps_row_text(u64 i);
// Every row text composed again (after a language switch).
void apps_retext();
void apps_detail_texts(u64 i);
// The apps status line becomes the catalogue text of the key.
void apps_status_set(const char* key);

// ---- Actions (apps_actions.cpp) ------------------------------------------------------------
// Each runs its tool, refreshes the table, writes its diagnostic line and
// sets the apps status line.
void apps_rights_set(u64 i, u64 mask);
void apps_stop(u64 i);
void apps_uninstall(u64 i);
// A diagnostic line of the page: the words and the app's name.
void apps_diag_named(const char* what, const char* name);
