// The settings: the keys the service offers with their ranges, and the
// requests get, set, list, net.fixed, confirm and undo.
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "host/root_files.h"
#include "host/travin/travin.h"
#include "lib/base/sys_abi.h"

namespace {

// Serves reads and changes of the keys in KEYS. A set is checked for key, right and value, then
// goes to a dialog, to a numbered line in PENDING, or through apply_set to store, which writes
// SETTINGS, notes the old value in UNDO and applies the effect. travin_confirm takes a pending
// line out, checks it afresh and carries it out, while travin_undo stores the newest old value
// back. These three files are the state the requests share, each read and rewritten as a whole.
constexpr const char* SETTINGS = "/var/travin/settings";
constexpr const char* PENDING = "/var/travin/pending";
constexpr const char* UNDO = "/var/travin/undo";
constexpr size_t UNDO_MAX = 32;
constexpr size_t PENDING_MAX = 16;

enum KeyKind { KIND_NUMBER, KIND_CHOICE, KIND_SWITCH, KIND_FLAG };

// The fallback must itself pass value_ok for its kind, because value_of hands it out unchecked.
// The range is looked at for KIND_NUMBER alone, and choices must be set for KIND_CHOICE.
struct KeySpec {
  const char* key;
  const char* area;
  KeyKind kind;
  int64_t lo, hi;       // KIND_NUMBER
  const char* choices;  // KIND_CHOICE: words separated by "|"
  bool critical;
  const char* fallback;  // the value before anyone set it
  const char* label;     // English label, for clients without a catalogue entry
};

// A row is enough for get, set and list to know a key; an effect beyond storing needs a branch in
// take_effect as well. Rows of an area are listed in the order they have here.
constexpr KeySpec KEYS[] = {
    {"display.brightness", "display", KIND_NUMBER, 20, 100, nullptr, false, "50", "Brightness"},
    {"display.nightlight", "display", KIND_SWITCH, 0, 1, nullptr, false, "0", "Night light"},
    {"sound.volume", "sound", KIND_NUMBER, 0, 100, nullptr, false, "60", "Volume"},
    {"sound.mute", "sound", KIND_SWITCH, 0, 1, nullptr, false, "0", "Mute"},
    {"lock.idle", "lock", KIND_NUMBER, 0, 86400, nullptr, false, "300", "Lock after idle seconds"},
    {"lock.pin", "lock", KIND_SWITCH, 0, 1, nullptr, true, "0", "Unlock with PIN"},
    {"locale.language", "locale", KIND_CHOICE, 0, 0, "de|en", false, "en", "Language"},
    {"net.dhcp", "net", KIND_FLAG, 0, 0, nullptr, true, "true", "Address from DHCP"},
    {"update.channel", "update", KIND_CHOICE, 0, 0, "test|stable", true, "stable", "Update channel"},
    {"update.auto", "update", KIND_FLAG, 0, 0, nullptr, false, "true", "Automatic updates"},
    {"security.firewall", "security", KIND_SWITCH, 0, 1, nullptr, true, "1", "Firewall"},
    {"security.remote", "security", KIND_SWITCH, 0, 1, nullptr, true, "0", "Remote access"},
    {"privacy.telemetry", "privacy", KIND_SWITCH, 0, 1, nullptr, false, "0", "Send usage data"},
    {"privacy.location", "privacy", KIND_SWITCH, 0, 1, nullptr, false, "0", "Location"},
    {"mouse.speed", "mouse", KIND_NUMBER, 10, 400, nullptr, false, "100", "Pointer speed"},
    {"mouse.accel", "mouse", KIND_NUMBER, 0, 5, nullptr, false, "0", "Acceleration"},
    {"mouse.natural", "mouse", KIND_SWITCH, 0, 1, nullptr, false, "0", "Natural scrolling"},
    {"mouse.gestures", "mouse", KIND_SWITCH, 0, 1, nullptr, false, "0", "Gestures"},
    {"debug.fps", "debug", KIND_SWITCH, 0, 1, nullptr, false, "0", "Frame rate"},
    {"power.lid.battery", "power", KIND_CHOICE, 0, 0, "sleep|hibernate|nothing|shutdown", false, "sleep",
     "Lid on battery"},
    {"power.lid.mains", "power", KIND_CHOICE, 0, 0, "sleep|hibernate|nothing|shutdown", false, "nothing",
     "Lid on mains"},
    {"power.screen.battery", "power", KIND_NUMBER, 0, 86400, nullptr, false, "300", "Screen off on battery"},
    {"power.screen.mains", "power", KIND_NUMBER, 0, 86400, nullptr, false, "600", "Screen off on mains"},
    {"power.standby.battery", "power", KIND_NUMBER, 0, 86400, nullptr, false, "900", "Standby on battery"},
    {"power.standby.mains", "power", KIND_NUMBER, 0, 86400, nullptr, false, "1800", "Standby on mains"},
    {"power.profile.battery", "power", KIND_CHOICE, 0, 0, "save|balanced|performance", false, "save",
     "Profile on battery"},
    {"power.profile.mains", "power", KIND_CHOICE, 0, 0, "save|balanced|performance", false, "balanced",
     "Profile on mains"},
};

const KeySpec* find_key(const std::string& key) {
  for (const KeySpec& k : KEYS)
    if (key == k.key) return &k;
  return nullptr;
}

bool is_decimal(const std::string& v) {
  // Twelve digits always fit an int64_t, so atoll cannot overflow on what passes. Signs and blanks
  // fail, but leading zeros pass and are stored as given: "050" is a valid brightness.
  if (v.empty() || v.size() > 12) return false;
  for (char ch : v)
    if (ch < '0' || ch > '9') return false;
  return true;
}

bool value_ok(const KeySpec& k, const std::string& v) {
  switch (k.kind) {
    case KIND_NUMBER: {
      if (!is_decimal(v)) return false;
      int64_t n = atoll(v.c_str());
      return n >= k.lo && n <= k.hi;
    }
    case KIND_SWITCH: return v == "0" || v == "1";
    case KIND_FLAG: return v == "true" || v == "false";
    case KIND_CHOICE: {
      // The bars at both ends make only whole words match: "|de|en|" holds "|de|" but not "|d|". A
      // value with a bar of its own is refused, or "de|en" would pass as a choice.
      std::string all = std::string("|") + k.choices + "|";
      return v.find('|') == std::string::npos && !v.empty() && all.find("|" + v + "|") != std::string::npos;
    }
  }
  return false;
}

// The stored value, checked against the key as a set would be: a damaged
// or hand-edited file never hands out a value the key cannot take. A bad one
// is reported and replaced by the key's default, in the file too.
std::string value_of(const KeySpec& k) {
  std::string settings = travin_read(SETTINGS);
  std::string prefix = std::string(k.key) + "=";
  // The key must start a line. This test tells an absent key, which quietly gives the default,
  // from one stored with an empty value, which is judged below; travin_record_get returns "" for
  // both.
  if (settings.find(prefix) != 0 && settings.find("\n" + prefix) == std::string::npos) return k.fallback;
  std::string v = travin_record_get(settings, k.key);
  if (value_ok(k, v)) return v;
  travin_report(std::string("travin: stored value of ") + k.key + " is not valid (" + travin_escape(v, 64) +
                "); its default " + k.fallback + " stands in");
  travin_record_put(&settings, k.key, k.fallback);
  // Once this write succeeds the next read finds the default, so the same bad value is not
  // reported again.
  travin_write(SETTINGS, settings);
  return k.fallback;
}

// What a setting does beyond being stored.
void take_effect(const std::string& key, const std::string& value) {
  if (key == "display.brightness") {
    // The driver counts in per cent of its own scale: twice the service's.
    host_kernel_call(KSYS_ADAPTER_SET, 3, (uint64_t)atoll(value.c_str()) * 2, 0, 0, 0, 0);
  } else if (key == "net.dhcp" && value == "true") {
    // Only turning DHCP on starts the program. Storing "false" has no effect of its own; apply_net
    // has already given the kernel the fixed address by then.
    static const char* const argv[] = {"/bin/dhcp", nullptr};
    host_kernel_call(KSYS_SPAWN, (uint64_t) "/bin/dhcp", (uint64_t)argv, 1, 0, 0, 0);
  }
}

bool store(const std::string& key, const std::string& value, bool remember_for_undo) {
  std::string settings = travin_read(SETTINGS);
  const KeySpec* k = find_key(key);
  // value_of may repair the file after it was read into settings. That is harmless to this copy,
  // since the repair changes only this key's line and the put below replaces that line. A key
  // outside KEYS has no default, so its stored text counts as the old value.
  std::string old = k ? value_of(*k) : travin_record_get(settings, key);
  travin_record_put(&settings, key, value);
  if (!travin_write(SETTINGS, settings)) return false;
  // The old value is noted only after the new one is stored, so a failed write leaves nothing to
  // undo.
  if (remember_for_undo) {
    std::string undo = travin_read(UNDO);
    undo += key + "=" + old + "\n";
    // Only the newest changes can be taken back.
    size_t lines = 0;
    for (char ch : undo) lines += ch == '\n';
    // The new line is already counted: with 32 lines kept before, there are now 33 and one pass
    // drops the oldest.
    while (lines > UNDO_MAX) {
      undo.erase(0, undo.find('\n') + 1);
      lines--;
    }
    travin_write(UNDO, undo);
  }
  take_effect(key, value);
  return true;
}

// Callers have already checked the right and the value. The verb only names the request in the
// audit, so a direct set and a confirmed one share the same steps.
std::string apply_set(const TravinRequest& r, const std::string& key, const std::string& value, const char* verb) {
  if (!store(key, value, true)) {
    travin_audit(r.client, verb, key, "allow", "failed");
    return "err cannot store " + key + "\n";
  }
  travin_count(r.client, "writes");
  travin_audit(r.client, verb, key, "allow", "ok");
  return "ok set " + key + "\n";
}

bool dotted(const std::string& text, uint32_t* out) { return host_parse_ipv4(text.c_str(), out); }

std::string apply_net(const TravinRequest& r, const std::string& args) {
  uint32_t ip = 0, mask = 0, gw = 0;
  std::string a = args.substr(0, args.find(' '));
  std::string rest = args.substr(a.size() < args.size() ? a.size() + 1 : args.size());
  std::string m = rest.substr(0, rest.find(' '));
  std::string g = m.size() < rest.size() ? rest.substr(m.size() + 1) : "";
  dotted(a, &ip);
  dotted(m, &mask);
  if (!g.empty()) dotted(g, &gw);
  int64_t rc = host_kernel_call(KSYS_NET_FIXED, ip, mask, gw, 0, 0, 0);
  if (rc < 0) {
    travin_audit(r.client, "net.fixed", a, "allow", "failed");
    return "err kernel refused the address\n";
  }
  // This comes after the kernel call, so a refused address leaves net.dhcp as it was. The change
  // is kept out of UNDO, which holds settings only and could not bring back the former address.
  store("net.dhcp", "false", false);
  travin_count(r.client, "writes");
  travin_audit(r.client, "net.fixed", a, "allow", "ok");
  return "ok fixed " + a + "\n";
}

enum PendingFound { PENDING_NONE, PENDING_OTHER, PENDING_TAKEN };

// The pending line "<id> <owner> <action>" of an id. Only its owner takes it
// out of the file; for anyone else it stays pending (PENDING_OTHER).
PendingFound pending_take(const std::string& id, const std::string& client, std::string* owner,
                          std::string* action) {
  std::string kept;
  PendingFound found = PENDING_NONE;
  for (const std::string& line : root_text_lines(travin_read(PENDING))) {
    // Only the first two spaces split the line, since an action has spaces of its own. In "12
    // panel set lock.pin 1" they are at 2 and 8, giving the owner "panel" and the action "set
    // lock.pin 1". A line with fewer spaces matches no id and is kept.
    size_t sp1 = line.find(' '), sp2 = sp1 == std::string::npos ? sp1 : line.find(' ', sp1 + 1);
    if (found == PENDING_NONE && sp2 != std::string::npos && line.substr(0, sp1) == id) {
      *owner = line.substr(sp1 + 1, sp2 - sp1 - 1);
      *action = line.substr(sp2 + 1);
      if (*owner != client) return PENDING_OTHER;
      found = PENDING_TAKEN;
      continue;
    }
    kept += line + "\n";
  }
  // The line leaves the file before its action is run, so a confirmation works once; if the action
  // then fails or is no longer valid, it must be asked for again.
  if (found == PENDING_TAKEN) travin_write(PENDING, kept);
  return found;
}

}  // namespace

// Unlike travin_settings_get this checks no right and counts nothing. An unknown key gives an
// empty string.
std::string travin_setting(const std::string& key) {
  const KeySpec* k = find_key(key);
  return k ? value_of(*k) : std::string();
}

// Parks an action until its client sends back the line returned here. The action's first word
// matters later: travin_confirm carries out "set " and "net " itself and takes everything else for
// an update action.
std::string travin_ask(const TravinRequest& r, const std::string& action, const std::string& subject) {
  uint64_t id = travin_next_id();
  std::string text = travin_read(PENDING);
  // The oldest waiting confirmations give way.
  size_t lines = 0;
  for (char ch : text) lines += ch == '\n';
  // Room is made before the new line is added, hence >=: 16 waiting lines become 15, then 16
  // again.
  while (lines >= PENDING_MAX) {
    text.erase(0, text.find('\n') + 1);
    lines--;
  }
  text += std::to_string(id) + " " + r.client + " " + action + "\n";
  travin_write(PENDING, text);
  travin_count(r.client, "asks");
  travin_audit(r.client, action.substr(0, action.find(' ')), subject, "ask", "pending");
  return "confirm " + std::to_string(id) + "\n";
}

std::string travin_settings_get(const TravinRequest& r) {
  std::string key;
  if (!travin_pair(r, "key", &key)) return "err missing key\n";
  const KeySpec* k = find_key(key);
  // An unknown key is the client's own text and is escaped for the answer. Past this point the key
  // equals one in KEYS and can be echoed as it is.
  if (!k) return "err unknown key " + travin_escape(key, 64) + "\n";
  if (!travin_allowed(r.client, key, TRAVIN_READ)) {
    travin_count(r.client, "denied");
    return "err denied " + key + "\n";
  }
  travin_count(r.client, "reads");
  return "ok\nkey=" + key + "\nvalue=" + value_of(*k) + "\n";
}

std::string travin_settings_set(const TravinRequest& r) {
  std::string key, value;
  if (!travin_pair(r, "key", &key)) return "err missing key\n";
  if (!travin_pair(r, "value", &value)) return "err missing value\n";
  const KeySpec* k = find_key(key);
  if (!k) {
    travin_audit(r.client, "set", key.empty() ? "-" : key, "deny", "unknown");
    return "err unknown key " + travin_escape(key, 64) + "\n";
  }
  if (!travin_allowed(r.client, key, TRAVIN_WRITE)) {
    travin_count(r.client, "denied");
    travin_audit(r.client, "set", key, "deny", "denied");
    return "err denied " + key + "\n";
  }
  // The value is judged after the right, so a client without the right is told "denied" whatever
  // value it sent.
  if (!value_ok(*k, value)) {
    travin_audit(r.client, "set", key, "deny", "badvalue");
    return "err bad value " + key + "\n";
  }
  // The dialog goes before the confirmation, even for a critical key. Where neither
  // travin_needs_dialog nor travin_dry_first applies, "sound.volume" is stored at once while
  // "lock.pin" is answered with a confirm line.
  if (travin_needs_dialog(r.client, key)) return travin_dialog(r, "set", key);
  if (k->critical || travin_dry_first(r.client)) return travin_ask(r, "set " + key + " " + value, key);
  return apply_set(r, key, value, "set");
}

std::string travin_settings_list(const TravinRequest& r) {
  std::string area;
  if (!travin_pair(r, "area", &area)) return "err missing area\n";
  std::string body;
  unsigned n = 0;
  for (const KeySpec& k : KEYS) {
    if (area != k.area || !travin_allowed(r.client, k.key, TRAVIN_READ)) continue;
    body += std::string(k.key) + "=" + value_of(k) + "\n";
    body += std::string("class ") + (k.critical ? "critical" : "harmless") + "\n";
    body += std::string(k.key) + ".name=" + k.label + "\n";
    n++;
  }
  // Keys the client may not read are passed over, so an area with none readable gets the same
  // answer as one that does not exist.
  if (n == 0) return "err unknown area " + travin_escape(area, 64) + "\n";
  travin_count(r.client, "reads");
  return "ok\narea=" + area + " keys=" + std::to_string(n) + "\n" + body;
}

std::string travin_net_fixed(const TravinRequest& r) {
  std::string ip, mask, gw;
  uint32_t a, m, g;
  if (!travin_pair(r, "ip", &ip) || !travin_pair(r, "mask", &mask)) return "err missing address\n";
  // The gateway is optional: when the pair is missing, gw stays empty and is neither parsed below
  // nor added to the action.
  travin_pair(r, "gw", &gw);
  if (!dotted(ip, &a) || a == 0 || !dotted(mask, &m) || m == 0 || (!gw.empty() && !dotted(gw, &g))) {
    travin_audit(r.client, "net.fixed", ip.empty() ? "-" : ip, "deny", "badvalue");
    return "err bad address\n";
  }
  if (!travin_allowed(r.client, "net.fixed", TRAVIN_WRITE)) {
    travin_count(r.client, "denied");
    travin_audit(r.client, "net.fixed", ip, "deny", "denied");
    return "err denied net.fixed\n";
  }
  // A fixed address can cut the machine off: always confirmed.
  return travin_ask(r, "net " + ip + " " + mask + (gw.empty() ? "" : " " + gw), ip);
}

std::string travin_confirm(const TravinRequest& r, const std::string& id_text) {
  std::string owner, action;
  // Ids are compared as text, so "07" does not find 7. Anything but digits counts as not found
  // without a look at the file.
  PendingFound found = is_decimal(id_text) ? pending_take(id_text, r.client, &owner, &action) : PENDING_NONE;
  if (found == PENDING_NONE) {
    travin_audit(r.client, "confirm", id_text.empty() ? "-" : id_text, "deny", "unknown");
    return "err no pending confirmation " + travin_escape(id_text, 32) + "\n";
  }
  if (found == PENDING_OTHER) {
    travin_audit(r.client, "confirm", id_text, "deny", "denied");
    return "err confirmation belongs to " + owner + "\n";
  }
  travin_count(r.client, "confirms");
  if (action.compare(0, 4, "set ") == 0) {
    std::string rest = action.substr(4);
    size_t sp = rest.find(' ');
    std::string key = rest.substr(0, sp), value = sp == std::string::npos ? "" : rest.substr(sp + 1);
    const KeySpec* k = find_key(key);
    // The action comes back from a file, so its key and value are checked again like those of a
    // new request.
    if (!k || !value_ok(*k, value) || !travin_allowed(r.client, key, TRAVIN_WRITE))
      return "err confirmation no longer valid\n";
    // This goes straight to apply_set; the tests of travin_settings_set would ask for a
    // confirmation of a critical key again.
    return apply_set(r, key, value, "confirm");
  }
  // The right is the one of this moment, not of the moment it was asked.
  if (action.compare(0, 4, "net ") == 0) {
    if (!travin_allowed(r.client, "net.fixed", TRAVIN_WRITE)) return "err confirmation no longer valid\n";
    return apply_net(r, action.substr(4));
  }
  // The right is named after the action: an action "x" needs the right to write "update.x".
  if (!travin_allowed(r.client, "update." + action, TRAVIN_WRITE)) return "err confirmation no longer valid\n";
  return travin_update_confirmed(r, action);
}

std::string travin_undo(const TravinRequest& r) {
  std::string undo = travin_read(UNDO);
  if (undo.empty()) {
    travin_audit(r.client, "undo", "-", "allow", "empty");
    return "err nothing to undo\n";
  }
  // The search starts before the final newline. In "a=1\nb=2\n", 8 characters long, it starts at 6
  // and finds the newline at 3, so start is 4 and the line is "b=2". With a single line nothing is
  // found and start is 0.
  size_t start = undo.rfind('\n', undo.size() - 2);
  start = start == std::string::npos ? 0 : start + 1;
  std::string line = undo.substr(start, undo.size() - start - 1);
  size_t eq = line.find('=');
  std::string key = line.substr(0, eq);
  std::string old = eq == std::string::npos ? "" : line.substr(eq + 1);
  // UNDO lines name no client, so the newest change may be another client's, and the right to
  // write its key decides. On a denial the line stays, and older changes are not reached past it.
  if (!travin_allowed(r.client, key, TRAVIN_WRITE)) {
    travin_count(r.client, "denied");
    travin_audit(r.client, "undo", key, "deny", "denied");
    return "err denied " + key + "\n";
  }
  // The change stays to be taken back until the old value is stored.
  if (!store(key, old, false)) {
    travin_audit(r.client, "undo", key, "allow", "failed");
    return "err cannot store " + key + "\n";
  }
  // The copy read at the top is still current, because store was told not to remember and left
  // UNDO alone. Had it remembered, the next undo would bring back the value just undone.
  undo.resize(start);
  travin_write(UNDO, undo);
  travin_count(r.client, "undos");
  travin_audit(r.client, "undo", key, "allow", "ok");
  return "ok undone " + key + "\n";
}
