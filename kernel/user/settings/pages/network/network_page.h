// The network page's view and actions: the traffic sample once a second and
// the gateway ping every five while the page is shown.
#pragma once
#include "kernel/user/settings/pages/network/net_data.h"
#include "lib/base/types.h"

constexpr u64 NET_SAMPLE_TICKS = 100;  // 1 s of 10 ms ticks
constexpr u64 NET_PING_TICKS = 500;    // 5 s

// One look at the timers: a sample when one is due and, with it, a ping when
// that is due; a redraw only when the texts changed. An idle loop sleeps
// until the next sample is due.
void network_timers();
