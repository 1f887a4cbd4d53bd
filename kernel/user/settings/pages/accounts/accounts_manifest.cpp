/*
 * Holds the accounts page's layout as manifest text and ties its field keys to element ids and
 * value buffers. manifest_builtin_ready has the text parsed once; acct_bind then walks the
 * records, and bind_field turns a record's key into an index that selects both the element id and
 * the buffer. Only that index links them, so the key list, the id table and the switch must keep
 * the same order.
 */
#include "kernel/user/settings/pages/accounts/accounts_manifest.h"

#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/pages/accounts/accounts_data.h"
#include "lib/base/text.h"
#include "lib/settingsman/manifest.h"

namespace {

constexpr char BUILTIN_MANIFEST[] =
    "# The accounts page: online accounts, the device sign-in and the booking\n"
    "# agent. Its fields are bound to the page's own controls by their keys.\n"
    "manifest 1\n"
    "app settings\n"
    "\n"
    "page accounts konto.ui.heading person accounts\n"
    "column left\n"
    "label konto.ui.heading\n"
    "field provider choice konto.ui.provider\n"
    "field target text konto.ui.target\n"
    "field certname text konto.ui.certname\n"
    "field login text konto.ui.login\n"
    "field mfa text konto.ui.mfa\n"
    "note konto.ui.optional 2\n"
    "field add action konto.ui.add\n"
    "field device action konto.ui.devlogin\n"
    "field book action konto.ui.book\n"
    "column right\n"
    "field accounts list konto.ui.accounts\n"
    "field signout action konto.ui.signout\n"
    "field status status\n"
    "field bookline status\n"
    "field password secret konto.ui.password\n"
    "field tenant text konto.ui.tenant\n";

// A key's position is its field index: "login" is 3, which leads to ID_ACCOUNT_LOGIN and
// accounts.login. bind_field skips a manifest field whose key is not listed.
constexpr char FIELD_KEYS[] =
    "provider\ntarget\ncertname\nlogin\nmfa\nadd\ndevice\nbook\naccounts\nsignout\nstatus\nbookline\npassword\ntenant";

constexpr i32 FIELD_WIDGETS[ACCT_FIELD_COUNT] = {
    ID_ACCOUNT_PROVIDER, ID_ACCOUNT_TARGET,  ID_ACCOUNT_CERTNAME, ID_ACCOUNT_LOGIN,       ID_ACCOUNT_MFA,
    ID_ACCOUNT_ADD,      ID_ACCOUNT_DEVICE_LOGIN, ID_ACCOUNT_BOOKING, ID_ACCOUNT_LIST,   ID_ACCOUNT_SIGN_OUT,
    0,                   0,                  ID_ACCOUNT_PASSWORD, ID_ACCOUNT_TENANT,
};

BuiltinManifestState g_state = BUILTIN_NOT_PARSED;

}  // namespace

const char* builtin_manifest_text() { return BUILTIN_MANIFEST; }
u64 builtin_manifest_length() { return sizeof BUILTIN_MANIFEST - 1; }

bool manifest_builtin_ready() {
  if (g_state == BUILTIN_NOT_PARSED) {
    u64 r = manifest_load_builtin(BUILTIN_MANIFEST, builtin_manifest_length());
    // A failure is remembered too: the text is not parsed again, and acct_bind then adds no
    // controls.
    g_state = r == MANIFEST_FAILED ? BUILTIN_FAILED : BUILTIN_PARSED;
  }
  return g_state == BUILTIN_PARSED;
}

// Never starts the parse itself, so it tells BUILTIN_NOT_PARSED until manifest_builtin_ready has
// run.
BuiltinManifestState manifest_builtin_state() { return g_state; }

u64 acct_field_index(const char* key) {
  u64 i = text_list_index(FIELD_KEYS, sizeof FIELD_KEYS - 1, key);
  return i < ACCT_FIELD_COUNT ? i : ACCT_FIELD_NONE;
}

i32 acct_field_widget(u64 k) { return k < ACCT_FIELD_COUNT ? FIELD_WIDGETS[k] : 0; }

// Hands out the arrays inside accounts themselves, not copies. Indexes 5, 6, 7 and 9 are the
// actions, which hold no value.
char* acct_field_buffer(u64 k) {
  switch (k) {
    case 0: return accounts.providers;
    case 1: return accounts.target;
    case 2: return accounts.certname;
    case 3: return accounts.login;
    case 4: return accounts.mfa;
    case 8: return accounts.account_list;
    case 10: return accounts.status_line;
    case 11: return accounts.booking_line;
    case 12: return accounts.password;
    case 13: return accounts.tenant;
    default: return nullptr;
  }
}
