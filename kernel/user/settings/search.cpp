/*
 * Narrows the settings navigation to the pages that match the search text and steps through what
 * is left. search_filter_update stores one 0 or 1 per page slot and their sum; the category count
 * and page_step read those flags, not the text, so they are right only when an update has followed
 * the last change to the text or the pages.
 */
#include "kernel/user/settings/search.h"

#include "lib/base/msg.h"
#include "lib/base/text.h"

char search_text[SEARCH_TEXT_SLOT];
u64 page_visible[PAGE_SLOTS];
u64 visible_count = 0;

namespace {

inline u8 ascii_lower(u8 c) { return c >= 'A' && c <= 'Z' ? (u8)(c + 32) : c; }

bool word_found(SettingsPage page, const char* word, u64 len, const char* keywords) {
  return text_contains_nocase(page_title(page), word, len) ||
         text_contains_nocase(category_name(page_category(page)), word, len) ||
         text_contains_nocase(keywords, word, len);
}

// Visible pages in navigation order: categories 0..8, pages by index.
u64 visible_order(SettingsPage* out) {
  u64 n = 0;
  // With pages 0, 1, 2 in categories 1, 0, 1 the order is 1, 0, 2. The caller's array needs room
  // for PAGE_SLOTS entries.
  for (u64 c = 0; c < CATEGORY_COUNT; c++) {
    for (SettingsPage p = 0; p < page_count(); p++) {
      if (page_visible[p] && page_category(p) == c) out[n++] = p;
    }
  }
  return n;
}

}  // namespace

bool text_contains_nocase(const char* text, const char* word, u64 word_len) {
  if (word_len == 0) return true;
  u64 n = str_len(text);
  if (word_len > n) return false;
  for (u64 start = 0; start + word_len <= n; start++) {
    u64 i = 0;
    while (i < word_len && ascii_lower((u8)text[start + i]) == ascii_lower((u8)word[i])) i++;
    if (i == word_len) return true;
  }
  return false;
}

bool page_matches_search(SettingsPage page) {
  if (search_text[0] == 0) return true;
  char key[16];
  const char* keywords = "";
  if (page < PAGE_BUILTIN_COUNT) {
    // Page 7 asks for "settings.kw7"; 16 bytes hold the 11 of the prefix, four digits and the NUL.
    // Later pages keep the empty keywords.
    text_append_decimal(key, text_append(key, 0, "settings.kw"), page);
    keywords = msg_text(key);
  }
  u64 pos = 0;
  for (;;) {
    while (search_text[pos] == ' ') pos++;
    if (search_text[pos] == 0) return true;
    u64 start = pos;
    while (search_text[pos] != 0 && search_text[pos] != ' ' && pos - start < SEARCH_WORD_MAX) pos++;
    // Every word must be found, but each may be found in a different text: one in the title, the
    // next in the keywords.
    if (!word_found(page, search_text + start, pos - start, keywords)) return false;
  }
}

void search_filter_update() {
  visible_count = 0;
  // Runs over all slots, so a slot past page_count() is cleared too.
  for (SettingsPage p = 0; p < PAGE_SLOTS; p++) {
    page_visible[p] = p < page_count() && page_matches_search(p) ? 1 : 0;
    visible_count += page_visible[p];
  }
}

u64 visible_category_count() {
  bool shown[CATEGORY_COUNT] = {};
  for (SettingsPage p = 0; p < page_count(); p++) {
    if (page_visible[p]) shown[page_category(p)] = true;
  }
  u64 c = 0;
  for (bool s : shown) c += s ? 1 : 0;
  return c;
}

SettingsPage page_step(SettingsPage page, bool down) {
  SettingsPage order[PAGE_SLOTS];
  u64 n = visible_order(order);
  if (n == 0) return page;
  // n stands for "not in the order", as for a current page that the filter hides.
  u64 at = n;
  for (u64 i = 0; i < n; i++) {
    if (order[i] == page) at = i;
  }
  if (at == n) return down ? order[0] : order[n - 1];
  if (down) return at + 1 < n ? order[at + 1] : page;
  return at > 0 ? order[at - 1] : page;
}
