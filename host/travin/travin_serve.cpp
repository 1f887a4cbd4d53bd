// One request: who sent it and what it asks. A request is a command line and
// pair lines; the client is the program the kernel vouched for.
#include <cstdlib>
#include <cstring>

#include "host/travin/travin.h"

namespace {

// Turns the text of a request into the text of its answer. travin_request splits the text into a
// command and its pair lines, picks a handler by the command and returns what the handler says,
// all between travin_request_begin and travin_request_end so that a state file is looked at once
// per request. travin_client_of derives the name that rights and audit lines go by from a
// program's path, and travin_refuse_sender audits and answers a request without dispatching it.
constexpr size_t VERB_MAX = 32;

// The first line is the command even when it is empty, and a newline at the end adds no further
// line. Empty text leaves the command empty, which dispatch answers as unknown.
TravinRequest parse(const std::string& client, const std::string& text) {
  TravinRequest r;
  r.client = client;
  size_t pos = 0;
  bool first = true;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (first) r.command = line;
    else r.lines.push_back(line);
    first = false;
  }
  return r;
}

bool starts(const std::string& s, const char* prefix) { return s.compare(0, strlen(prefix), prefix) == 0; }

std::string dispatch(const TravinRequest& r) {
  const std::string& c = r.command;
  if (c == "call settings.get") return travin_settings_get(r);
  if (c == "call settings.set") return travin_settings_set(r);
  if (c == "call settings.list") return travin_settings_list(r);
  if (c == "call settings.net.fixed") return travin_net_fixed(r);
  if (starts(c, "call settings.update.")) return travin_update_call(r, c.substr(strlen("call settings.update.")));
  if (starts(c, "confirm ")) return travin_confirm(r, c.substr(8));
  if (c == "undo") return travin_undo(r);
  if (starts(c, "audit ")) {
    travin_count(r.client, "reads");
    return travin_audit_list((unsigned)atoi(c.c_str() + 6));
  }
  if (c == "rights") {
    travin_count(r.client, "reads");
    return travin_rights_list();
  }
  if (starts(c, "revoke ") || starts(c, "block ") || starts(c, "grant ")) return travin_rights_change(r);
  std::string answer;
  // Apps are asked last, so a command matched above never reaches them.
  if (starts(c, "call ") && travin_app_call(r, c.substr(5), &answer)) return answer;
  return "err unknown request\n";
}

bool program_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.';
}

}  // namespace

bool travin_client_of(const char* program, std::string* client) {
  std::string p = program ? program : "";
  std::string name;
  if (p.compare(0, 5, "/bin/") == 0) {
    name = p.substr(5);
  } else if (p.compare(0, 6, "/apps/") == 0 && p.find('/', 6) != std::string::npos) {
    // "/apps/notes/run" has its next slash at 11, so the name is the 5 characters "notes";
    // "/apps/notes" alone is refused.
    name = p.substr(6, p.find('/', 6) - 6);
  } else {
    return false;
  }
  // A name is one word of the files and answers it appears in.
  if (name.empty() || name.size() > 40) return false;
  for (char c : name)
    if (!program_char(c)) return false;
  *client = name;
  return true;
}

std::string travin_request(const std::string& client, const std::string& text, uint64_t pass) {
  travin_request_begin(pass);
  std::string answer = dispatch(parse(client, text));
  travin_request_end();
  return answer;
}

std::string travin_refuse_sender(const std::string& text, const char* why) {
  travin_request_begin();
  std::string verb = text.substr(0, text.find_first_of(" \n"));
  // No client can be named "?", because program_char does not accept it.
  travin_audit("?", verb.substr(0, VERB_MAX), "-", "deny", why);
  travin_request_end();
  return std::string("err sender ") + why + "\n";
}
