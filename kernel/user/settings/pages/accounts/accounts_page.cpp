#include "kernel/user/settings/pages/accounts/accounts_page.h"

#include "kernel/user/settings/build.h"
#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/layout.h"
#include "kernel/user/settings/pages/accounts/accounts_data.h"
#include "kernel/user/settings/pages/accounts/accounts_manifest.h"
#include "kernel/user/settings/shell_traces.h"
#include "lib/auth/bytes.h"
#include "lib/base/msg.h"
#include "lib/base/proc.h"
#include "lib/base/text.h"
#include "lib/base/trace.h"
#include "lib/qexapp/a11y_nodes.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/controls.h"
#include "lib/qexapp/scroll_area.h"
#include "lib/qexapp/table.h"
#include "lib/qexapp/text_entry.h"
#include "lib/settingsman/manifest.h"

namespace {

constexpr u64 ARGS_MAX = 8;
constexpr u64 PROVIDER_ARG = 48;
constexpr u64 LOGIN_ARG = 80;  // "--kennung=" and "--bereich="
// The password, a line feed and the one-time code.
constexpr u64 SECRETS_INPUT = ACCOUNT_FIELD_CAP + ACCOUNT_MFA_CAP;
constexpr u64 ACCOUNT_ID = 40;
constexpr u64 ANSWER_TEXT = 96;
constexpr u64 ANSWER_CODE = 24;
constexpr u64 ANSWER_URL = 60;
constexpr u64 ANSWER_WORD = 24;
constexpr u64 ANSWER_HINT = 160;
constexpr i64 FIELD_HEIGHT = 28;
constexpr i64 LIST_HEIGHT = 150;
constexpr u64 BUTTON_CLAMP = 160;
constexpr u64 STATUS_LINES = 3;

// The chosen provider's line into "--anbieter=" (at most 47 bytes); its name
// starts at PROVIDER_NAME_AT.
constexpr u64 PROVIDER_NAME_AT = 11;
void provider_argument(char* arg) {
  for (u64 i = 0; i < PROVIDER_ARG; i++) arg[i] = 0;
  u64 pos = text_append(arg, 0, "--anbieter=");
  const char* p = accounts.providers;
  for (u64 skip = dropdowns.selected[ID_ACCOUNT_PROVIDER]; skip > 0 && *p != 0; skip--) {
    while (*p != 0 && *p != '\n') p++;
    if (*p == '\n') p++;
  }
  while (*p != 0 && *p != '\n' && pos + 1 < PROVIDER_ARG) arg[pos++] = *p++;
  arg[pos] = 0;
}

// The start of a sign-in command line: the tool, "anmelden" and the chosen
// provider's argument (made in provider); the count of arguments. The target
// and certificate name are recorded for the provider first; when
// /etc/konten.conf is too large to be rewritten whole, the page says so and
// nothing runs: 0.
u64 sign_in_arguments(const char** argv, char* provider) {
  provider_argument(provider);
  if (accounts_conf_write(provider + PROVIDER_NAME_AT, accounts.target, accounts.certname) == KONTEN_TOO_LARGE) {
    accounts_status_set("konto.ui.status.conflarge", nullptr);
    return 0;
  }
  argv[0] = KONTO_PATH;
  argv[1] = "anmelden";
  argv[2] = provider;
  return 3;
}

// The status line's "text" answer after the outcome key; a tool that ran past
// its time limit left no answer to show.
void report_outcome(i64 rc) {
  if (rc == PROC_STOPPED) {
    accounts_status_set("konto.ui.status.stopped", nullptr);
    return;
  }
  char text[ANSWER_TEXT];
  bool found = konto_answer_value("text", text, sizeof text);
  accounts_status_set(rc == 0 ? "konto.ui.status.added" : "konto.ui.status.failed", found ? text : nullptr);
}

void reload_after_run() {
  konten_list_load();
  booking_state_load();
}

// A labelled control: the label of the record (when it has one) before it.
void record_label(i64 card, u64 r) {
  const char* key = manifest_record_label(r);
  if (key != nullptr) label_create(card, msg_text(key));
}

// The accessible name a reader announces for a control whose own text is its
// value (a field, the provider choice, the list): the label it stands under.
void record_name(i32 id, u64 r) {
  const char* key = manifest_record_label(r);
  if (key != nullptr) a11y_name_set((ElementId)id, msg_text(key));
}

void bind_field(i64 card, u64 r) {
  u64 k = acct_field_index(manifest_record_key(r));
  if (k == ACCT_FIELD_NONE) return;
  i32 id = acct_field_widget(k);
  char* buffer = acct_field_buffer(k);
  switch (manifest_field_type(r)) {
    case MANIFEST_CHOICE: {
      record_label(card, r);
      i64 d = dropdown_create(card, dropdown_caption((u64)id, buffer), (ElementId)id);
      element_set_size(d, 0, FIELD_HEIGHT);
      record_name(id, r);
      break;
    }
    case MANIFEST_TEXT:
    case MANIFEST_SECRET: {
      record_label(card, r);
      i64 f = text_field_create(card, (ElementId)id, 0, buffer);
      element_set_size(f, 0, FIELD_HEIGHT);
      if (manifest_field_type(r) == MANIFEST_SECRET) text_field_set_secret((ElementId)id, true);
      record_name(id, r);  // a secret too is heard under its label
      break;
    }
    case MANIFEST_ACTION: {
      button_text_sized_create(card, msg_text(manifest_record_label(r)), id, layout_clamp_width(BUTTON_CLAMP));
      break;
    }
    case MANIFEST_STATUS:
      // Wrapped, not cut: a device code and the address to enter it at must
      // be read whole.
      label_wrapped_create(card, buffer ? buffer : "", STATUS_LINES);
      break;
    case MANIFEST_LIST:
      record_label(card, r);
      table_create_from_lines(card, (ElementId)id, 0, LIST_HEIGHT, 1, buffer);
      record_name(id, r);
      break;
    default:
      break;
  }
}

}  // namespace

void accounts_load() {
  konto_providers_load();
  konten_list_load();
  booking_state_load();
  dropdowns.selected[ID_ACCOUNT_PROVIDER] = 0;
}

void acct_bind(i64 left, i64 right) {
  if (!manifest_builtin_ready()) return;
  u64 p = manifest_page_find("accounts");
  if (p == MANIFEST_NONE) return;
  u64 first = manifest_page_first_record(p), count = manifest_page_record_count(p);
  for (u64 r = first; r < first + count; r++) {
    i64 card = manifest_record_column(r) == 1 ? right : left;
    switch (manifest_record_kind(r)) {
      case MANIFEST_LABEL:
        label_create(card, msg_text(manifest_record_label(r)));
        break;
      case MANIFEST_NOTE:
        label_wrapped_create(card, msg_text(manifest_record_label(r)), manifest_note_level(r));
        break;
      case MANIFEST_FIELD:
        bind_field(card, r);
        break;
      default:
        break;
    }
  }
}

void accounts_trace_state() {
  // The status as far as traces may carry it: never a device code or address;
  // the tool's own text escaped.
  u64 traced = accounts.status_traced < ACCOUNTS_STATUS_LINE ? accounts.status_traced : ACCOUNTS_STATUS_LINE - 1;
  u64 detail = accounts.status_detail < traced ? accounts.status_detail : traced;
  char own[ACCOUNTS_STATUS_LINE];
  for (u64 i = 0; i < detail; i++) own[i] = accounts.status_line[i];
  own[detail] = 0;
  trace_text(" konto=[");
  trace_text(own);
  trace_escaped(accounts.status_line + detail, traced - detail);
  trace_text("]");
  trace_bracket(" book=[", accounts.booking_line);
}

void accounts_add(i32) {
  char provider[PROVIDER_ARG], login[LOGIN_ARG], tenant[LOGIN_ARG];
  const char* argv[ARGS_MAX];
  u64 argc = sign_in_arguments(argv, provider);
  if (argc > 0) {
    if (konto_arg_build(login, sizeof login, "--kennung=", accounts.login)) argv[argc++] = login;
    if (konto_arg_build(tenant, sizeof tenant, "--bereich=", accounts.tenant)) argv[argc++] = tenant;
    // The password and the one-time code go to the tool's standard input
    // only (its command line can be read by anyone while it runs), one a
    // line. Their copy is wiped after the run, the password field whatever
    // the outcome.
    char input[SECRETS_INPUT];
    u64 n = text_append_bounded(input, 0, sizeof input, accounts.password);
    if (accounts.mfa[0] != 0) {
      argv[argc++] = "--code";
      text_append_bounded(input, text_append_bounded(input, n, sizeof input, "\n"), sizeof input, accounts.mfa);
    }
    i64 rc = konto_run(argv, argc, input);
    bytes_wipe(input, sizeof input);
    report_outcome(rc);
    reload_after_run();
  }
  field_registry_wipe(ID_ACCOUNT_PASSWORD);
  trace_state();
}

void accounts_device_login(i32 id) {
  char provider[PROVIDER_ARG];
  const char* argv[ARGS_MAX];
  u64 argc = sign_in_arguments(argv, provider);
  if (argc == 0) {
    trace_state();
    return;
  }
  argv[argc++] = "--device";
  // The token of a sign-in under way goes on the standard input.
  bool token = accounts.device_token[0] != 0;
  if (token) argv[argc++] = "--continue";
  bool booking = id == ID_ACCOUNT_BOOKING;
  if (booking) argv[argc++] = "--exchange";
  i64 rc = konto_run(argv, argc, token ? accounts.device_token : nullptr);
  if (rc == KONTO_DEVICE_PENDING) {
    char code[ANSWER_CODE], url[ANSWER_URL];
    konto_answer_value("code", code, sizeof code);
    konto_answer_value("url", url, sizeof url);
    if (accounts.device_token[0] == 0) konto_answer_value("zwischen", accounts.device_token, DEVICE_TOKEN_CAP);
    accounts_status_code(code, url);
  } else {
    accounts.device_token[0] = 0;
    char word[ANSWER_WORD];
    bool found = booking && (konto_answer_value("exchange", word, sizeof word) ||
                             konto_answer_value("tausch", word, sizeof word));
    if (found) {
      char hint[ANSWER_HINT];
      bool has_hint = konto_answer_value("hinweis", hint, sizeof hint);
      accounts_status_set(booking_result_key(word, has_hint ? hint : nullptr), nullptr);
    } else {
      report_outcome(rc);
    }
  }
  reload_after_run();
  trace_state();
}

void accounts_sign_out(i32) {
  char id[ACCOUNT_ID];
  i64 row = table_selected_row(ID_ACCOUNT_LIST);
  if (accounts.account_count == 0 || row < 0 || !konten_id_at((u64)row, id, sizeof id)) {
    accounts_status_set("konto.ui.status.select", nullptr);
    trace_state();
    return;
  }
  const char* argv[] = {KONTO_PATH, "abmelden", "--kennung", id};
  i64 rc = konto_run(argv, 4, nullptr);
  // "Removed" only when the tool says it removed the account.
  if (rc == 0) {
    accounts_status_set("konto.ui.status.removed", nullptr);
  } else if (rc == PROC_STOPPED) {
    accounts_status_set("konto.ui.status.stopped", nullptr);
  } else {
    char text[ANSWER_TEXT];
    bool found = konto_answer_value("text", text, sizeof text);
    accounts_status_set("konto.ui.status.notremoved", found ? text : nullptr);
  }
  reload_after_run();
  trace_state();
}
