// A switch to the system page against the host's own settings service
// (/bin/travin of a default root, in its own process), in one process with
// the program: the page's requests for the keys of its eight areas, the
// service's answers over the host's message ports, the page's parsing,
// build and repaint. The service knows a client by its program file, so the
// benchmark first copies itself to the root's /bin/settings and runs from
// there; the program then counts as the settings program, as it does when
// scripts/run.sh starts it.
//
// Time against CPU tells how long the page waits for the service: the
// switch from the power page to the system page, and the switch between two
// plain pages (mouse and power) beside it, and the switch to the notes
// app's package page, whose three fields are read through the app's getter
// (three requests in one round), and the switch to the audit log page, whose
// one answer (40 entries of a 10,000-entry log) takes many frames. The
// system calls of a switch:
// strace -c -f the run with --benchmark_filter=SwitchToSystem at two run
// times (--benchmark_min_time=0.2 and 1.0); the difference of the calls over
// the difference of the iterations (the program and the service together).
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/window_server.h"
#include "kernel/user/settings/main_loop.h"
#include "kernel/user/settings/page_entry.h"
#include "kernel/user/settings/pages.h"
#include "kernel/user/settings/pages/audit_log.h"
#include "kernel/user/settings/pages/bus_requests.h"
#include "kernel/user/settings/pages/package/package_data.h"
#include "kernel/user/settings/settings.h"
#include "lib/base/sys_abi.h"
#include "lib/base/text.h"
#include "lib/qexapp/ui_step.h"
#include "lib/settingsman/manifest.h"
#include "lib/wlib/event_loop.h"
#include "tests/support/bus_service.h"
#include "tests/support/settings_in_process.h"
#include "tests/support/temp_root.h"

namespace {

constexpr const char* ROOT_VARIABLE = "IVRA_SWITCH_BENCH_ROOT";

// Runs this benchmark again as /bin/settings of a fresh default root, with
// the same arguments; returns only when that could not be done.
void run_from_root() {
  TempRoot* root = new TempRoot();  // kept: the run from the root adopts it
  root->populate_default();
  // An audit log of 10,000 entries, as the service writes them.
  std::string audit;
  for (int i = 0; i < 10000; i++) {
    std::string line = "t=" + std::to_string(1000 + i) + " client=settings verb=set action=display.brightness";
    line += " decision=allow result=ok";
    line.resize(83, ' ');
    audit += line + "\n";
  }
  root->write("/var/travin/audit", audit);
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return;
  self[n] = 0;
  install_program(*root, "/bin/settings", self);
  std::ifstream f("/proc/self/cmdline", std::ios::binary);
  std::string line((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<std::string> words;
  for (size_t pos = 0; pos < line.size();) {
    size_t end = line.find('\0', pos);
    if (end == std::string::npos) end = line.size();
    words.push_back(line.substr(pos, end - pos));
    pos = end + 1;
  }
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  setenv(ROOT_VARIABLE, root->path.c_str(), 1);
  std::string program = root->host_path("/bin/settings");
  execv(program.c_str(), argv.data());
}

// The program on the root it runs from, with the root's settings service.
struct Switch {
  TempRoot* root = nullptr;
  BusService* service = nullptr;
  bool ok = false;

  Switch() {
    const char* made = getenv(ROOT_VARIABLE);
    if (!made) {
      run_from_root();
      return;
    }
    root = new TempRoot(made);
    service = new BusService(*root);
    if (!service->start_service()) return;
    ok = settings_start_headless();
  }
};

Switch& app() {
  static Switch* s = new Switch();
  return *s;
}

// The processor time the service has had so far, in nanoseconds (the first
// field of its schedstat); 0 when it cannot be read.
double service_cpu_ns() {
  if (!app().service) return 0;
  std::ifstream f("/proc/" + std::to_string(app().service->pid) + "/schedstat");
  double ns = 0;
  f >> ns;
  return ns;
}

void move_pointer() { host_wm_inject_pointer(0, WIN_EV_MOVE, 990, 690, 0); }

void enter(SettingsPage page) {
  page_choose(page);
  move_pointer();
  ui_step();
}

// The loop's passes after a switch: a page that showed the values it read
// last asks for the values in force now.
void settle() {
  for (int i = 0; i < 3; i++) {
    wlib_wake_within(0);
    main_loop_pass();
  }
}

// Times the switch from the power page to `page` up to its frame, or, when
// `settled`, up to the end of what the loop does after it; the way back is
// not timed.
// The service's processor time per switch is counted too (service_us): the
// timed part's requests and the untimed way back's alike.
void switch_from_power(benchmark::State& state, SettingsPage page, bool settled = false) {
  double before = service_cpu_ns();
  for (auto _ : state) {
    state.PauseTiming();
    enter(PAGE_POWER);
    settle();
    state.ResumeTiming();
    enter(page);
    if (settled) settle();
  }
  if (state.iterations() > 0) state.counters["service_us"] = (service_cpu_ns() - before) / 1e3 / (double)state.iterations();
}

// From the power page to the system page.
void BM_SwitchToSystem(benchmark::State& state) {
  Switch& s = app();
  if (!s.ok) return state.SkipWithError("the program or the service did not start");
  switch_from_power(state, PAGE_SYSTEM);
  state.counters["rows"] = (double)system_bus.key_count;  // the keys the service listed
}
BENCHMARK(BM_SwitchToSystem)->Unit(benchmark::kMicrosecond);

// The same up to the end of the passes after it, where the system page asks
// the service for its keys once its frame is out.
void BM_SwitchToSystemSettled(benchmark::State& state) {
  Switch& s = app();
  if (!s.ok) return state.SkipWithError("the program or the service did not start");
  switch_from_power(state, PAGE_SYSTEM, true);
  state.counters["rows"] = (double)system_bus.key_count;
}
BENCHMARK(BM_SwitchToSystemSettled)->Unit(benchmark::kMicrosecond);

// From the power page to the mouse page: a plain page beside it.
void BM_SwitchToMouse(benchmark::State& state) {
  Switch& s = app();
  if (!s.ok) return state.SkipWithError("the program or the service did not start");
  switch_from_power(state, PAGE_MOUSE);
}
BENCHMARK(BM_SwitchToMouse)->Unit(benchmark::kMicrosecond);

// The same up to the end of the passes after it, where the mouse page asks
// the service for the values in force once its frame is out.
void BM_SwitchToMouseSettled(benchmark::State& state) {
  Switch& s = app();
  if (!s.ok) return state.SkipWithError("the program or the service did not start");
  switch_from_power(state, PAGE_MOUSE, true);
}
BENCHMARK(BM_SwitchToMouseSettled)->Unit(benchmark::kMicrosecond);

// From the power page to the notes app's package page.
void BM_SwitchToNotes(benchmark::State& state) {
  Switch& s = app();
  if (!s.ok) return state.SkipWithError("the program or the service did not start");
  SettingsPage notes = PAGE_NONE;
  for (u64 j = 0; j < package_page_count; j++)
    if (str_equal(manifest_app_name(manifest_page_app(package_pages.page_of[j])), "notiz"))
      notes = (SettingsPage)(PAGE_PACKAGE_FIRST + j);
  if (notes == PAGE_NONE) return state.SkipWithError("the notes app has no page");
  switch_from_power(state, notes);
}
BENCHMARK(BM_SwitchToNotes)->Unit(benchmark::kMicrosecond);

// From the power page to the audit log page: its last 40 entries of a log of
// 10,000, in one answer of about 60 frames.
void BM_SwitchToAuditLog(benchmark::State& state) {
  Switch& s = app();
  if (!s.ok) return state.SkipWithError("the program or the service did not start");
  switch_from_power(state, PAGE_PROTOCOL);
  state.counters["rows"] = (double)protocol.rows;
}
BENCHMARK(BM_SwitchToAuditLog)->Unit(benchmark::kMicrosecond);

}  // namespace
