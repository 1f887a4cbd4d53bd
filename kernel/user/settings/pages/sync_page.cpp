/*
 * Reads the synchronisation files into ready-made lines and lays them out. sync_texts does the
 * reading and composing and leaves the result in sync_state; sync_page_build takes its lines from
 * there and opens no file. The layout therefore shows the files as they were at the last
 * sync_texts call, which has to come first.
 */
#include "kernel/user/settings/pages/sync_page.h"

#include "kernel/user/settings/build.h"
#include "kernel/user/settings/element_ids.h"
#include "lib/base/file.h"
#include "lib/base/line_compose.h"
#include "lib/base/msg.h"
#include "lib/base/text.h"
#include "lib/qexapp/a11y_nodes.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/table.h"

SyncTexts sync_state;

namespace {

constexpr i64 CONFLICT_LIST_HEIGHT = 90;
constexpr i64 GROUP_SPACE = 8;  // between the groups of lines

// The catalogue text of the key followed by a value.
template <u64 N>
void compose(char (&line)[N], const char* key, const char* value) {
  // The array comes in by reference, so sizeof gives the field's real size and not that of a
  // pointer. An empty value leaves the catalogue text alone.
  LineBuf l = line_text_buf(line, sizeof line);
  line_append(l, line_append(l, 0, msg_text(key)), value);
}

}  // namespace

bool line_value_of_key(const char* text, const char* key, char* value, u64 cap) {
  value[0] = 0;
  for (u64 p = 0; text[p]; p++) {
    // Only the start of a line can match, so a key inside another line's value is passed over.
    if (p > 0 && text[p - 1] != '\n') continue;
    u64 i = 0;
    while (key[i] && text[p + i] == key[i]) i++;
    // The key must have matched to its end and a blank must follow, so "ziel" does not match a
    // line starting "zielort". In "anbieter x", line feed, "ziel y", the key "ziel" matches at 11,
    // the blank is at 15 and the value is read from 16.
    if (key[i] || text[p + i] != ' ') continue;
    u64 q = p + i + 1, n = 0;
    while (text[q] && text[q] != '\n' && n + 1 < cap) value[n++] = text[q++];
    value[n] = 0;
    return true;
  }
  return false;
}

void sync_texts() {
  SyncTexts& s = sync_state;
  s.has_account = 0;
  // Emptied first, so that without an account no provider, target or state text remains from an
  // earlier call.
  s.provider[0] = s.target[0] = s.state[0] = 0;
  char text[SYNC_FILE_READ + 1];
  char value[SYNC_VALUE_CAP];
  if (read_small_file(SYNC_HEADER, text, sizeof text) > 0) {
    s.has_account = 1;
    line_value_of_key(text, "anbieter", value, sizeof value);
    compose(s.provider, "settings.sync.provider", value);
    line_value_of_key(text, "ziel", value, sizeof value);
    compose(s.target, "settings.sync.target", value);
    u64 n = read_small_file(SYNC_COUNTER, text, sizeof text);
    // The buffer held the header before. With nothing read n is 0, and the text is empty instead
    // of the header's.
    text[n] = 0;
    LineBuf l = line_text_buf(s.state, sizeof s.state);
    line_append_decimal(l, line_append(l, 0, msg_text("settings.sync.state")), text_parse_decimal(text));
  }
  // One readable byte counts as an open vault; the content itself is not looked at.
  bool open = read_small_file(SYNC_VAULT, text, sizeof text) > 0;
  compose(s.vault, "settings.sync.vault", msg_text(open ? "settings.sync.vopen" : "settings.sync.vclosed"));

  // The non-empty lines of the conflicts file, each ended by a line feed
  // except perhaps the last.
  s.conflict_count = 0;
  s.conflicts[0] = 0;
  u64 n = read_small_file(SYNC_CONFLICTS, text, sizeof text);
  u64 w = 0;
  // A line feed is kept only after a line with content, and it counts that line. Two line feeds,
  // "a", two line feeds and "b" become "a", one line feed and "b", with a count of 2. Stopping at
  // 638 leaves room for the NUL in the 640 bytes.
  for (u64 p = 0; p < n && w < SYNC_CONFLICTS_KEEP; p++) {
    char c = text[p];
    if (c == '\n') {
      // The test for w == 0 must come first, since w - 1 would wrap around.
      if (w == 0 || s.conflicts[w - 1] == '\n') continue;
      s.conflict_count++;
    }
    s.conflicts[w++] = c;
  }
  // Counts a last line without a line feed, also one cut off at the limit.
  if (w > 0 && s.conflicts[w - 1] != '\n') s.conflict_count++;
  s.conflicts[w] = 0;
}

void sync_load() { sync_texts(); }

void sync_page_build(i64 left, i64) {
  const SyncTexts& s = sync_state;
  label_wrapped_create(left, msg_text("settings.sync.title"));
  label_wrapped_create(left, msg_text("settings.sync.note1"));
  label_wrapped_create(left, msg_text("settings.sync.note2"));
  spacer_create(left, 0, GROUP_SPACE);
  if (s.has_account) {
    label_wrapped_create(left, s.provider);
    label_wrapped_create(left, s.target);
    label_wrapped_create(left, s.state);
    label_wrapped_create(left, msg_text("settings.sync.what"));
  } else {
    label_wrapped_create(left, msg_text("settings.sync.noacct"));
    label_wrapped_create(left, msg_text("settings.sync.noacct2"));
  }
  label_wrapped_create(left, s.vault);
  spacer_create(left, 0, GROUP_SPACE);
  // The table exists only when there is something to list; otherwise a sentence takes its place.
  if (s.conflict_count > 0) {
    label_wrapped_create(left, msg_text("settings.sync.conflicts"));
    table_create_from_lines(left, ID_SYNC_CONFLICTS, 0, CONFLICT_LIST_HEIGHT, 1, s.conflicts);
    // A list carries no name of its own: a reader hears what it lists.
    a11y_name_set(ID_SYNC_CONFLICTS, msg_text("settings.sync.conflicts"));
  } else {
    label_wrapped_create(left, msg_text("settings.sync.noconf"));
  }
  spacer_create(left, 0, GROUP_SPACE);
  label_wrapped_create(left, msg_text("settings.sync.code"));
  label_wrapped_create(left, msg_text("settings.sync.code2"));
  label_wrapped_create(left, msg_text("settings.sync.code3"));
  label_wrapped_create(left, msg_text("settings.sync.cli"));
}
