// The network page's view and actions: the traffic sample once a second and
// the gateway ping every five while the page is shown, the address buttons
// and the page's layout.
#pragma once
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/page_rows.h"
#include "kernel/user/settings/pages/network/net_data.h"
#include "lib/base/types.h"

constexpr u64 NET_SAMPLE_TICKS = 100;  // 1 s of 10 ms ticks
constexpr u64 NET_PING_TICKS = 500;    // 5 s

// Rows of the page table.
void network_load();
void network_page_build(i64 left, i64 right);
// After the first frame: the page's texts, and a rebuild to show them.
void network_first_frame();
inline constexpr TraceName NETWORK_TRACE_NAMES[] = {
    {"nmode", ID_ADDRESS_MODE}, {"napply", ID_ADDRESS_APPLY}, {"nconf", ID_ADDRESS_CONFIRM}};

// Every pass on every page: a /bin/dhcp that was started without waiting is
// collected once it has ended.
void network_watch();

// One look at the timers (the page's tick): a sample when one is due and,
// with it, a ping when that is due; a redraw only when the texts changed. An
// idle loop sleeps until the next sample is due.
void network_timers();

// Routes of the dispatch: apply the address (DHCP or a fixed one) through the
// settings service, or, when it cannot be reached, in the kernel and
// /etc/network.conf; confirm what the service asked.
void address_apply(i32 id);
void address_confirm(i32 id);
