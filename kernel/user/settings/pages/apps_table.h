// The installed apps as /bin/apprights lists them, as far as the package
// pages need them: the names of the installed apps in the tool's order. The
// apps page's own table (with its texts and actions) serves the same calls;
// this part holds only what the package pages' discovery uses.
#pragma once
#include "lib/base/types.h"

constexpr u64 APPS_MAX = 16;
constexpr u64 APPS_NAME_SLOT = 24;  // 19 bytes of a name and a NUL
constexpr u64 APPS_NAME_KEEP = 19;
constexpr u64 APPS_COLUMNS = 7;
constexpr u64 APPS_OUTPUT_CAP = 2041;  // 2040 bytes of output and a NUL
constexpr u64 APPS_NO_MANIFEST = 8192;  // a declared mask from here on: no manifest
constexpr const char* APPS_TOOL = "/bin/apprights";
constexpr const char* APPS_CAPTURE = "/tmp/ivra-apps.out";

enum AppsColumn : u8 {
  APPS_GRANTED = 0,
  APPS_DECLARED = 1,
  APPS_CPU = 2,
  APPS_WAKE = 3,
  APPS_SENT = 4,
  APPS_RECEIVED = 5,
  APPS_DATA = 6,
};

struct AppsTable {
  u64 count;
  char names[APPS_MAX][APPS_NAME_SLOT];
  u64 columns[APPS_MAX][APPS_COLUMNS];
  u8 has_manifest[APPS_MAX];
  u64 cpu_sum;
  char tool_output[APPS_OUTPUT_CAP];
  u64 tool_output_length;
};
extern AppsTable apps_table;

// Runs a tool of the apps page with its output in tool_output: the exit
// code, 254 when the output cannot be captured, 255 when it cannot start.
i64 apps_tool_run(const char* path, const char* const* argv, u64 argc);
// Runs "/bin/apprights list" and fills the table with the installed apps.
void apps_refresh();
// Parses one list line after "app " into the slot; false when the name is
// none an app can have (the line is then skipped).
bool apps_row_parse(const char* line, u64 length, u64 slot);
// A name that may go into a path or an argument: the bytes a..z, 0..9, "-",
// "_" and ".", not beginning with "-" and holding no "..".
bool apps_name_ok(const char* name, u64 length);
// True when /apps/<name>.ivp or /apps/<name>.prog is a folder.
bool apps_installed(const char* name);
const char* apps_name_slot(u64 i);
