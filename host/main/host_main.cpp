// The process start on a development machine, standing in for the ivra
// kernel's: the argument block at its fixed address, the runtime, then the
// program's entry.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "host/display/display.h"
#include "host/host.h"
#include "lib/base/args.h"
#include "lib/base/runtime.h"

namespace {

// Lays out count, pointers and strings in one mapping at the fixed address.
bool build_arg_block(int argc, char** argv) {
  size_t bytes = 8 + 8 * (size_t)argc;
  for (int i = 0; i < argc; i++) bytes += strlen(argv[i]) + 1;
  size_t size = (bytes + 4095) & ~(size_t)4095;
  void* at = mmap((void*)ARG_BLOCK_ADDRESS, size, PROT_READ | PROT_WRITE,
                  MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  if (at != (void*)ARG_BLOCK_ADDRESS) return false;
  uint64_t* words = (uint64_t*)at;
  words[0] = (uint64_t)argc;
  char* strings = (char*)at + 8 + 8 * (size_t)argc;
  for (int i = 0; i < argc; i++) {
    size_t n = strlen(argv[i]) + 1;
    memcpy(strings, argv[i], n);
    words[1 + i] = (uint64_t)strings;
    strings += n;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  host_display_attach();
  if (!host_init_from_env()) {
    fprintf(stderr,
            "settings: IVRA_ROOT must name the root folder to run in (it never runs on the host's own files)\n");
    return 2;
  }
  host_process_register(getpid(), "settings");
  host_display_prepare();
  if (!build_arg_block(argc, argv)) {
    fprintf(stderr, "settings: cannot place the argument block\n");
    return 2;
  }
  int stack_marker = 0;
  runtime_init(&stack_marker, 8u << 20);
  return (int)program_main();
}
