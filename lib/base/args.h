// The argument block the kernel places at a fixed address before the
// program's main function runs: a count word, then that many pointers to
// NUL-terminated strings; argument 0 is the program itself.
#pragma once
#include "lib/base/types.h"

constexpr u64 ARG_BLOCK_ADDRESS = 0x535ff000;

struct ArgVector {
  u64 count;
  const char* args[1];  // `count` entries
};
