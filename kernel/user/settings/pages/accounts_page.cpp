#include "kernel/user/settings/pages/accounts_page.h"

AccountsLines accounts_lines;
char account_target[ACCOUNT_TARGET_CAP];
char account_certname[ACCOUNT_FIELD_CAP];
char account_login[ACCOUNT_FIELD_CAP];
char account_mfa[ACCOUNT_MFA_CAP];
char account_password[ACCOUNT_FIELD_CAP];
char account_tenant[ACCOUNT_FIELD_CAP];
