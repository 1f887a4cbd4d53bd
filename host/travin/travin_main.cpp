// The settings service's start and its requests. Every request is logged
// with its sender; the program the kernel names as the sender is the client
// that rights, counters and the audit log know.
//
//   IVRA_ROOT=<root> travin [--name NAME]
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/bus_serve.h"
#include "host/host.h"
#include "host/root_files.h"
#include "host/travin/travin.h"

namespace {

BusServeAnswer serve(void*, const BusServeRequest& in) {
  bus_serve_log(TRAVIN_LOG, in, travin_secret_keys(in.text, in.pass));
  BusServeAnswer a;
  std::string client;
  if (in.peer != HOST_PEER_PROGRAM || !travin_client_of(in.program, &client))
    a.text = travin_refuse_sender(in.text, host_peer_word(in.peer == HOST_PEER_PROGRAM ? HOST_PEER_OUTSIDE : in.peer));
  else
    a.text = travin_request(client, in.text, in.pass);
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  const char* name = "travin.bus";
  for (int i = 1; i + 1 < argc; i += 2)
    if (!strcmp(argv[i], "--name")) name = argv[i + 1];
  if (!host_init_from_env()) {
    fprintf(stderr, "travin: IVRA_ROOT must name the root folder\n");
    return 2;
  }
  host_process_register(getpid(), "travin");
  host_clock_use_real();  // a service waits in real time
  signal(SIGCHLD, SIG_IGN);              // programs it starts are not waited for
  travin_narrow_modes();
  // A state file it cannot hold whole is never cut and written back.
  if (!travin_state_files_fit()) return 1;
  int64_t r = bus_serve_bind(name);
  if (r < 0) {
    fprintf(stderr, "travin: cannot bind %s (%lld)\n", name, (long long)r);
    return 1;
  }
  bus_serve_run(serve, nullptr, TRAVIN_LOG, true, [](void*) { travin_flush(); });
}
