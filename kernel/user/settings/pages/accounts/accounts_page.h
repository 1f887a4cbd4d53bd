// The accounts page: laid out from the built-in accounts manifest, with the
// actions of its four buttons (add an account, device sign-in, booking through
// the device sign-in, sign out) and the two lines its state trace carries.
#pragma once
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/page_rows.h"
#include "lib/base/types.h"

// Rows of the page table: the start data (providers, accounts, booking state)
// and the provider choice, the layout from the built-in manifest, the trace
// names and the state line's konto and book brackets.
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
