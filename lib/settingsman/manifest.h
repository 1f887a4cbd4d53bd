// Settings manifests: how apps add pages to the Settings application.
//
// A manifest is a small text of one statement a line: "manifest 1", the
// "app" line, then pages with their labels, notes and fields in a left and a
// right column, each field with its read and write bindings. The parser adds
// the text's app, pages and records to program-wide tables, or, at the first
// error, rolls the whole text back. The built-in manifest is loaded first
// (emptying the tables); each installed app's manifest is added after it.
#pragma once
#include "lib/base/types.h"

// Capacities.
constexpr u64 MANIFEST_POOL_CAP = 8192;        // string bytes in all
constexpr u64 MANIFEST_POOL_PER_TEXT = 3072;   // string bytes one text may add
constexpr u64 MANIFEST_APPS_MAX = 8;
constexpr u64 MANIFEST_PAGES_MAX = 24;
constexpr u64 MANIFEST_PAGES_PER_TEXT = 8;
constexpr u64 MANIFEST_RECORDS_MAX = 240;
constexpr u64 MANIFEST_RECORDS_PER_TEXT = 80;
constexpr u64 MANIFEST_TOKENS_MAX = 8;         // tokens of one line
constexpr u64 MANIFEST_IDENT_MAX = 40;
constexpr u64 MANIFEST_APP_NAME_MAX = 24;
constexpr u64 MANIFEST_APP_FILE_MAX = 3072;    // bytes read of /apps/<app>.prog/SETTINGS
constexpr u64 MANIFEST_FAILED = 0xffffffff;
constexpr u64 MANIFEST_NONE = 0xffffffff;

enum ManifestKind : u8 { MANIFEST_LABEL = 1, MANIFEST_NOTE = 2, MANIFEST_FIELD = 3 };

enum ManifestFieldType : u8 {
  MANIFEST_BOOL = 1,
  MANIFEST_CHOICE = 2,
  MANIFEST_TEXT = 3,
  MANIFEST_SECRET = 4,
  MANIFEST_ACTION = 5,
  MANIFEST_STATUS = 6,
  MANIFEST_LIST = 7,
};

// The first error of a text (the text is then rolled back).
enum ManifestError : u8 {
  MANIFEST_OK = 0,
  MANIFEST_ERR_HEADER = 1,       // "manifest 1" missing, repeated or malformed; no "app" line
  MANIFEST_ERR_APP_LINE = 2,     // "app" malformed or not directly after "manifest 1"
  MANIFEST_ERR_PAGE_LINE = 3,    // "page" without exactly 5 tokens
  MANIFEST_ERR_PAGE_ID = 4,      // a page id repeated within the text
  MANIFEST_ERR_NO_PAGE = 5,      // a page statement before the text's first page
  MANIFEST_ERR_SYNTAX = 6,       // token counts, note level, action label, bindings
  MANIFEST_ERR_IDENT = 7,        // a token that must be an identifier is not
  MANIFEST_ERR_FULL = 8,         // too many apps, pages or records
  MANIFEST_ERR_POOL = 9,         // the string pool is full
  MANIFEST_ERR_COLUMN = 10,      // a malformed "column" line
  MANIFEST_ERR_FIELD_KEY = 11,   // a field key repeated on one page
  MANIFEST_ERR_APP_LOADED = 12,  // the app is loaded already
  MANIFEST_ERR_APP_NAME = 13,    // the app is not the one expected
};

// Records. Strings are pool handles: offset + 1, 0 for none.
struct ManifestApp {
  u32 name;
  u32 first_page;
};

struct ManifestPage {
  u32 id, title, icon, group;
  u32 first_record;
  u32 record_count;
  u32 app;
};

struct ManifestRecord {
  u8 kind;    // ManifestKind
  u8 type;    // ManifestFieldType for fields, 0 for labels and notes
  u8 column;  // 0 left, 1 right
  u8 level;   // 1..9 for notes, else 0
  u32 key, label, extra, read, write;
};

// Loading.
void manifest_reset();
// The number of records the text added, or MANIFEST_FAILED (the tables are
// then as before the call).
u64 manifest_parse(const char* text, u64 length);
u64 manifest_load_builtin(const char* text, u64 length);
u64 manifest_load_app(const char* text, u64 length, const char* app);
// The error code of the last text parsed (MANIFEST_OK when it loaded).
ManifestError manifest_last_error();

// Getters; an index out of range gives null, 0 or MANIFEST_NONE.
u64 manifest_app_count();
const char* manifest_app_name(u64 app);
u64 manifest_page_count();
const char* manifest_page_id(u64 page);
const char* manifest_page_title(u64 page);
const char* manifest_page_group(u64 page);
u64 manifest_page_first_record(u64 page);
u64 manifest_page_record_count(u64 page);
u64 manifest_page_app(u64 page);
u64 manifest_page_find(const char* id);
u64 manifest_record_count();
u64 manifest_record_kind(u64 record);
u64 manifest_field_type(u64 record);
u64 manifest_record_column(u64 record);
const char* manifest_record_key(u64 record);
const char* manifest_record_label(u64 record);
const char* manifest_field_extra(u64 record);
const char* manifest_field_read(u64 record);
const char* manifest_field_write(u64 record);
u64 manifest_note_level(u64 record);
