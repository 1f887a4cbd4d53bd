// A page text composed from catalogue texts, plain texts and decimals, each
// cut at the buffer's end at a character boundary: the one way the pages'
// status and fact lines are written.
#pragma once
#include "lib/base/msg.h"
#include "lib/base/text.h"
#include "lib/base/types.h"

struct TextLine {
  char* buf;
  u64 cap;
  u64 pos;

  TextLine& text(const char* t) {
    pos = text_append_fit(buf, pos, cap, t);
    return *this;
  }
  TextLine& key(const char* k) { return text(msg_text(k)); }
  TextLine& number(u64 v) {
    char digits[24];
    text_append_decimal(digits, 0, v);
    return text(digits);
  }
};

// An emptied buffer to compose into.
inline TextLine text_line(char* buf, u64 cap) {
  buf[0] = 0;
  return TextLine{buf, cap, 0};
}
