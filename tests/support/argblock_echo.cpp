// A program that prints its argument block, one argument a line, to show that
// the start code hands it over as the command line gave it.
#include "lib/base/args.h"
#include "lib/base/print.h"
#include "lib/base/runtime.h"

i64 program_main() {
  const ArgVector* args = (const ArgVector*)ARG_BLOCK_ADDRESS;
  print_str("count=");
  print_int((i64)args->count);
  print_newline();
  for (u64 i = 0; i < args->count; i++) {
    print_str("[");
    print_str(args->args[i]);
    print_str("]");
    print_newline();
  }
  return 3;
}
