// Key names to the bytes a terminal-like window server sends: UTF-8 text,
// control bytes, and VT escape sequences with xterm's ";m" modifiers.
#include <cstdio>
#include <cstring>

#include "host/window_server.h"

namespace {

// Turns a key name with modifier prefixes into input bytes. The prefixes are stripped into flags,
// then the rest is matched against the escape-sequence table, next the one-byte table, and last
// taken as a literal character. Both functions return the byte count, 0 on failure.
struct NamedKey {
  const char* name;
  unsigned number;  // of "ESC [ n ~", 0 for a letter sequence
  char final;       // letter of "ESC [ X", or '~'
};

constexpr NamedKey SEQUENCES[] = {
    {"Up", 0, 'A'},      {"Down", 0, 'B'},      {"Right", 0, 'C'},      {"Left", 0, 'D'},
    {"Home", 0, 'H'},    {"End", 0, 'F'},       {"Delete", 3, '~'},     {"PageUp", 5, '~'},
    {"PageDown", 6, '~'}, {"F1", 11, '~'},      {"F2", 12, '~'},        {"F3", 13, '~'},
    {"F4", 14, '~'},     {"F5", 15, '~'},       {"F6", 17, '~'},        {"F7", 18, '~'},
    {"F8", 19, '~'},     {"F9", 20, '~'},       {"F10", 21, '~'},       {"F11", 23, '~'},
    {"F12", 24, '~'},
};

struct NamedByte {
  const char* name;
  char byte;
};
constexpr NamedByte BYTES[] = {{"Enter", '\r'}, {"Esc", 27},   {"Tab", '\t'},
                               {"Backspace", 127}, {"Space", ' '}};

}  // namespace

size_t host_wm_key_sequence(unsigned n, char final, unsigned m, char* out, size_t cap) {
  int len;
  if (final == '~') {
    // Modifier 1 means none and is left out; a letter sequence needs a leading 1 to hold the
    // modifier's place, so Ctrl+Up gives ESC [1;5A.
    len = m > 1 ? snprintf(out, cap, "\x1b[%u;%u~", n, m) : snprintf(out, cap, "\x1b[%u~", n);
  } else {
    len = m > 1 ? snprintf(out, cap, "\x1b[1;%u%c", m, final) : snprintf(out, cap, "\x1b[%c", final);
  }
  // snprintf returns the untruncated length, so a sequence without room for its NUL counts as
  // failed.
  return len < 0 || (size_t)len >= cap ? 0 : (size_t)len;
}

size_t host_wm_key_bytes(const char* name, char* out, size_t cap) {
  bool ctrl = false, shift = false, alt = false;
  for (;;) {
    if (!strncmp(name, "Ctrl+", 5)) ctrl = true, name += 5;
    else if (!strncmp(name, "Shift+", 6)) shift = true, name += 6;
    else if (!strncmp(name, "Alt+", 4)) alt = true, name += 4;
    else break;
  }
  // Two bytes cover the longest result below, ESC plus one byte, which gets no NUL.
  if (cap < 2 || !*name) return 0;
  unsigned m = 1 + (shift ? 1 : 0) + (alt ? 2 : 0) + (ctrl ? 4 : 0);
  for (const NamedKey& k : SEQUENCES)
    if (!strcmp(name, k.name)) return host_wm_key_sequence(k.number, k.final, m, out, cap);
  // Must precede the byte lookup, which would drop Shift and send a plain tab.
  if (!strcmp(name, "Tab") && shift && !ctrl && !alt) return host_wm_key_sequence(0, 'Z', 1, out, cap);
  size_t n = 0;
  if (alt) out[n++] = 27;
  char byte = 0;
  for (const NamedByte& b : BYTES)
    if (!strcmp(name, b.name)) byte = b.byte;
  // A multi-byte UTF-8 character is longer than 1 and yields 0.
  if (!byte && strlen(name) == 1) byte = name[0];
  if (!byte) return 0;
  // Ctrl+F and Ctrl+f both give 6.
  if (ctrl && ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'))) byte = (char)(byte & 0x1F);
  else if (shift && byte >= 'a' && byte <= 'z') byte = (char)(byte - 32);
  out[n++] = byte;
  return n;
}
