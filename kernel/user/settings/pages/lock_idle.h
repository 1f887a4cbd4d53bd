// The screen lock's idle time on the password page: held by the settings
// service under "lock.idle", kept in /etc/sperre.conf when the service is
// absent. The dropdown (77) shows it as a choice: 0 never, 1..6
// for 60, 120, 300, 600, 900 and 1800 seconds.
#pragma once
#include "kernel/user/settings/pages/settings_store.h"
#include "lib/base/bus_client.h"
#include "lib/base/conf_rewrite.h"
#include "lib/base/types.h"

constexpr u64 LOCK_VALUE_CAP = 24;  // 23 bytes of the service's value
constexpr const char* LOCK_CONF = "/etc/sperre.conf";
constexpr const char* LOCK_KEY = "lock.idle";      // the service's key
constexpr const char* LOCK_CONF_KEY = "leerlauf=";  // the file's, as the reader looks for it
constexpr const char* LOCK_CONF_FILE_KEY = "leerlauf";

u64 lock_choice_seconds(u64 choice);
u64 lock_seconds_choice(u64 seconds);
// The stored idle time as a choice: the service first, the file when the
// service does not give it. The program's first request to the service, at
// start-up; the service's answer into *result when it is not null
// (BUS_TIMEOUT: the choice may not be the one in force).
u64 lock_idle_load(BusResult* result = nullptr);
// The idle time of /etc/sperre.conf as a choice; 0 without file or key.
u64 lock_conf_read();
// Stores an idle time: through the service, or in the file when the service
// is absent. Stored only when the service answered "ok" or the file was
// written.
StoreOutcome lock_idle_store(u64 seconds);
// Rewrites the idle time's line of /etc/sperre.conf, keeping every other line.
ConfRewrite lock_conf_write(u64 seconds);
