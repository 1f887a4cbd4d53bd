// The page index: the built-in pages and the package pages, their categories,
// titles and navigation ids, and the names the navigation and the appearance
// page take from the catalogue at every build.
#pragma once
#include "lib/base/types.h"

using SettingsPage = u64;

constexpr SettingsPage PAGE_APPEARANCE = 0;
constexpr SettingsPage PAGE_DISPLAY = 1;
constexpr SettingsPage PAGE_TIME = 2;
constexpr SettingsPage PAGE_NETWORK = 3;
constexpr SettingsPage PAGE_PASSWORD = 4;
constexpr SettingsPage PAGE_NETVIEW = 5;
constexpr SettingsPage PAGE_LANGUAGE = 6;
constexpr SettingsPage PAGE_PRESETS = 7;
constexpr SettingsPage PAGE_ACCOUNTS = 8;
constexpr SettingsPage PAGE_SYNC = 9;
constexpr SettingsPage PAGE_BRIDGE = 10;
constexpr SettingsPage PAGE_SYSTEM = 11;
constexpr SettingsPage PAGE_RIGHTS = 12;
constexpr SettingsPage PAGE_PROTOCOL = 13;
constexpr SettingsPage PAGE_UPDATE = 14;
constexpr SettingsPage PAGE_MOUSE = 15;
constexpr SettingsPage PAGE_POWER = 16;
constexpr SettingsPage PAGE_INFO = 17;
constexpr SettingsPage PAGE_APPS = 18;
constexpr SettingsPage PAGE_PACKAGE_FIRST = 19;

constexpr u64 PAGE_BUILTIN_COUNT = 19;
constexpr u64 PAGE_PACKAGE_MAX = 8;
constexpr u64 PAGE_SLOTS = PAGE_BUILTIN_COUNT + PAGE_PACKAGE_MAX;  // 27
constexpr u64 PAGE_NAME_SLOT = 40;   // bytes of a title or name slot
constexpr u64 PAGE_TITLE_KEEP = 38;  // a title keeps at most this many bytes
constexpr u64 SWATCH_COUNT = 8;
constexpr u64 SWATCH_HEX_SLOT = 8;
constexpr u64 SEGMENT_COUNT = 3;

// Categories in navigation order; 8 holds the package pages whose group word
// names no category.
enum PageCategory : u64 {
  CAT_SYSTEM = 0,
  CAT_DISPLAY = 1,
  CAT_NETWORK = 2,
  CAT_ACCOUNTS = 3,
  CAT_PERSONAL = 4,
  CAT_TIME = 5,
  CAT_UPDATE = 6,
  CAT_ABOUT = 7,
  CAT_PACKAGES = 8,
};
constexpr u64 CATEGORY_COUNT = 9;
constexpr u64 CATEGORY_NAMED = 8;  // categories 0..7 take the lines of "settings.cats"

constexpr u64 PAGE_NONE = 0xFFFFFFFF;

struct PageTable {
  char titles[PAGE_SLOTS][PAGE_NAME_SLOT];
  SettingsPage current;
  char category_names[CATEGORY_NAMED][PAGE_NAME_SLOT];
  char segment_names[SEGMENT_COUNT][PAGE_NAME_SLOT];
  char swatch_names[SWATCH_COUNT][PAGE_NAME_SLOT];
  char swatch_hex[SWATCH_COUNT][SWATCH_HEX_SLOT];
};
extern PageTable page_table;

// 19 plus the package pages found.
u64 page_count();

PageCategory page_category(SettingsPage page);
const char* category_name(u64 category);
const char* page_title(SettingsPage page);
u64 page_nav_id(SettingsPage page);
// The page of a navigation row id, or PAGE_NONE.
SettingsPage page_of_nav_id(u64 id);

// 0xRRGGBB of accent swatch i (the last colour for every i from 7 on).
u32 accent_swatch_colour(u64 i);

void page_titles_load();
void builtin_titles_load();
void nav_texts_load();
// Splits a text at line feeds into n slots of stride bytes; a slot keeps at
// most stride - 1 bytes of its line, cut at a character boundary.
void lines_split_fixed(const char* text, char* slots, u64 stride, u64 n);
// Six lowercase hexadecimal digits of the low 24 bits and a NUL.
void colour_hex6(char* buf, u32 colour);
