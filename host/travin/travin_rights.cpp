// Rights: rules that allow or deny a client access to keys, the clients'
// counters and the dry-first clients. A key is named "settings.<key>" in a
// rule's pattern; a pattern ending in "*" covers every name it begins with,
// and the client "*" stands for every client. A deny rule wins over an
// allow rule; a client without a rule may read but not write. A dialog
// rule marks keys whose changes the service puts to the user in its own
// dialog: a set of such a key is answered "use_dialog" instead of being
// stored or parked for the asker's confirmation.
//
// Rule lines of /var/travin/rights:
//   rule <id> allow <client> <pattern> <read|write> <expiry>
//   rule <id> deny <client> <pattern> <expiry>
//   rule <id> dialog <client> <pattern> <expiry>
// expiry: "permanent", or "until=<calendar seconds>".
// The "rights" answer shows "until=" as "left=<seconds>".
//
// A revoke or block that would leave no client able to change the rights
// (no permanent write rule over them that no deny rule cancels) is refused:
// nobody could undo it but by resetting the service's files.
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "host/host.h"
#include "host/root_files.h"
#include "host/travin/travin.h"

namespace {

constexpr const char* RIGHTS = "/var/travin/rights";
constexpr const char* CLIENTS = "/var/travin/clients";
constexpr const char* COUNTERS[] = {"reads", "writes", "denied", "asks", "confirms", "undos"};
// The counters the "rights" answer shows, one column each after the name.
// An undo changes a setting, so it is shown among the writes.
constexpr const char* SHOWN_COUNTERS[] = {"reads", "writes", "denied", "asks", "confirms"};
constexpr const char* RIGHTS_NAME = "settings.rights";
constexpr size_t RULES_MAX = 64;
constexpr const char* LOCKOUT = "would leave no client able to change rights";

constexpr const char* DEFAULT_RIGHTS =
    "rule 1 allow settings settings.* write permanent\n"
    "rule 2 allow taskbar settings.display.* read permanent\n"
    "rule 3 deny quillo settings.security.* permanent\n"
    "rule 4 dialog * settings.security.remote permanent\n"
    "dryfirst quillo\n";

struct Rule {
  uint64_t id;
  std::string decision, client, pattern, access, expiry;
};

std::string rights_text() {
  std::string t = travin_read(RIGHTS);
  if (t.empty()) {
    t = DEFAULT_RIGHTS;
    travin_write(RIGHTS, t);
  }
  return t;
}

std::vector<std::string> words(const std::string& line) { return root_text_words(line); }

bool expired(const Rule& r) {
  return r.expiry.compare(0, 6, "until=") == 0 && atoll(r.expiry.c_str() + 6) <= host_clock_epoch_now();
}

// The rights file as last parsed: its text, its non-empty lines, its rules
// with the line each stands on, and its dry-first clients. Most requests
// ask for rights; the file seldom changes.
struct Parsed {
  bool valid = false;
  std::string text;
  std::vector<std::string> lines;
  std::vector<Rule> rules;
  std::vector<size_t> rule_line;
  std::vector<std::string> dry_first;
};
Parsed g_parsed;

const Parsed& parsed(const std::string& text) {
  if (g_parsed.valid && g_parsed.text == text) return g_parsed;
  Parsed p;
  p.valid = true;
  p.text = text;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::vector<std::string> w = words(line);
    if (w.size() == 2 && w[0] == "dryfirst") {
      p.dry_first.push_back(w[1]);
    } else if (w.size() >= 6 && w[0] == "rule") {
      Rule r{strtoull(w[1].c_str(), nullptr, 10), w[2], w[3], w[4], "", ""};
      if (r.decision == "allow" && w.size() >= 7) {
        r.access = w[5];
        r.expiry = w[6];
      } else {
        r.expiry = w[5];
      }
      p.rules.push_back(r);
      p.rule_line.push_back(p.lines.size());
    }
    p.lines.push_back(line);
  }
  g_parsed = std::move(p);
  return g_parsed;
}

// The live rules; expired ones are dropped from the file.
const std::vector<Rule>& live_rules(std::vector<std::string>* dry_first = nullptr) {
  const Parsed* p = &parsed(rights_text());
  std::vector<bool> gone(p->lines.size(), false);
  bool dropped = false;
  for (size_t i = 0; i < p->rules.size(); i++)
    if (expired(p->rules[i])) gone[p->rule_line[i]] = dropped = true;
  if (dropped) {
    std::string kept;
    for (size_t i = 0; i < p->lines.size(); i++)
      if (!gone[i]) kept += p->lines[i] + "\n";
    travin_write(RIGHTS, kept);
    // Left out from here on even when the file could not be written.
    p = &parsed(kept);
  }
  if (dry_first) dry_first->insert(dry_first->end(), p->dry_first.begin(), p->dry_first.end());
  if (!dropped) return p->rules;
  static std::vector<Rule> live;
  live.clear();
  for (const Rule& r : p->rules)
    if (!expired(r)) live.push_back(r);
  return live;
}

bool covers(const std::string& pattern, const std::string& name) {
  if (!pattern.empty() && pattern.back() == '*') return name.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
  return pattern == name;
}

std::string rule_line(const Rule& r) {
  std::string s = "rule " + std::to_string(r.id) + " " + r.decision + " " + r.client + " " + r.pattern + " ";
  if (r.decision == "allow") s += r.access + " ";
  return s + r.expiry;
}

bool is_word(const std::string& s) {
  if (s.empty() || s.size() > 40) return false;
  for (char ch : s)
    if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || strchr("._-*", ch)))
      return false;
  return true;
}

// A new rule's id: above every id in the file.
uint64_t next_rule_id() {
  uint64_t top = 0;
  for (const Rule& r : live_rules()) top = r.id > top ? r.id : top;
  return top + 1;
}

bool add_rule(Rule r) {
  std::string text = rights_text();
  size_t count = live_rules().size();
  if (count >= RULES_MAX) return false;
  text += rule_line(r) + "\n";
  return travin_write(RIGHTS, text);
}

// True when some client may still change the rights under these rules: a
// permanent write rule covers them and no deny rule for its client (or for
// every client) does. A rule that lapses later does not count.
bool rights_changeable(const std::vector<Rule>& rs) {
  for (const Rule& a : rs) {
    if (a.decision != "allow" || a.access != "write" || a.expiry != "permanent" || !covers(a.pattern, RIGHTS_NAME))
      continue;
    bool denied = false;
    for (const Rule& d : rs)
      denied = denied || (d.decision == "deny" && (d.client == "*" || d.client == a.client) && covers(d.pattern, RIGHTS_NAME));
    if (!denied) return true;
  }
  return false;
}

// A stored client line as the answer shows it: the name and the shown
// counters, each "name=value".
std::string client_answer_line(const std::vector<std::string>& w) {
  std::string record;
  for (size_t i = 2; i < w.size(); i++) record += w[i] + "\n";
  std::string line = "client " + w[1];
  for (const char* c : SHOWN_COUNTERS) {
    long long v = atoll(travin_record_get(record, c).c_str());
    if (!strcmp(c, "writes")) v += atoll(travin_record_get(record, "undos").c_str());
    line += std::string(" ") + c + "=" + std::to_string(v);
  }
  return line;
}

std::string done(const TravinRequest& r, const char* verb, const std::string& subject, const std::string& line) {
  travin_count(r.client, "writes");
  travin_audit(r.client, verb, subject, "allow", "ok");
  return "ok\n" + line + "\n";
}

std::string refuse(const TravinRequest& r, const char* verb, const std::string& subject, const char* result,
                   const std::string& line) {
  travin_audit(r.client, verb, subject, "deny", result);
  return "err " + line + "\n";
}

}  // namespace

bool travin_allowed(const std::string& client, const std::string& key, TravinAccess access) {
  std::string name = "settings." + key;
  bool allowed = access == TRAVIN_READ;
  for (const Rule& r : live_rules()) {
    if (r.client != client && r.client != "*") continue;
    if (!covers(r.pattern, name)) continue;
    if (r.decision == "deny") return false;
    if (r.decision == "allow" && (access == TRAVIN_READ || r.access == "write")) allowed = true;
  }
  return allowed;
}

bool travin_needs_dialog(const std::string& client, const std::string& key) {
  std::string name = "settings." + key;
  for (const Rule& r : live_rules())
    if (r.decision == "dialog" && (r.client == client || r.client == "*") && covers(r.pattern, name)) return true;
  return false;
}

std::string travin_dialog(const TravinRequest& r, const std::string& verb, const std::string& key) {
  travin_count(r.client, "asks");
  travin_audit(r.client, verb, key, "ask", "pending");
  return "ask use_dialog " + key + "\n";
}

bool travin_dry_first(const std::string& client) {
  std::vector<std::string> dry;
  live_rules(&dry);
  for (const std::string& d : dry)
    if (d == client) return true;
  return false;
}

namespace {

// Counts in place when the client's line is one this service wrote ("client
// NAME" and every counter in order, as decimal digits) in a text of such
// lines only: the digits of the counter are replaced. False when the text
// needs the whole rewrite.
bool count_in_place(std::string* text, const std::string& client, const char* counter) {
  const std::string& t = *text;
  if (t.empty() || t.back() != '\n' || t[0] == '\n' || t.find("\n\n") != std::string::npos) return false;
  std::string head = "client " + client + " ";
  size_t at = t.compare(0, head.size(), head) == 0 ? 0 : t.find("\n" + head);
  if (at == std::string::npos) return false;
  if (at > 0) at++;
  size_t end = t.find('\n', at);
  size_t pos = at + head.size() - 1;  // at the blank before the first counter
  size_t digits_at = 0, digits_end = 0;
  for (const char* c : COUNTERS) {
    std::string name = std::string(" ") + c + "=";
    if (t.compare(pos, name.size(), name) != 0) return false;
    size_t d = pos + name.size(), e = d;
    while (e < end && t[e] >= '0' && t[e] <= '9') e++;
    if (e == d || e - d > 18) return false;
    if (!strcmp(c, counter)) {
      digits_at = d;
      digits_end = e;
    }
    pos = e;
  }
  if (pos != end || digits_end == 0) return false;
  std::string value = std::to_string(atoll(t.substr(digits_at, digits_end - digits_at).c_str()) + 1);
  text->replace(digits_at, digits_end - digits_at, value);
  return true;
}

}  // namespace

void travin_count(const std::string& client, const char* counter) {
  std::string text = travin_read(CLIENTS), out;
  // Counted by most requests: written when the service is idle.
  if (count_in_place(&text, client, counter)) {
    travin_write_later(CLIENTS, text);
    return;
  }
  bool found = false;
  // The file stays bounded: a new client pushes out the oldest lines.
  std::vector<std::string> lines = root_text_lines(text);
  size_t skip = 0;
  bool known = text.compare(0, 8 + client.size(), "client " + client + " ") == 0 ||
               text.find("\nclient " + client + " ") != std::string::npos;
  if (!known && lines.size() >= TRAVIN_CLIENTS_MAX) skip = lines.size() - TRAVIN_CLIENTS_MAX + 1;
  for (std::string& line : lines) {
    if (skip > 0) {
      skip--;
      continue;
    }
    // Only a line that names the client can be its record.
    std::vector<std::string> w;
    if (line.find(client) != std::string::npos) w = words(line);
    if (w.size() >= 2 && w[0] == "client" && w[1] == client) {
      found = true;
      std::string record;
      for (size_t i = 2; i < w.size(); i++) record += w[i] + "\n";
      std::string value = travin_record_get(record, counter);
      line = "client " + client;
      for (const char* c : COUNTERS) {
        std::string v = travin_record_get(record, c);
        if (!strcmp(c, counter)) v = std::to_string(atoll(value.c_str()) + 1);
        line += std::string(" ") + c + "=" + (v.empty() ? "0" : v);
      }
    }
    out += line + "\n";
  }
  if (!found) {
    std::string line2 = "client " + client;
    for (const char* c : COUNTERS) line2 += std::string(" ") + c + "=" + (strcmp(c, counter) ? "0" : "1");
    out += line2 + "\n";
  }
  // Counted by most requests: written when the service is idle.
  travin_write_later(CLIENTS, out);
}

std::string travin_rights_list() {
  std::vector<std::string> dry;
  std::vector<Rule> rs = live_rules(&dry);
  std::string out = "ok\n";
  int64_t now = host_clock_epoch_now();
  for (Rule r : rs) {
    if (r.expiry.compare(0, 6, "until=") == 0) r.expiry = "left=" + std::to_string(atoll(r.expiry.c_str() + 6) - now);
    out += rule_line(r) + "\n";
  }
  std::istringstream in(travin_read(CLIENTS));
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> w = words(line);
    if (w.size() >= 2 && w[0] == "client") out += client_answer_line(w) + "\n";
  }
  for (const std::string& d : dry) out += "dryfirst " + d + "\n";
  return out;
}

std::string travin_rights_change(const TravinRequest& r) {
  std::vector<std::string> w = words(r.command);
  const char* verb = w[0] == "revoke" ? "revoke" : w[0] == "block" ? "block" : "grant";
  std::string subject = w.size() > 1 ? w[1] : "-";
  // Only a client that may write the rights changes them.
  if (!travin_allowed(r.client, "rights", TRAVIN_WRITE)) {
    travin_count(r.client, "denied");
    return refuse(r, verb, subject, "denied", "denied rights");
  }
  if (w[0] == "revoke" && w.size() == 2) {
    std::string text = rights_text(), kept;
    bool found = false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      std::vector<std::string> lw = words(line);
      if (!found && lw.size() >= 2 && lw[0] == "rule" && lw[1] == w[1]) {
        found = true;
        continue;
      }
      if (!line.empty()) kept += line + "\n";
    }
    if (!found) return refuse(r, verb, subject, "unknown", "no rule " + w[1]);
    std::vector<Rule> after;
    for (const Rule& rule : live_rules())
      if (std::to_string(rule.id) != w[1]) after.push_back(rule);
    if (!rights_changeable(after)) return refuse(r, verb, subject, "denied", LOCKOUT);
    travin_write(RIGHTS, kept);
    return done(r, verb, subject, "revoked rule " + w[1]);
  }
  if (w[0] == "block" && w.size() == 3 && w[2] == "*") {
    if (!is_word(w[1]) || w[1] == "*") return refuse(r, verb, subject, "badvalue", "bad client");
    if (w[1] == r.client) return refuse(r, verb, subject, "denied", "cannot block yourself");
    Rule rule{next_rule_id(), "deny", w[1], "*", "", "permanent"};
    std::vector<Rule> after = live_rules();
    after.push_back(rule);
    if (!rights_changeable(after)) return refuse(r, verb, subject, "denied", LOCKOUT);
    if (!add_rule(rule)) return refuse(r, verb, subject, "full", "rights table full");
    return done(r, verb, subject, "blocked " + w[1] + " rule " + std::to_string(rule.id));
  }
  if (w[0] == "grant" && w.size() == 5) {
    long long seconds = atoll(w[4].c_str());
    if (!is_word(w[1]) || !is_word(w[2]) || (w[3] != "read" && w[3] != "write") || seconds <= 0)
      return refuse(r, verb, subject, "badvalue", "bad grant");
    Rule rule{next_rule_id(), "allow", w[1], w[2], w[3],
              "until=" + std::to_string(host_clock_epoch_now() + seconds)};
    if (!add_rule(rule)) return refuse(r, verb, subject, "full", "rights table full");
    return done(r, verb, subject, "granted rule " + std::to_string(rule.id) + " for " + w[4] + " s");
  }
  return refuse(r, verb, subject, "badvalue", "malformed " + std::string(verb));
}
