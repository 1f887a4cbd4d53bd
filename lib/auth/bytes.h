// Byte helpers for secrets: the printable form, a comparison whose time does
// not depend on where two values differ, and wiping.
#pragma once
#include "lib/base/types.h"

// Writes 2n lowercase hexadecimal digits (high half of each byte first) and a
// NUL; out holds 2n + 1 bytes.
void hex_encode(const void* bytes, u64 n, char* out);
// True when the first n bytes of a and b are equal. Every byte pair is looked
// at, so the time depends on n alone.
bool equal_const_time(const void* a, const void* b, u64 n);
// Overwrites n bytes with zeros in a way the compiler keeps.
void bytes_wipe(void* p, u64 n);
