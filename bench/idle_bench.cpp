// What the settings program costs while nobody touches it: ten seconds of
// the host's virtual clock with the program in its main loop, counted as
// wake-ups (waits that ended), passes of the loop, system calls and the
// thread's processor time. Three states: the start page with nothing
// due, the network page (a traffic sample once a second), and the search
// field focused (its caret blinks twice a second).
#include <benchmark/benchmark.h>
#include <time.h>

#include "host/host.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/main_loop.h"
#include "kernel/user/settings/page_entry.h"
#include "kernel/user/settings/pages.h"
#include "kernel/user/settings/settings.h"
#include "lib/base/args.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/ui_state.h"
#include "lib/qexapp/ui_step.h"
#include "lib/qexapp/ui_tree.h"
#include "tests/support/temp_root.h"

namespace {

constexpr u64 SPAN_MS = 10000;

// One program serves all three, in this order: the focus, once given, stays.
enum IdleState { START_PAGE = 0, NETWORK_PAGE = 1, SEARCH_FOCUSED = 2 };

// The program on a default root, headless, on the virtual clock, which moves
// only while the program waits.
struct IdleProgram {
  TempRoot root;
  bool ok = false;
  IdleProgram() {
    root.populate_default();
    root.host_conf("wm=headless\ndisplay_width=1920\ndisplay_height=1080\ndisplay_scale=1\nclock=virtual\n");
    static const char* program = "settings";
    static ArgVector args = {1, {program}};
    i64 code = 0;
    ok = settings_start((u64)&args, &code);
  }
};

IdleProgram& program() {
  static IdleProgram* p = new IdleProgram();
  return *p;
}

u64 thread_cpu_ns() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return (u64)t.tv_sec * 1000000000ull + (u64)t.tv_nsec;
}

// Passes until the frames owed are painted and the loop waits.
void settle() {
  for (int i = 0; i < 50; i++) {
    u64 before = host_clock_ms();
    main_loop_pass();
    if (host_clock_ms() != before) return;
  }
}

void BM_IdleTenSeconds(benchmark::State& state) {
  IdleProgram& p = program();
  if (!p.ok) return state.SkipWithError("the program did not start");
  switch (state.range(0)) {
    case SEARCH_FOCUSED:
      page_choose(PAGE_APPEARANCE);
      element_focus(ID_SEARCH);
      break;
    case NETWORK_PAGE: page_choose(PAGE_NETWORK); break;
    default: page_choose(PAGE_APPEARANCE); break;
  }
  ui_request_rebuild();
  settle();
  u64 passes = 0, wakes = 0, calls = 0, cpu = 0, spent = 0;
  for (auto _ : state) {
    u64 start = host_clock_ms(), traps = host_trap_count(), t0 = thread_cpu_ns();
    while (host_clock_ms() - start < SPAN_MS) {
      u64 before = host_clock_ms();
      main_loop_pass();
      ++passes;
      if (host_clock_ms() != before) ++wakes;  // the pass waited, and something ended the wait
    }
    cpu += thread_cpu_ns() - t0;
    calls += host_trap_count() - traps;
    spent += host_clock_ms() - start;
  }
  // Per ten seconds of the clock (a wait may run past the span).
  double per = (double)SPAN_MS / (double)spent;
  state.counters["wakeups_per_10s"] = benchmark::Counter((double)wakes * per);
  state.counters["passes_per_10s"] = benchmark::Counter((double)passes * per);
  state.counters["syscalls_per_10s"] = benchmark::Counter((double)calls * per);
  state.counters["cpu_us_per_10s"] = benchmark::Counter((double)cpu / 1000.0 * per);
}

}  // namespace

BENCHMARK(BM_IdleTenSeconds)->Arg(START_PAGE)->Arg(NETWORK_PAGE)->Arg(SEARCH_FOCUSED)->ArgName("state")
    ->Unit(benchmark::kMillisecond);
