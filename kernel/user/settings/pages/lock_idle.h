// The screen lock's idle time on the password page: held by the settings
// service under "lock.idle", kept in /etc/sperre.conf when the service
// cannot be reached. The dropdown (77) shows it as a choice: 0 never, 1..6
// for 60, 120, 300, 600, 900 and 1800 seconds.
#pragma once
#include "lib/base/types.h"

constexpr u64 LOCK_CONF_READ = 120;
constexpr u64 LOCK_BUFFER = 128;
constexpr u64 LOCK_VALUE_CAP = 24;  // 23 bytes of the service's value
constexpr const char* LOCK_CONF = "/etc/sperre.conf";
constexpr const char* LOCK_KEY = "lock.idle";      // the service's key
constexpr const char* LOCK_CONF_KEY = "leerlauf=";  // the file's

u64 lock_choice_seconds(u64 choice);
u64 lock_seconds_choice(u64 seconds);
// The stored idle time as a choice: the service first, then the file. The
// program's first request to the service, at start-up.
u64 lock_idle_load();
// The idle time of /etc/sperre.conf as a choice; 0 without file or key.
u64 lock_conf_read();
// Stores an idle time: through the service, or in the file when the service
// cannot be reached. False when the service refused it or asked for a
// confirmation, and when the file could not be written.
bool lock_idle_store(u64 seconds);
// Writes /etc/sperre.conf whole.
bool lock_conf_write(u64 seconds);
