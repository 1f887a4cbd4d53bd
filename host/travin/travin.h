// The settings service "travin.bus": keeps the system's settings under
// /var/travin in the root, checks keys and values, asks for confirmation of
// critical changes, keeps an audit log, a rights table and the update state,
// and serves the getters and setters of installed apps.
//
// State files (all inside the root, each replaced whole):
//   /var/travin/settings  key=value lines of every setting
//   /var/travin/state     next_id=, rotations=, epoch= (first start)
//   /var/travin/pending   one line per waiting confirmation
//   /var/travin/undo      the changes undo can take back, newest last
//   /var/travin/audit     audit lines, oldest first
//   /var/travin/rights    rule, dryfirst lines
//   /var/travin/clients   the per-client counters
//   /var/travin/update    the update state
//   /var/travin/apps/<app> the values of an app's fields
// None may grow past TRAVIN_FILE_MAX: a larger one is refused, never cut.
// The state files and the request log are the service's alone (mode 0600,
// folders 0700); wider modes left by an earlier run are narrowed at start.
// A value of an app's secret field is kept in the app's file, which the
// getter answers from, but never written to the log.
//
// Clients are programs, named by what the kernel vouches for: a program
// file /bin/<name> is the client <name>, a program of an app's folder
// /apps/<app>.prog/... the client "<app>.prog". A sender that is no such
// program, has ended or cannot be told is refused and audited as "?".
//
// Everything a client sends that reaches the audit file, the answers and
// the log is escaped (\xHH) so that one request stays one entry.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr const char* TRAVIN_DIR = "/var/travin";
constexpr const char* TRAVIN_LOG = "/host/log/travin.log";
constexpr size_t TRAVIN_FILE_MAX = 1 << 20;
constexpr size_t TRAVIN_CLIENTS_MAX = 128;  // lines of the clients file; the oldest gives way
constexpr int TRAVIN_FILE_MODE = 0600;
constexpr int TRAVIN_DIR_MODE = 0700;

// The client name of a program's path inside the root; false when the path
// is no program of /bin or of an app's folder.
bool travin_client_of(const char* program, std::string* client);
// Answers one request of a client.
std::string travin_request(const std::string& client, const std::string& text, uint64_t pass = 0);
// Refuses a request whose sender is no program the service knows (why:
// "outside", "gone", "unknown") and audits it.
std::string travin_refuse_sender(const std::string& text, const char* why);
// Checks the state files at start: false (each reported on standard error
// and in the log) when one is larger than the service can hold.
bool travin_state_files_fit();
// Makes the service's folders and narrows the modes of its folders, state
// files and log to the owner's alone (each narrowing reported).
void travin_narrow_modes();

// A request split into its command line and its pair lines.
struct TravinRequest {
  std::string client;  // the sending program's name
  std::string command;
  std::vector<std::string> lines;  // the lines after the command
};

// The value of the pair line "name=value"; false when the request has none.
bool travin_pair(const TravinRequest& r, const char* name, std::string* value);

// Small persistent key=value records (the state file, the update state, an
// app's values).
std::string travin_record_get(const std::string& text, const std::string& key);
void travin_record_put(std::string* text, const std::string& key, const std::string& value);
// A state file's text. A file over TRAVIN_FILE_MAX is refused loudly (and
// stays as it is on disk): the service goes on with the last text it read or
// wrote there and never writes that file again in this run.
std::string travin_read(const std::string& path);
bool travin_write(const std::string& path, const std::string& text);
// Takes the text as the file's at once (later reads get it) and writes it at
// the next travin_flush: for a file changed by most requests, written when
// the service is idle (host/bus_serve.h). False when the file is refused or
// the text too large.
bool travin_write_later(const std::string& path, const std::string& text);
// Writes every text kept by travin_write_later.
void travin_flush();
// A file unchanged since it was last read is not read again. Between
// travin_request_begin and travin_request_end (one request) each file is
// looked at once, when it is first read; outside, at every read. Requests
// of one pass of the serve loop (the same nonzero `pass`, host/bus_serve.h)
// share their looks.
void travin_request_begin(uint64_t pass = 0);
void travin_request_end();
// Writes one line to standard error and to the request log.
void travin_report(const std::string& line);
// A client's text as one printable word: bytes outside "!".."~", and "=" and
// "\\", as \xHH; at most max bytes, never cutting an escape.
std::string travin_escape(const std::string& text, size_t max);
// A fresh id (confirmations, rules), counted in the state file.
uint64_t travin_next_id();
// Hundredths of a second since the service first started in this root.
int64_t travin_time_hundredths();

// The value of a key for readers: the stored one when it is valid for the
// key, else (reported, and the file repaired) the key's default; empty for
// an unknown key.
std::string travin_setting(const std::string& key);

// Settings: get, set, list, net.fixed, confirm, undo.
std::string travin_settings_get(const TravinRequest& r);
std::string travin_settings_set(const TravinRequest& r);
std::string travin_settings_list(const TravinRequest& r);
std::string travin_net_fixed(const TravinRequest& r);
std::string travin_confirm(const TravinRequest& r, const std::string& id_text);
std::string travin_undo(const TravinRequest& r);
// Parks an action until "confirm <id>" from the same client; the answer.
std::string travin_ask(const TravinRequest& r, const std::string& action, const std::string& subject);
// Applies a confirmed action of another module; its answer.
std::string travin_update_confirmed(const TravinRequest& r, const std::string& action);

// Rights.
enum TravinAccess { TRAVIN_READ, TRAVIN_WRITE };
bool travin_allowed(const std::string& client, const std::string& key, TravinAccess access);
bool travin_dry_first(const std::string& client);
// True when a dialog rule marks the key for this client: the service asks
// the user itself. travin_dialog counts and audits that and gives the
// answer, whose first line holds "use_dialog".
bool travin_needs_dialog(const std::string& client, const std::string& key);
std::string travin_dialog(const TravinRequest& r, const std::string& verb, const std::string& key);
void travin_count(const std::string& client, const char* counter);
std::string travin_rights_list();
std::string travin_rights_change(const TravinRequest& r);

// Audit.
void travin_audit(const std::string& client, const std::string& verb, const std::string& action,
                  const std::string& decision, const std::string& result);
std::string travin_audit_list(unsigned count);

// Updates.
std::string travin_update_call(const TravinRequest& r, const std::string& what);

// Apps: "call <app>.<binding>".
bool travin_app_call(const TravinRequest& r, const std::string& binding, std::string* answer);
// The keys of a request's pair lines whose values are secret: the secret
// fields of the app an app call names (its manifest's "secret" fields).
// Requests of one pass (the same nonzero `pass`) share the manifests read.
std::vector<std::string> travin_secret_keys(const std::string& text, uint64_t pass = 0);
