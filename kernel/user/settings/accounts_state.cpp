/*
 * Holds the one instance; static storage leaves both lines empty at start.
 */
#include "kernel/user/settings/accounts_state.h"

AccountsLines accounts_lines;
