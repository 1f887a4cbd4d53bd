/*
 * Maps a settings page number to its category, title and navigation id, and a navigation id back
 * to its page. Built-in pages come first and are answered from fixed tables; higher numbers are
 * passed on as package indexes counted from PAGE_PACKAGE_FIRST. The load functions fill page_table
 * from catalogue texts with one name per line, so the line order there must match the page,
 * category, segment and swatch numbers.
 */
#include "kernel/user/settings/pages.h"

#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/pages/package/package_page.h"
#include "lib/base/msg.h"
#include "lib/base/utf8.h"

PageTable page_table;

namespace {

// Indexed by page number, so the order must follow the PAGE_ constants: entry 14, CAT_UPDATE,
// belongs to PAGE_UPDATE.
constexpr PageCategory BUILTIN_CATEGORY[PAGE_BUILTIN_COUNT] = {
    CAT_PERSONAL, CAT_DISPLAY, CAT_TIME,   CAT_NETWORK, CAT_ACCOUNTS, CAT_NETWORK, CAT_TIME,
    CAT_PERSONAL, CAT_ACCOUNTS, CAT_ACCOUNTS, CAT_SYSTEM, CAT_SYSTEM, CAT_ABOUT,   CAT_ABOUT,
    CAT_UPDATE,   CAT_SYSTEM,  CAT_SYSTEM, CAT_ABOUT,   CAT_SYSTEM,
};

constexpr u32 SWATCH_COLOURS[SWATCH_COUNT] = {0x2F6FDE, 0x0E9AA7, 0x2E9E5B, 0xD9A400,
                                              0xE8590C, 0xD64045, 0xD63C9F, 0x7C4DDB};

// Copies one line (up to a line feed or the NUL) into a slot of the given
// stride, cut at a character boundary; returns the offset after the line and
// its line feed.
u64 copy_line(const char* text, u64 pos, char* slot, u64 stride) {
  u64 end = pos;
  while (text[end] != 0 && text[end] != '\n') end++;
  // One byte of the stride is kept for the NUL. The rest of a long line is dropped, but the
  // returned offset still skips it.
  u64 n = utf8_fit(text + pos, end - pos, stride - 1);
  for (u64 i = 0; i < n; i++) slot[i] = text[pos + i];
  slot[n] = 0;
  return text[end] == '\n' ? end + 1 : end;
}

}  // namespace

u64 page_count() {
  return PAGE_BUILTIN_COUNT + (package_page_count < PAGE_PACKAGE_MAX ? package_page_count : PAGE_PACKAGE_MAX);
}

PageCategory page_category(SettingsPage page) {
  if (page < PAGE_BUILTIN_COUNT) return BUILTIN_CATEGORY[page];
  return package_page_category(page - PAGE_PACKAGE_FIRST);
}

const char* category_name(u64 category) {
  if (category < CATEGORY_NAMED) return page_table.category_names[category];
  return msg_text("settings.catpkg");
}

const char* page_title(SettingsPage page) { return page < PAGE_SLOTS ? page_table.titles[page] : ""; }

u64 page_nav_id(SettingsPage page) {
  if (page < PAGE_BUILTIN_COUNT) return ID_NAV_FIRST + page;
  return ID_PACKAGE_NAV_FIRST + (page - PAGE_PACKAGE_FIRST);
}

SettingsPage page_of_nav_id(u64 id) {
  if (id >= (u64)ID_NAV_FIRST && id <= (u64)ID_NAV_LAST) return id - ID_NAV_FIRST;
  if (id >= (u64)ID_PACKAGE_NAV_FIRST && id <= (u64)ID_PACKAGE_NAV_LAST) {
    SettingsPage p = PAGE_PACKAGE_FIRST + (id - ID_PACKAGE_NAV_FIRST);
    // An id in the package range may lie past the pages found: with two package pages page_count()
    // is 21, so the third row, page 21, gives PAGE_NONE.
    return p < page_count() ? p : PAGE_NONE;
  }
  return PAGE_NONE;
}

u32 accent_swatch_colour(u64 i) { return SWATCH_COLOURS[i < SWATCH_COUNT ? i : SWATCH_COUNT - 1]; }

void builtin_titles_load() {
  const char* text = msg_text("settings.tabs");
  u64 pos = 0;
  for (u64 p = 0; p < PAGE_BUILTIN_COUNT; p++) {
    if (text[pos] == 0) {
      page_table.titles[p][0] = 0;
      continue;
    }
    // An empty line inside the text still takes its page's turn, so later titles keep their
    // places.
    pos = copy_line(text, pos, page_table.titles[p], PAGE_TITLE_KEEP + 1);
  }
}

void page_titles_load() {
  builtin_titles_load();
  package_page_titles();
}

void lines_split_fixed(const char* text, char* slots, u64 stride, u64 n) {
  // Slots the text has no line for end up empty instead of keeping a name from an earlier load.
  for (u64 i = 0; i < n; i++) slots[i * stride] = 0;
  u64 pos = 0;
  for (u64 i = 0; i < n && text[pos] != 0; i++) pos = copy_line(text, pos, slots + i * stride, stride);
}

void colour_hex6(char* buf, u32 colour) {
  static constexpr char HEX[] = "0123456789abcdef";
  // Highest digit first, the shift falling from 20 to 0: 0x2F6FDE gives "2f6fde".
  for (u64 i = 0; i < 6; i++) buf[i] = HEX[(colour >> (20 - 4 * i)) & 15];
  buf[6] = 0;
}

void nav_texts_load() {
  lines_split_fixed(msg_text("settings.cats"), &page_table.category_names[0][0], PAGE_NAME_SLOT, CATEGORY_NAMED);
  lines_split_fixed(msg_text("settings.seg"), &page_table.segment_names[0][0], PAGE_NAME_SLOT, SEGMENT_COUNT);
  lines_split_fixed(msg_text("settings.sw"), &page_table.swatch_names[0][0], PAGE_NAME_SLOT, SWATCH_COUNT);
  for (u64 i = 0; i < SWATCH_COUNT; i++) colour_hex6(page_table.swatch_hex[i], accent_swatch_colour(i));
}
