// The runtime the start code sets up before the program's main function.
#pragma once
#include "lib/base/types.h"

constexpr u64 RUNTIME_FIRST_REGION = 1 << 20;

// Records the stack bounds and takes the first memory region.
void runtime_init(void* stack_top, u64 stack_size);
void* runtime_first_region();
bool runtime_on_stack(const void* p);

// The program's entry, called once the runtime is set up; the start code
// exits the process with its result.
i64 program_main();
