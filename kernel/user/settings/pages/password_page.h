// The password, PIN and screen-lock page: the buffers of its four secret
// fields and the screen-lock idle time, held by the settings service under
// "lock.idle" and kept in /etc/sperre.conf when the service cannot be reached.
#pragma once
#include "lib/base/types.h"

constexpr u64 LOCK_CONF_READ = 120;
constexpr u64 LOCK_BUFFER = 128;
constexpr u64 LOCK_VALUE_CAP = 24;  // 23 bytes of the service's value
constexpr const char* LOCK_CONF = "/etc/sperre.conf";
constexpr u64 PASSWORD_FIELD_CAP = 60;  // text fields 74 and 75
constexpr u64 PIN_FIELD_CAP = 14;       // text fields 110 and 113

extern char password_new[PASSWORD_FIELD_CAP];
extern char password_again[PASSWORD_FIELD_CAP];
extern char pin_new[PIN_FIELD_CAP];
extern char pin_old[PIN_FIELD_CAP];

// The stored idle time as a choice: the service first, then the file.
u64 lock_idle_load();
// The idle time of /etc/sperre.conf as a choice; 0 without file or key.
u64 lock_conf_read();

// Rows of the page table: the start selection of the idle time, the layout.
void password_load();
void password_page_build(i64 left, i64 right);
// Routes of the dispatch: set the password, set or remove the PIN, store the
// idle time.
void password_set(i32 id);
void pin_action(i32 id);
void lock_apply(i32 id);
