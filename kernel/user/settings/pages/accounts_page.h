// The accounts page: the buffers of its text fields and the two lines that
// the state trace carries, the page's own status line and the booking state.
#pragma once
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/page_rows.h"
#include "lib/base/types.h"

constexpr u64 ACCOUNTS_STATUS_LINE = 160;
constexpr u64 BOOKING_LINE = 96;
constexpr u64 ACCOUNT_TARGET_CAP = 90;  // text field 88
constexpr u64 ACCOUNT_FIELD_CAP = 60;   // text fields 89, 90, 95 and 96
constexpr u64 ACCOUNT_MFA_CAP = 20;     // text field 91

struct AccountsLines {
  char status_line[ACCOUNTS_STATUS_LINE];
  char booking_line[BOOKING_LINE];
};
extern AccountsLines accounts_lines;
extern char account_target[ACCOUNT_TARGET_CAP];
extern char account_certname[ACCOUNT_FIELD_CAP];
extern char account_login[ACCOUNT_FIELD_CAP];
extern char account_mfa[ACCOUNT_MFA_CAP];
extern char account_password[ACCOUNT_FIELD_CAP];
extern char account_tenant[ACCOUNT_FIELD_CAP];

// Rows of the page table: the start selection, the layout from the built-in
// manifest, the trace names and the state line's konto and book brackets.
void accounts_load();
void acct_bind(i64 left, i64 right);
inline constexpr TraceName ACCOUNTS_TRACE_NAMES[] = {{"kdev", ID_ACCOUNT_DEVICE_LOGIN},
                                                     {"kbook", ID_ACCOUNT_BOOKING}};
void accounts_trace_state();

// Routes of the dispatch: add an account, device sign-in (and booking through
// it), sign out.
void accounts_add(i32 id);
void accounts_device_login(i32 id);
void accounts_sign_out(i32 id);
