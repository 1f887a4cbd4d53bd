// Composing a line of text in a fixed buffer: every append writes from a
// position and returns the new one, so calls chain, and stops silently where
// its composer says. One record states a composer's buffer, its size and its
// stop positions; the trace lines of the window library, the element layer
// and the shell, and base's bounded text appends, are all composed here.
//
// Effective stops are never past size - 1, so the newline that ends a line
// (or the NUL that follows an append) always fits; a buffer of size 0 takes
// nothing. A position past a stop appends nothing and writes no NUL.
#pragma once
#include "lib/base/types.h"

enum LineFlag : u32 {
  LINE_WHOLE_CHARS = 1,  // a text cut at its stop ends on a UTF-8 character boundary
  LINE_NUL = 2,          // a NUL follows the bytes of every append
};

struct LineBuf {
  char* bytes;
  u64 size;         // bytes of the buffer
  u64 text_stop;    // texts and byte runs are written below this position
  u64 number_stop;  // digits are written below this position
  u32 flags;        // LineFlag bits
};

// A text buffer of size bytes, size above 0: texts and digits up to its last
// byte, a text cut on a character boundary, a NUL after every append.
inline LineBuf line_text_buf(char* bytes, u64 size) {
  return LineBuf{bytes, size, size - 1, size - 1, LINE_WHOLE_CHARS | LINE_NUL};
}

// A NUL-terminated text; it is read no further than the stop needs.
u64 line_append(const LineBuf& l, u64 pos, const char* text);
u64 line_append_bytes(const LineBuf& l, u64 pos, const void* bytes, u64 count);
// The bytes with every byte below 0x20, 0x7F and above, and the backslash
// written as \xHH (lower-case hex), as the settings service escapes a
// client's bytes: text from outside the program (a sibling's answer) can put
// neither a terminal's control sequence nor a line of its own into a trace
// line. Stops before the first byte whose form does not fit: an escape is
// never cut.
u64 line_append_escaped(const LineBuf& l, u64 pos, const char* bytes, u64 count);
// Decimal digits ("0" for 0), most significant first; a cut keeps the leading ones.
u64 line_append_decimal(const LineBuf& l, u64 pos, u64 value);
// The same with a leading '-' for a negative value.
u64 line_append_int(const LineBuf& l, u64 pos, i64 value);
// Ends the line at pos (at most size - 1) with a newline and writes its bytes
// to standard output in one write.
void line_write(const LineBuf& l, u64 pos);

// The decimal digits of a value into out, most significant first; the count.
u64 line_digits(char out[20], u64 value);
