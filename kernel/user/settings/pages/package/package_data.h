// The package pages' data: the pages installed apps add with a settings
// manifest (/apps/<app>.prog/SETTINGS), found once at start-up after the
// built-in accounts manifest; their categories and titles; the values of the
// page being shown, read through the getters the manifest names and changed
// through its setters over the settings service, with the service's
// confirmation handshake.
#pragma once
#include "kernel/user/settings/pages.h"
#include "lib/base/types.h"

constexpr u64 PACKAGE_RECORDS_SHOWN = 80;  // records of one page held and shown
constexpr u64 PACKAGE_TEXT_VALUE = 64;
constexpr u64 PACKAGE_TEXT_KEEP = 61;      // bytes of a value kept
constexpr u64 PACKAGE_STATUS_TEXT = 100;
constexpr u64 PACKAGE_STATUS_LINE = 200;
constexpr u64 PACKAGE_CALL_LINE = 64;
constexpr u64 PACKAGE_MANIFEST_TEXT = 3080;
constexpr u64 PACKAGE_MANIFEST_MAX = 3072;  // a longer SETTINGS file is skipped whole
constexpr u64 PACKAGE_APP_NAME_MAX = 40;
constexpr u64 PACKAGE_TITLE_KEEP = 37;
constexpr u64 PACKAGE_ANSWER_LINE = 160;
constexpr u64 PACKAGE_TOGGLES_MAX = 16;  // switches shown on one page

// Package pages found (0 to 8); the navigation lists this many after the
// built-in pages.
extern u64 package_page_count;

struct PackagePages {
  u64 loaded;
  u64 page_of[PAGE_PACKAGE_MAX];  // the manifest page of package page j
  char manifest_text[PACKAGE_MANIFEST_TEXT];
  u64 switch_values[PACKAGE_RECORDS_SHOWN];
  char text_values[PACKAGE_RECORDS_SHOWN][PACKAGE_TEXT_VALUE];
  char status_texts[PACKAGE_RECORDS_SHOWN][PACKAGE_STATUS_TEXT];
  char status_line[PACKAGE_STATUS_LINE];
  u64 pending_id;
  u64 pending_record;
  char call_line[PACKAGE_CALL_LINE];
};
extern PackagePages package_pages;

// The start-up discovery, once: the built-in manifest, the apps list, each
// installed app's SETTINGS, then at most eight app pages.
void package_pages_load();
// Reads and parses one app's SETTINGS file; a name that is not plain, a
// missing, empty or too long file adds nothing.
void package_manifest_load(const char* app);

PageCategory package_page_category(u64 j);
bool package_page_has_right_column(u64 j);
// The titles of the package pages into the page table's slots 19 and up.
void package_page_titles();
// The first record and the record count of package page j's manifest page.
u64 package_page_first_record(u64 j);
u64 package_page_record_count(u64 j);

// Entering package page j: no confirmation pending, no status, fresh values.
void package_page_enter(u64 j);
// Reads the values of package page j: its fields' getters are asked
// together, BUS_BATCH_MAX at a time, each group waited for once.
void package_values_load(u64 j);

// What applying a field asked of the page.
enum PackageApply : u8 {
  PACKAGE_APPLY_NOTHING = 0,  // no field of the current package page
  PACKAGE_APPLY_REBUILD = 1,  // nothing sent; the page is built again
  PACKAGE_APPLY_SENT = 2,     // sent, but not made (refused, to be confirmed, no service); values read again
  PACKAGE_APPLY_TAKEN = 3,    // the service made the change; values read again
};
// Applies the field of manifest record `record` with the switch state and the
// text of its control (null when it has no text entry).
PackageApply package_field_send(u64 record, bool on, const char* text);

bool package_key_in_namespace(const char* app, const char* name);
void package_call_start(const char* name);
void package_status_set(const char* key);
bool package_value_truthy(char ch);
