// The per-app network view: what network each process sees (real, filtered,
// faked or none) and the system-wide fallback for processes without a view
// of their own, which is also kept in /etc/netview.conf.
#pragma once
#include "lib/base/sys_abi.h"
#include "lib/base/types.h"

constexpr u64 NETVIEW_NAME_CAP = 16;   // the longest name and its NUL fit
constexpr u64 NETVIEW_CONF_CAP = 128;
constexpr const char* NETVIEW_CONF_PATH = "/etc/netview.conf";

// `NetViewMode`.
enum NetViewMode : u64 { NETVIEW_REAL = 0, NETVIEW_FILTERED = 1, NETVIEW_FAKED = 2, NETVIEW_NONE = 3 };
// `NetViewFallback`: 1 when offline, 2 always, anything else off.
enum NetViewFallback : u64 { NETVIEW_FALLBACK_OFF = 0, NETVIEW_FALLBACK_OFFLINE = 1, NETVIEW_FALLBACK_ALWAYS = 2 };

// The process's view; 0 ("real") when the call fails.
u64 netview_query(i64 pid);
i64 netview_set(i64 pid, u64 mode);
// The fallback; 0 when the call fails.
u64 netview_fallback_query();
i64 netview_fallback_set(u64 value);
// Copies the name with its NUL into the buffer (NETVIEW_NAME_CAP bytes);
// returns its length.
u64 netview_mode_name(u64 mode, char* buf);
u64 netview_fallback_name(u64 value, char* buf);
// Writes /etc/netview.conf whole; true when every byte was written.
bool netview_conf_write(u64 fallback);
