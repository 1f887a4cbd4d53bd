// Updates, simulated: the "server" is /host/update.conf in the root
//   app=<version>        the app version on offer on the stable channel
//   app_test=<version>   on the test channel
//   sys=<build> commit=<hash> sysver=<text>, and note=<text> lines
//   fail=<what>          check, install, rollback, syscheck or sysinstall fail
// The installed state lives in /var/travin/update.
#include <cstdio>
#include <cstdlib>

#include "host/host.h"
#include "host/travin/travin.h"

namespace {

// Answers update requests for the app and the system from two text records: a saved state and a
// file that plays the server. Status requests format the state, while actions pass a permission
// check and the simulated failure before they touch it. Each action loads a copy of the state,
// changes it and saves it through finish(), so an action that fails leaves the saved record as it
// was. The phase fields carry the order of calls: an install needs an earlier check that found
// something newer. A system install takes a second step through travin_update_confirmed().
constexpr const char* UPDATE = "/var/travin/update";
constexpr const char* SERVER = "/host/update.conf";
constexpr const char* INSTALLED_APP = "1.4.2";
constexpr const char* INSTALLED_SYS = "412";

// The starting values are built in memory when the record reads as empty; they reach the file with
// the first action that ends in finish(), so a status request writes nothing.
std::string state() {
  std::string s = travin_read(UPDATE);
  if (s.empty()) {
    travin_record_put(&s, "here", INSTALLED_APP);
    travin_record_put(&s, "there", "0");
    travin_record_put(&s, "phase", "idle");
    travin_record_put(&s, "syshere", INSTALLED_SYS);
    travin_record_put(&s, "sysphase", "idle");
    travin_record_put(&s, "sysver", std::string("ivra 0.9 build ") + INSTALLED_SYS);
  }
  return s;
}

std::string get(const std::string& s, const char* key) { return travin_record_get(s, key); }

// The checked value of a setting (its default when unset or damaged).
std::string setting(const char* key, const char* fallback) {
  std::string v = travin_setting(key);
  return v.empty() ? fallback : v;
}

// Versions of dotted numbers, compared part by part.
bool newer(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    long x = atol(a.c_str() + i), y = atol(b.c_str() + j);
    if (x != y) return x > y;
    i = a.find('.', i);
    j = b.find('.', j);
    i = i == std::string::npos ? a.size() : i + 1;
    j = j == std::string::npos ? b.size() : j + 1;
  }
  return false;
}

std::string now_text() {
  // Plain division of the epoch seconds, with no time zone applied: 90061 gives "day 1 01:01".
  int64_t t = host_clock_epoch_now();
  char buf[32];
  snprintf(buf, sizeof buf, "%02lld:%02lld", (long long)(t / 3600 % 24), (long long)(t / 60 % 60));
  int64_t days = t / 86400;
  return "day " + std::to_string(days) + " " + buf;
}

std::string finish(const TravinRequest& r, const std::string& what, const std::string& s, const std::string& line) {
  travin_write(UPDATE, s);
  travin_count(r.client, "writes");
  travin_audit(r.client, "update", what, "allow", "ok");
  return "ok " + line + "\n";
}

std::string fail(const TravinRequest& r, const std::string& what, const char* result, const std::string& line) {
  // The audit entry says "allow" because the permission check has already passed; the failure is
  // in the result field.
  travin_audit(r.client, "update", what, "allow", result);
  return "err " + line + "\n";
}

std::string status() {
  std::string s = state();
  return "ok\nhere=" + get(s, "here") + "\nthere=" + get(s, "there") + "\ntime=" + get(s, "time") +
         "\nphase=" + get(s, "phase") + "\nchannel=" + setting("update.channel", "stable") +
         "\nauto=" + setting("update.auto", "true") + "\nbusy=0\n";
}

std::string sysstatus() {
  std::string s = state(), server = travin_read(SERVER);
  std::string out = "ok\nver=" + get(s, "sysver") + "\nhere=" + get(s, "syshere") + "\nthere=" + get(s, "systhere") +
                    "\ncommit=" + get(s, "syscommit") + "\nphase=" + get(s, "sysphase") +
                    "\nchannel=" + setting("update.channel", "stable") + "\n";
  if (get(s, "sysphase") == "available") {
    size_t pos = 0;
    while ((pos = server.find("note=", pos)) != std::string::npos) {
      size_t end = server.find('\n', pos);
      // A match counts at the start of a line, so "footnote=x" is passed over. On a last line
      // without a line break, end is npos and substr takes the rest of the text.
      if (pos == 0 || server[pos - 1] == '\n') out += server.substr(pos, end - pos) + "\n";
      // Searching on from the line's end keeps a second "note=" within one line from being listed
      // as a note of its own.
      pos = end == std::string::npos ? server.size() : end;
    }
  }
  return out;
}

}  // namespace

std::string travin_update_call(const TravinRequest& r, const std::string& what) {
  if (what == "status" || what == "sysstatus") {
    if (!travin_allowed(r.client, "update", TRAVIN_READ)) return "err denied update\n";
    travin_count(r.client, "reads");
    return what == "status" ? status() : sysstatus();
  }
  static const char* const actions[] = {"check", "install", "rollback", "syscheck", "sysinstall"};
  bool known = false;
  for (const char* a : actions) known = known || what == a;
  // Unknown names stop here, before one can become part of a permission name below.
  if (!known) return "err unknown request\n";
  // Each action has its own permission, such as "update.install", apart from the "update" read
  // permission that the status requests use.
  if (!travin_allowed(r.client, "update." + what, TRAVIN_WRITE)) {
    travin_count(r.client, "denied");
    travin_audit(r.client, "update", what, "deny", "denied");
    return "err denied update\n";
  }
  std::string server = travin_read(SERVER);
  if (travin_record_get(server, "fail") == what) return fail(r, what, "failed", what + " failed on the server");
  std::string s = state();
  if (what == "check") {
    bool test = setting("update.channel", "stable") == "test";
    std::string offer = travin_record_get(server, test ? "app_test" : "app");
    // With nothing on offer the installed version stands in for the offer, so newer() is false and
    // the phase becomes "current".
    if (offer.empty()) offer = get(s, "here");
    travin_record_put(&s, "there", offer);
    travin_record_put(&s, "time", now_text());
    travin_record_put(&s, "phase", newer(offer, get(s, "here")) ? "found" : "current");
    return finish(r, what, s, "checked there=" + offer);
  }
  if (what == "install") {
    // Installing moves the phase on to "installed", so a second install is refused until another
    // check finds something newer.
    if (get(s, "phase") != "found") return fail(r, what, "nothing", "nothing to install");
    // Must come before "here" is overwritten: from 1.4.2 to 1.5.0, previous keeps 1.4.2 for the
    // rollback.
    travin_record_put(&s, "previous", get(s, "here"));
    travin_record_put(&s, "here", get(s, "there"));
    travin_record_put(&s, "phase", "installed");
    return finish(r, what, s, "installed " + get(s, "here"));
  }
  if (what == "rollback") {
    if (get(s, "previous").empty()) return fail(r, what, "nothing", "nothing to roll back");
    travin_record_put(&s, "here", get(s, "previous"));
    // Clearing it after the copy allows one step back per install; a second rollback finds
    // nothing.
    travin_record_put(&s, "previous", "");
    travin_record_put(&s, "phase", "rolledback");
    return finish(r, what, s, "rolled back to " + get(s, "here"));
  }
  if (what == "syscheck") {
    std::string offer = travin_record_get(server, "sys");
    if (offer.empty()) offer = get(s, "syshere");
    bool available = newer(offer, get(s, "syshere"));
    travin_record_put(&s, "systhere", offer);
    // Emptied when no newer build is offered, so sysstatus() doesn't show the commit of an earlier
    // offer.
    travin_record_put(&s, "syscommit", available ? travin_record_get(server, "commit") : "");
    travin_record_put(&s, "sysphase", available ? "available" : "current");
    return finish(r, what, s, "checked build " + offer);
  }
  // sysinstall: replaces the system, so it is always confirmed.
  if (get(s, "sysphase") != "available") return fail(r, what, "nothing", "nothing to install");
  // Nothing is installed or saved here; the state changes in travin_update_confirmed().
  return travin_ask(r, "sysinstall", "sysinstall");
}

std::string travin_update_confirmed(const TravinRequest& r, const std::string& action) {
  if (action != "sysinstall") return "err confirmation no longer valid\n";
  std::string s = state();
  // Looked at again because the state may have changed since the question was asked: a later
  // syscheck may have found nothing newer, or the build may already be installed.
  if (get(s, "sysphase") != "available") return fail(r, action, "nothing", "nothing to install");
  // The build comes from the state saved by the last syscheck, while the version text is read from
  // the server file now, with a text made from the build number when that is empty.
  std::string build = get(s, "systhere");
  std::string ver = travin_record_get(travin_read(SERVER), "sysver");
  travin_record_put(&s, "syshere", build);
  travin_record_put(&s, "sysver", ver.empty() ? "ivra 0.9 build " + build : ver);
  travin_record_put(&s, "sysphase", "installed");
  return finish(r, action, s, "installed build " + build);
}
