// The system pages' figures in one process: entering each page with its
// loaders (the settings service's requests included) and its rebuild and
// repaint, and one action of each with its rebuild and repaint. The service
// is the page rig's in-process stand-in with answers of the host service's
// size (three keys an area, the default rules, forty audit entries), so the
// figures are the program's own: composing, sending and reading the frames,
// parsing, building and painting. The info page's export starts the real
// /bin/sysinfo of the root and waits for it.
#include <benchmark/benchmark.h>

#include <string>

#include "host/host.h"
#include "host/window_server.h"
#include "lib/base/sys_abi.h"
#include "kernel/user/settings/dispatch.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/page_entry.h"
#include "kernel/user/settings/pages.h"
#include "lib/qexapp/table.h"
#include "lib/qexapp/ui_step.h"
#include "tests/support/page_rig.h"
#include "tests/support/settings_in_process.h"

namespace {

std::string list_answer() {
  std::string a = "ok\narea=x keys=3\n";
  for (const char* k : {"display.brightness=50", "sound.volume=60", "lock.idle=300"}) {
    std::string key = std::string(k).substr(0, std::string(k).find('='));
    a += std::string(k) + "\nclass harmless\n" + key + ".name=Label\n";
  }
  return a;
}

std::string audit_answer() {
  std::string a = "ok\n";
  for (int i = 0; i < 40; i++)
    a += "t=" + std::to_string(i * 150) + " client=settings verb=set action=mouse.speed decision=allow result=ok\n";
  return a + "rotations=2\n";
}

// The program with the stand-in answering "travin.bus".
struct Bench {
  SettingsInProcess& app = settings_in_process();
  RigService service{app.root};
  Bench() {
    host_port_hook_set(&RigService::port_call, &service);
    service.answer("call settings.list", list_answer());
    service.answer("rights",
                   "ok\nrule 1 allow settings settings.* write permanent\n"
                   "rule 2 allow taskbar settings.display.* read permanent\n"
                   "rule 3 deny quillo settings.security.* permanent\n"
                   "rule 4 dialog * settings.security.remote permanent\n"
                   "client settings reads=10 writes=3 denied=0 asks=1 confirms=1\ndryfirst quillo\n");
    service.answer("revoke 2", "ok\nrevoked rule 2\n");
    service.answer("audit 40", audit_answer());
    service.answer("call settings.update.status",
                   "ok\nhere=1.4.2\nthere=1.5.0\ntime=day 3 10:00\nphase=found\nchannel=stable\nauto=true\nbusy=0\n");
    service.answer("call settings.update.sysstatus",
                   "ok\nver=ivra 0.9 build 412\nhere=412\nthere=413\ncommit=9f3c2ab\nphase=available\n"
                   "channel=stable\nnote=Faster start-up\nnote=New network page\n");
    service.answer("call settings.update.check", "ok checked there=1.5.0\n");
    app.root.mkdir("/users");
  }
};

Bench& bench() {
  static Bench* b = new Bench();
  return *b;
}

void move_pointer() { host_wm_inject_pointer(0, WIN_EV_MOVE, 990, 690, 0); }

void BM_PageEnter(benchmark::State& state) {
  Bench& b = bench();
  if (!b.app.ok) return state.SkipWithError("no window");
  SettingsPage page = (SettingsPage)state.range(0);
  for (auto _ : state) {
    page_choose(page);
    move_pointer();
    ui_step();
  }
}
BENCHMARK(BM_PageEnter)
    ->Arg(PAGE_SYSTEM)
    ->Arg(PAGE_RIGHTS)
    ->Arg(PAGE_PROTOCOL)
    ->Arg(PAGE_UPDATE)
    ->Arg(PAGE_INFO)
    ->Arg(PAGE_LANGUAGE)
    ->Arg(PAGE_NETVIEW)
    ->Arg(PAGE_PASSWORD)
    ->Unit(benchmark::kMicrosecond);

// One action, by its page and element id, with its rebuild and repaint.
void BM_PageAction(benchmark::State& state) {
  Bench& b = bench();
  if (!b.app.ok) return state.SkipWithError("no window");
  SettingsPage page = (SettingsPage)state.range(0);
  i64 id = state.range(1);
  page_choose(page);
  ui_step();
  if (id == ID_SYSTEM_SET) table_select_row(ID_SYSTEM_LIST, 0);
  if (id == ID_RIGHTS_REVOKE) table_select_row(ID_RIGHTS_RULES, 1);
  if (id == ID_NETVIEW_APPLY) table_select_row(ID_NETVIEW_LIST, 1);
  for (auto _ : state) {
    dispatch(id);
    move_pointer();
    ui_step();
  }
}
BENCHMARK(BM_PageAction)
    ->Args({PAGE_SYSTEM, ID_SYSTEM_SET})
    ->Args({PAGE_RIGHTS, ID_RIGHTS_REVOKE})
    ->Args({PAGE_PROTOCOL, ID_PROTOCOL_REFRESH})
    ->Args({PAGE_UPDATE, ID_UPDATE_CHECK})
    ->Args({PAGE_INFO, ID_INFO_EXPORT})
    ->Args({PAGE_LANGUAGE, ID_LANGUAGE_APPLY})
    ->Args({PAGE_NETVIEW, ID_NETVIEW_APPLY})
    ->Args({PAGE_PASSWORD, ID_LOCK_APPLY})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
