/*
 * Holds the accounts page's text field buffers and its two trace lines as globals that start
 * zeroed, puts the provider choice on its first entry at load, and prints both lines as brackets
 * of the state trace.
 */
#include "kernel/user/settings/pages/accounts_page.h"

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/shell_traces.h"

AccountsLines accounts_lines;
char account_target[ACCOUNT_TARGET_CAP];
char account_certname[ACCOUNT_FIELD_CAP];
char account_login[ACCOUNT_FIELD_CAP];
char account_mfa[ACCOUNT_MFA_CAP];
char account_password[ACCOUNT_FIELD_CAP];
char account_tenant[ACCOUNT_FIELD_CAP];

void accounts_load() { dropdowns.selected[ID_ACCOUNT_PROVIDER] = 0; }

void accounts_trace_state() {
  trace_bracket(" konto=[", accounts_lines.status_line);
  trace_bracket(" book=[", accounts_lines.booking_line);
}

// The account actions and the page's elements come with its content.
void accounts_add(i32) {}
void accounts_device_login(i32) {}
void accounts_sign_out(i32) {}
void acct_bind(i64, i64) {}
