/*
 * Shows what the permissions file and the kernel say about the bridge, and turns the bridge off in
 * both. bridge_texts composes the lines into the shared bridge texts, which bridge_page_build then
 * puts on the page, so the texts must be composed before the build. The button's handler switches
 * the kernel side off, rewrites the file through bridge_switch_off, and composes the texts again
 * from the new state.
 */
#include "kernel/user/settings/pages/bridge_page.h"

#include "kernel/user/settings/build.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/overview_texts.h"
#include "kernel/user/settings/shell_traces.h"
#include "lib/base/file.h"
#include "lib/base/line_compose.h"
#include "lib/base/msg.h"
#include "lib/base/sys.h"
#include "lib/qexapp/builders.h"

BridgeTexts bridge;

namespace {

constexpr const char* KEY_SCREENSHOT = "screenshot";
constexpr const char* KEY_INPUT = "input";
constexpr const char* NO_VALUE = "= no";
constexpr i64 BUTTON_HEIGHT = 28;
constexpr i64 GROUP_SPACE = 8;  // between the groups of lines

// The line is taken as an array reference so that sizeof gives its real size; a plain pointer does
// not compile here.
template <u64 N>
void set_key(char (&line)[N], const char* key) {
  line_append(line_text_buf(line, sizeof line), 0, msg_text(key));
}

// The file's text: its length, 0 when it is missing or empty; *whole is
// false when it is longer than is read.
u64 permissions_read(char* text, bool* whole) {
  ReadStatus st = READ_FAILED;
  // The caller's buffer must hold BRIDGE_FILE_READ + 1 bytes, the last one for the NUL that the
  // line scans stop at.
  u64 n = read_small_file_status(BRIDGE_PERMISSIONS, text, BRIDGE_FILE_READ + 1, &st);
  *whole = st == READ_WHOLE;
  return n;
}

// A failed query reads as 0, which the page cannot tell from a true count of 0.
u64 bridge_number(u64 selector) {
  i64 r = sys_call(KSYS_BRIDGE, BRIDGE_OP_QUERY, selector, 0);
  return sys_failed(r) ? 0 : (u64)r;
}

// The rewrite's output: bytes are put while they fit; a put that does not
// fit marks the whole rewrite as failed.
struct Out {
  char bytes[BRIDGE_REWRITE_CAP];
  u64 n;
  bool overflow;
};

void put(Out* o, const char* src, u64 count) {
  // n never exceeds the capacity, so the subtraction cannot wrap. Once one put has failed, later
  // ones are refused even if they would fit, so the bytes never have a gap in them.
  if (o->overflow || count > BRIDGE_REWRITE_CAP - o->n) {
    o->overflow = true;
    return;
  }
  for (u64 i = 0; i < count; i++) o->bytes[o->n + i] = src[i];
  o->n += count;
}

void put_text(Out* o, const char* text) {
  u64 n = 0;
  while (text[n]) n++;
  put(o, text, n);
}

}  // namespace

// The byte after the key must end the word, so "inputs = yes" is no line for "input". A text that
// ends early fails at its NUL. The caller makes sure that position is the start of a line.
bool line_has_key(const char* text, u64 position, const char* key) {
  u64 i = 0;
  for (; key[i]; i++)
    if (text[position + i] != key[i]) return false;
  char next = text[position + i];
  return next == ' ' || next == '=' || next == '\t';
}

// Looks at line starts only and returns true at the first line of the key that says yes; an
// earlier or later "no" for the same key does not outweigh it.
bool line_says_yes(const char* text, const char* key) {
  for (u64 p = 0; text[p]; p++) {
    if (p > 0 && text[p - 1] != '\n') continue;
    u64 i = 0;
    while (key[i] && text[p + i] == key[i]) i++;
    if (key[i]) continue;
    u64 q = p + i;
    while (text[q] == ' ') q++;
    if (text[q] != '=') continue;
    q++;
    while (text[q] == ' ') q++;
    if (text[q] == 'y' && text[q + 1] == 'e' && text[q + 2] == 's') return true;
  }
  return false;
}

void bridge_texts() {
  set_key(bridge.title, "settings.bridge.title");
  set_key(bridge.off, "settings.bridge.off");
  set_key(bridge.hint1, "settings.bridge.hint1");
  set_key(bridge.hint2, "settings.bridge.hint2");
  // Cleared first, so that a missing file does not leave the rights of an earlier load on show.
  bridge.rights[0] = 0;
  char text[BRIDGE_FILE_READ + 1];
  bool whole = false;
  if (permissions_read(text, &whole) > 0) {
    set_key(bridge.list, "settings.bridge.list");
    LineBuf r = line_text_buf(bridge.rights, sizeof bridge.rights);
    u64 p = line_append(r, 0, msg_text(line_says_yes(text, KEY_SCREENSHOT) ? "settings.bridge.photo_yes"
                                                                          : "settings.bridge.photo_no"));
    p = line_append(r, p, "  ");
    line_append(r, p, msg_text(line_says_yes(text, KEY_INPUT) ? "settings.bridge.input_yes" : "settings.bridge.input_no"));
  } else {
    set_key(bridge.list, "settings.bridge.nolist");
  }
  // Both are emptied before the query because its failure returns early, and old counts would
  // otherwise stay beside the message.
  bridge.typing[0] = 0;
  bridge.counts[0] = 0;
  i64 state = sys_call(KSYS_BRIDGE, BRIDGE_OP_QUERY, BRIDGE_SEL_STATE, 0);
  if (sys_failed(state)) {
    set_key(bridge.typing, "settings.bridge.nokernel");
    return;
  }
  set_key(bridge.typing, state != 0 ? "settings.bridge.typing_yes" : "settings.bridge.typing_no");
  LineBuf c = line_text_buf(bridge.counts, sizeof bridge.counts);
  u64 p = line_append(c, line_append(c, 0, msg_text("settings.bridge.count1")), " ");
  p = line_append(c, line_append_decimal(c, p, bridge_number(BRIDGE_SEL_COUNT1)), "  ");
  p = line_append(c, line_append(c, p, msg_text("settings.bridge.count2")), " ");
  line_append_decimal(c, p, bridge_number(BRIDGE_SEL_COUNT2));
}

BridgeRewrite bridge_switch_off() {
  char text[BRIDGE_FILE_READ + 1];
  bool whole = false;
  u64 length = permissions_read(text, &whole);
  if (length == 0) return BRIDGE_NO_FILE;
  // Writing back a cut file would lose the assistant's other rules.
  if (!whole) return BRIDGE_TOO_LONG;
  // Static storage keeps its content between calls, so the length and the overflow mark are reset
  // each time.
  static Out out;
  out.n = 0;
  out.overflow = false;
  bool seen_screenshot = false, seen_input = false, line_start = true;
  for (u64 p = 0; p < length;) {
    bool screenshot = line_start && line_has_key(text, p, KEY_SCREENSHOT);
    bool input = line_start && !screenshot && line_has_key(text, p, KEY_INPUT);
    if (screenshot || input) {
      // eq starts at length to mean "no equals sign yet"; since end is at most length, eq < end
      // holds only when one was found on this line.
      u64 end = p, eq = length;
      while (end < length && text[end] != '\n') {
        if (eq == length && text[end] == '=') eq = end;
        end++;
      }
      // A key line without "=" is no setting: it stays as it is, and the
      // key counts as missing.
      if (eq < end) {
        // Everything up to the "=" is kept and the rest of the line is replaced: "screenshot =
        // yes" keeps 11 bytes and becomes "screenshot = no". Repeated lines of a key are all
        // rewritten, which matters because line_says_yes accepts any one of them.
        put(&out, text + p, eq - p);
        put_text(&out, NO_VALUE);
        seen_screenshot = seen_screenshot || screenshot;
        seen_input = seen_input || input;
      } else {
        put(&out, text + p, end - p);
      }
      // The newline itself is left for the plain byte copy below, which then marks the next line's
      // start.
      p = end;
      line_start = false;
      continue;
    }
    put(&out, text + p, 1);
    line_start = text[p] == '\n';
    p++;
  }
  // The leading newline keeps the added setting off the file's last line, which may not end in
  // one.
  if (!seen_screenshot) put_text(&out, "\nscreenshot = no");
  if (!seen_input) put_text(&out, "\ninput = no");
  // Checked before the write, so a rewrite that did not fit leaves the file as it was.
  if (out.overflow) return BRIDGE_TOO_LONG;
  return write_file(BRIDGE_PERMISSIONS, out.bytes, out.n) != 0 ? BRIDGE_REWRITTEN : BRIDGE_WRITE_FAILED;
}

void bridge_load() { bridge_texts(); }

// The status says what became of the rights in the file; the page's lines
// show the file and the kernel's bridge as they are now.
void bridge_switch_off_pressed(i32) {
  sys_call(KSYS_BRIDGE, BRIDGE_OP_OFF, 0, 0);
  // Indexed by the BridgeRewrite value, so the order here must follow that enum.
  static constexpr const char* STATUS[] = {"settings.status.bridge_off", "settings.status.bridge_nofile",
                                           "settings.status.bridge_toolong", "settings.status.bridge_failed"};
  status_set(STATUS[bridge_switch_off()]);
  // Composed only after both changes, so the lines show the state they left behind.
  bridge_texts();
  trace_state();
}

void bridge_page_build(i64 left, i64) {
  label_wrapped_create(left, bridge.title);
  label_wrapped_create(left, bridge.list);
  label_wrapped_create(left, bridge.rights);
  spacer_create(left, 0, GROUP_SPACE);
  label_wrapped_create(left, bridge.typing);
  label_wrapped_create(left, bridge.counts);
  spacer_create(left, 0, GROUP_SPACE);
  i64 off = button_create(left, bridge.off, ID_BRIDGE_OFF);
  element_set_size(off, 0, BUTTON_HEIGHT);
  label_wrapped_create(left, bridge.hint1);
  label_wrapped_create(left, bridge.hint2);
}
