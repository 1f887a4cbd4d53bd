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
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr const char* TRAVIN_DIR = "/var/travin";
constexpr const char* TRAVIN_LOG = "/host/log/travin.log";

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
std::string travin_read(const std::string& path);
bool travin_write(const std::string& path, const std::string& text);
// A fresh id (confirmations, rules), counted in the state file.
uint64_t travin_next_id();
// Hundredths of a second since the service first started in this root.
int64_t travin_time_hundredths();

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
