// The Settings application: start-up and main loop.
#pragma once
#include "lib/base/types.h"

// Runs the application with the argument block at the given address; the
// exit code.
i64 settings_main(u64 arg_block_address);
