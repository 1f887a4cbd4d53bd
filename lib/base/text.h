// Text buffers: fixed-size byte buffers composed by appends.
//
// Every append writes its bytes at the position, a NUL right after them, and
// returns the new position, so calls chain. The plain appends take no
// capacity (the caller guarantees the room); the bounded ones never let the
// text grow past capacity - 1 bytes.
#pragma once
#include "lib/base/types.h"

constexpr u64 STATUS_LINE_CAP = 200;

// Plain appends.
u64 text_append(char* buf, u64 pos, const char* text);
u64 text_append_decimal(char* buf, u64 pos, u64 value);
u64 text_append_two_digits(char* buf, u64 pos, u64 value);
u64 text_append_ipv4(char* buf, u64 pos, u32 address);
u64 text_append_decimal_comma(char* buf, u64 pos, u64 whole, u64 fraction);

// Bounded appends.
u64 text_append_bounded(char* buf, u64 pos, u64 cap, const char* text);
u64 text_append_bytes_bounded(char* buf, u64 pos, u64 cap, const void* bytes, u64 count);
u64 text_append_char_bounded(char* buf, u64 pos, u64 cap, u8 byte);
u64 text_append_int_bounded(char* buf, u64 pos, u64 cap, i64 value);
// As text_append_bounded, but a text that does not fit is cut at a character
// boundary, never inside a UTF-8 sequence.
u64 text_append_fit(char* buf, u64 pos, u64 cap, const char* text);

// Leading ASCII digits; wraps modulo 2^64; 0 without a leading digit.
u64 text_parse_decimal(const char* text);
// The same, but once the value reaches 10^18 further digits are skipped.
u64 str_to_uint(const char* text);
// The leading ASCII digits of the first n bytes, held at 2^64 - 1 instead of
// wrapping; the count of digits read goes to *digits when it is not null.
u64 text_decimal_prefix(const char* text, u64 n, u64* digits);
// The checked form: true with the number in *value (0 without a digit) when
// the leading digits of the first n bytes stand for at most 2^64 - 1; false,
// *value 0, for a larger number, which is refused rather than wrapped or
// held. The count of digits goes to *digits when it is not null.
bool text_decimal_fits(const char* text, u64 n, u64* value, u64* digits);

u8 str_byte_at(const char* text, u64 index);
u64 str_len(const char* text);
bool str_equal(const char* a, const char* b);
// Byte index of the first occurrence of the needle, or -1.
i64 str_find(const char* text, const char* needle);
// Copies at most cap - 1 bytes and a NUL; a null source gives "".
u64 str_copy_bounded(char* dst, const char* src, u64 cap);
bool str_starts_with(const char* text, const char* prefix);
// True when the n bytes are the word whole: its bytes and no more (the bytes
// may hold a NUL; the word ends at its first). A key or token of a line
// against a name.
bool text_bytes_equal(const char* bytes, u64 n, const char* word);
// Number of the first line of a "\n"-separated list (a NUL also ends a line;
// empty lines are counted) equal to the word as a whole, or 0xFFFFFFFF. An
// empty word matches nothing.
u64 text_list_index(const char* list, u64 len, const char* word);

// The status line: the catalogue text of the key, then a blank and the detail
// when one is given; at most 199 bytes. Returns the length.
u64 status_line_set(char* line, const char* key, const char* detail);
