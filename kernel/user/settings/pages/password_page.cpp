/*
 * Holds the four secret fields' buffers, which start out empty, and selects the idle-time
 * dropdown's entry from what lock_idle_load returns.
 */
#include "kernel/user/settings/pages/password_page.h"

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/pages/lock_idle.h"
#include "kernel/user/settings/pages/lock_page.h"

char password_new[PASSWORD_FIELD_CAP];
char password_again[PASSWORD_FIELD_CAP];
char pin_new[PIN_FIELD_CAP];
char pin_old[PIN_FIELD_CAP];

void password_load() { dropdowns.selected[ID_LOCK_IDLE] = lock_idle_load(); }

