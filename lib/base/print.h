// Diagnostics to standard output, written at once (no buffering).
#pragma once
#include "lib/base/types.h"

void print_str(const char* text);
void print_int(i64 n);
void print_newline();
void print_bytes(const void* buf, u64 len);
