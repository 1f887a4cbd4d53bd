// Getters and setters of installed apps: "call <app>.<binding>". The
// binding must be named by a "read" or "write" line of the app's manifest
// (/apps/<app>.prog/SETTINGS); a getter answers every field of the app as a
// key=value line, a setter stores the key=value lines of fields it knows.
// Values live in /var/travin/apps/<app>; a field's default is the fifth word
// of its manifest line.
#include <cstring>
#include <map>

#include "host/root_files.h"
#include "host/travin/travin.h"
#include "lib/settingsman/manifest.h"

namespace {

constexpr size_t MANIFEST_MAX = 3072;
constexpr size_t VALUE_MAX = 200;
constexpr uint64_t FIELD = 3;
constexpr uint64_t TYPE_BOOL = 1;
constexpr uint64_t TYPE_SECRET = 4;
constexpr uint64_t TYPE_ACTION = 5;
constexpr uint64_t TYPE_STATUS = 6;

bool app_name_ok(const std::string& app) {
  if (app.empty() || app.size() > 24) return false;
  for (char ch : app)
    if (!((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_')) return false;
  return true;
}

// Loads the app's manifest into the parser's tables; false when it has none.
bool load(const std::string& app) {
  std::string text;
  if (!root_file_read(("/apps/" + app + ".prog/SETTINGS").c_str(), &text, MANIFEST_MAX)) return false;
  manifest_reset();
  return manifest_load_app(text.data(), text.size(), app.c_str()) != 0xffffffffu;
}

bool same(const char* a, const std::string& b) { return a && b == a; }

// A value an app's field may hold: no control bytes (a reader takes a value
// to its line's end) and not too long.
bool value_fits(const std::string& v) {
  if (v.size() > VALUE_MAX) return false;
  for (unsigned char c : v)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

}  // namespace

bool travin_app_call(const TravinRequest& r, const std::string& binding, std::string* answer) {
  std::string app = binding.substr(0, binding.find('.'));
  if (app.size() == binding.size() || !app_name_ok(app) || !load(app)) return false;
  std::string path = std::string(TRAVIN_DIR) + "/apps/" + app;
  std::string values = travin_read(path);
  bool getter = false, setter = false;
  uint64_t n = manifest_record_count();
  for (uint64_t i = 0; i < n; i++) {
    getter = getter || same(manifest_field_read(i), binding);
    setter = setter || same(manifest_field_write(i), binding);
  }
  if (!getter && !setter) return false;
  if (!travin_allowed(r.client, "app." + app, setter ? TRAVIN_WRITE : TRAVIN_READ)) {
    travin_count(r.client, "denied");
    travin_audit(r.client, "app", binding, "deny", "denied");
    *answer = "err denied " + binding + "\n";
    return true;
  }
  if (getter && !setter) {
    std::string out = "ok\n";
    for (uint64_t i = 0; i < n; i++) {
      uint64_t type = manifest_field_type(i);
      if (manifest_record_kind(i) != FIELD || type == TYPE_ACTION || type == TYPE_STATUS) continue;
      const char* key = manifest_record_key(i);
      std::string v = travin_record_get(values, key);
      const char* extra = manifest_field_extra(i);
      if (v.empty() && values.find(std::string(key) + "=") == std::string::npos && extra) v = extra;
      if (!value_fits(v)) {
        std::string shown = type == TYPE_SECRET ? std::string("secret") : travin_escape(v, 64);
        travin_report("travin: stored value of " + app + "." + key + " is not valid (" + shown +
                      "); its default stands in");
        v = extra ? extra : "";
      }
      out += std::string(key) + "=" + v + "\n";
    }
    travin_count(r.client, "reads");
    *answer = out;
    return true;
  }
  // A setter: every pair line must name a field of the app.
  for (const std::string& line : r.lines) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    bool known = false;
    for (uint64_t i = 0; i < n && !known; i++)
      if (manifest_record_kind(i) == FIELD && same(manifest_record_key(i), key)) {
        known = true;
        if (manifest_field_type(i) == TYPE_BOOL && value != "true" && value != "false") known = false;
      }
    if (!known || !value_fits(value)) {
      travin_audit(r.client, "app", binding, "deny", "badvalue");
      *answer = "err bad value " + travin_escape(key, 64) + "\n";
      return true;
    }
    travin_record_put(&values, key, value);
  }
  travin_write(path, values);
  travin_count(r.client, "writes");
  travin_audit(r.client, "app", binding, "allow", "ok");
  *answer = "ok set " + binding + "\n";
  return true;
}

std::vector<std::string> travin_secret_keys(const std::string& text, uint64_t pass) {
  // The requests of one pass all arrived before any was answered: an app's
  // manifest read for one of them stands for the others.
  static uint64_t seen_pass = 0;
  static std::map<std::string, std::vector<std::string>> seen;
  if (pass == 0 || pass != seen_pass) seen.clear();
  seen_pass = pass;
  std::vector<std::string> keys;
  std::string command = text.substr(0, text.find('\n'));
  if (command.compare(0, 5, "call ") != 0) return keys;
  std::string binding = command.substr(5);
  std::string app = binding.substr(0, binding.find('.'));
  if (app.size() == binding.size() || !app_name_ok(app)) return keys;
  auto known = seen.find(app);
  if (known != seen.end()) return known->second;
  if (load(app)) {
    for (uint64_t i = 0; i < manifest_record_count(); i++)
      if (manifest_record_kind(i) == FIELD && manifest_field_type(i) == TYPE_SECRET && manifest_record_key(i))
        keys.push_back(manifest_record_key(i));
  }
  if (pass != 0) seen[app] = keys;
  return keys;
}
