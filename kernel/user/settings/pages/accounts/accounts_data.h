// The accounts page's data: the account tool /bin/konto and the booking agent
// /bin/marvotelin, run with their standard output captured; the tool's answer
// lines; the providers; the accounts of /etc/konten; the targets kept in
// /etc/konten.conf; the booking state.
#pragma once
#include "lib/base/types.h"

constexpr u64 ACCOUNT_TARGET_CAP = 90;  // text field 88
constexpr u64 ACCOUNT_FIELD_CAP = 60;   // text fields 89, 90, 95 and 96
constexpr u64 ACCOUNT_MFA_CAP = 20;     // text field 91
constexpr u64 ACCOUNT_LIST_CAP = 1024;  // 1022 bytes of rows
constexpr u64 ACCOUNT_PROVIDERS_CAP = 256;  // 254 bytes of names
constexpr u64 ACCOUNT_TOOL_OUTPUT = 4096;
constexpr u64 ACCOUNTS_STATUS_LINE = 160;
constexpr u64 BOOKING_LINE = 96;
constexpr u64 DEVICE_TOKEN_CAP = 120;
constexpr u64 KONTEN_READ = 1024;  // /etc/konten: 1023 bytes read, its lines read whole
// /etc/konten.conf is rewritten whole, every line the page does not own kept
// as it was, while it holds at most this many bytes; a larger file is left
// as it is.
constexpr u64 KONTEN_CONF_MAX = 64 * 1024;
constexpr u64 KONTEN_CONF_LINE = 256;  // the page's own line: id, target and name

constexpr const char* KONTO_PATH = "/bin/konto";
constexpr const char* BOOKING_AGENT_PATH = "/bin/marvotelin";
constexpr const char* KONTO_CAPTURE = "/tmp/konto.aus";
constexpr const char* KONTEN = "/etc/konten";
constexpr const char* KONTEN_CONF = "/etc/konten.conf";

// The tool's exit code for a device code that waits to be confirmed elsewhere.
constexpr i64 KONTO_DEVICE_PENDING = 11;

struct AccountsState {
  char target[ACCOUNT_TARGET_CAP];
  char certname[ACCOUNT_FIELD_CAP];
  char login[ACCOUNT_FIELD_CAP];
  char mfa[ACCOUNT_MFA_CAP];
  char password[ACCOUNT_FIELD_CAP];  // secret: wiped after every use
  char tenant[ACCOUNT_FIELD_CAP];
  // One row per account, each ended by a line feed (the list element counts
  // rows by their line feeds); at most 1022 bytes.
  char account_list[ACCOUNT_LIST_CAP];
  u64 account_count;
  char providers[ACCOUNT_PROVIDERS_CAP];
  u64 provider_count;
  char tool_output[ACCOUNT_TOOL_OUTPUT];
  u64 tool_output_length;
  char status_line[ACCOUNTS_STATUS_LINE];
  // Where the tool's own text begins in status_line, after the catalogue
  // text: trace lines carry it escaped.
  u64 status_detail;
  // Bytes of status_line that trace lines may carry: the status shows a
  // device code and its address after them, which never go into a trace.
  u64 status_traced;
  char booking_line[BOOKING_LINE];
  char device_token[DEVICE_TOKEN_CAP];
};
extern AccountsState accounts;

// Runs a program with the text (and a line feed) on its standard input when
// given, its standard output captured into tool_output (its lines that fit
// whole); argv[0] is the path. The exit code, 255 when it cannot be started,
// 254 when its output cannot be captured, PROC_STOPPED when it ran past its
// time limit, or -1 when waiting for it fails.
i64 run_tool_captured(const char* path, const char* const* argv, u64 argc, const char* stdin_text);
i64 konto_run(const char* const* argv, u64 argc, const char* stdin_text);

// prefix + value into buf (at most cap - 1 bytes and a NUL); false, buf
// untouched, for an empty value.
bool konto_arg_build(char* buf, u64 cap, const char* prefix, const char* value);
// The value of the first "konto: <key> = <value>" line of tool_output; false
// and an empty buf when there is none.
bool konto_answer_value(const char* key, char* buf, u64 cap);

void konto_providers_load();
// The account list from the whole lines of /etc/konten: one row per account
// while its row fits whole, in the order of the file.
void konten_list_load();
// The account id of row n of the account list; false when there is none or
// it does not fit whole.
bool konten_id_at(u64 n, char* buf, u64 cap);

enum KontenWrite : u8 {
  KONTEN_WRITTEN,
  KONTEN_NOTHING,    // no target (or no id): nothing to write
  KONTEN_TOO_LARGE,  // the file is over KONTEN_CONF_MAX: left as it is
  KONTEN_FAILED,     // it could not be read or written: left as it is
};
// Sets the target (and name) of an account id in /etc/konten.conf: the id's
// line goes to the end; every other line, empty or comment lines too, stays
// byte for byte and in order (a last line gets the line feed it lacked).
KontenWrite accounts_conf_write(const char* id, const char* target, const char* name);
// The booking agent's state (running it) and its line; the line alone
// composed again from the state last heard (after a language switch).
void booking_state_load();
void booking_state_text();
// The message key of a booking result word and its hint.
const char* booking_result_key(const char* word, const char* reason);

// The status line: the catalogue text of the key and the detail, the tool's
// text (none: no detail); traced whole, the detail escaped.
void accounts_status_set(const char* key, const char* detail);
// The status line of a pending device code: the catalogue text, then the
// code and the address, which the traces leave out.
void accounts_status_code(const char* code, const char* url);
