// /bin/konto: accounts with online providers, as the accounts page runs it.
//   konto anbieter
//   konto anmelden --anbieter=P --kennung=L [--bereich=T] [--code]
//   konto anmelden --anbieter=P --device [--continue] [--exchange]
//   konto abmelden --kennung ID
// Secrets come on the standard input, never on the command line, where any
// local user could read them while the tool runs: the password on its first
// line and, with --code, the one-time code on its second; with --continue
// the device sign-in's token on its first. A secret given as an argument
// ("--code=C", "--continue=TOKEN") is a malformed call.
// Answers are lines "konto: <key> = <value>". Exit status: 0 done, 1
// refused, 2 malformed call, 11 a device code waits to be confirmed.
//
// The providers' side is simulated in the root:
//   /etc/konto/anbieter   provider names, one a line (else a built-in list)
//   /host/konto.users     "<provider> <login> <sha-256 of the password, hex> [<code>]"
//   /host/konto.conf      device=auto|manual|deny, exchange=ok|denied|offline,
//                         exchange_key=exchange|tausch (the key of the booking
//                         answer), hinweis=<text> (the hint of a refused
//                         booking; else the catalogue's "konto.hint.noscope"
//                         in the user's language, the text the accounts page
//                         compares it with)
//   /host/konto.approved  the device code confirmed elsewhere (device=manual)
// Accounts go to /etc/konten (TAB-separated: id, provider, tenant, kind,
// login); a device sign-in waits in /var/konto/device; a booking with
// --exchange leaves the account id in /var/marvotelin/account.
#include <cstring>
#include <sstream>
#include <vector>

#include "host/host.h"
#include "host/programs/sibling.h"
#include "host/root_files.h"
#include "lib/auth/sha256.h"
#include "lib/base/msg.h"

namespace {

constexpr const char* ACCOUNTS = "/etc/konten";
constexpr const char* DEVICE = "/var/konto/device";
constexpr const char* BOOKING = "/var/marvotelin/account";
constexpr const char* DEVICE_URL = "https://konto.ivra.example/geraet";
constexpr const char* BUILTIN_PROVIDERS = "ivra-konto\npost.example\nkalender.example\n";
constexpr size_t DEVICE_WAIT_MAX = 8;

enum Exit { EXIT_OK = 0, EXIT_REFUSED = 1, EXIT_USAGE = 2, EXIT_PENDING = 11 };

struct Args {
  std::string provider, login, tenant, code, token;
  bool device = false, exchange = false, has_code = false, has_token = false;
};

// Line n (from 0) of the standard input, without its line feed.
std::string stdin_line(const std::string& text, size_t n) {
  size_t start = 0;
  for (; n > 0; n--) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) return "";
    start = end + 1;
  }
  return text.substr(start, text.find('\n', start) - start);
}

void answer(const std::string& key, const std::string& value) { sibling_out("konto: " + key + " = " + value + "\n"); }

std::string read_text(const char* path) {
  std::string t;
  root_file_read(path, &t, 1 << 16);
  return t;
}

std::vector<std::string> lines(const std::string& text) { return root_text_lines(text); }

std::vector<std::string> words(const std::string& line) { return root_text_words(line); }

std::string conf(const char* key, const char* fallback) {
  for (const std::string& l : lines(read_text("/host/konto.conf")))
    if (l.compare(0, strlen(key) + 1, std::string(key) + "=") == 0) return l.substr(strlen(key) + 1);
  return fallback;
}

std::vector<std::string> providers() {
  std::string t = read_text("/etc/konto/anbieter");
  return lines(t.empty() ? BUILTIN_PROVIDERS : t);
}

bool known_provider(const std::string& p) {
  for (const std::string& q : providers())
    if (q == p) return true;
  return false;
}

// A value fit for one TAB-separated field.
bool field_ok(const std::string& v) {
  if (v.size() > 80) return false;
  for (char ch : v)
    if (ch == '\t' || ch == '\n' || ch == '\r' || ch == 0) return false;
  return true;
}

std::string sha256_hex(const std::string& text) {
  uint8_t d[SHA256_DIGEST];
  sha256(text.data(), text.size(), d);
  std::string out;
  static const char* hex = "0123456789abcdef";
  for (uint8_t b : d) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

// Constant time over the length of the stored digest.
bool same_digest(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned diff = 0;
  for (size_t i = 0; i < a.size(); i++) diff |= (unsigned)(a[i] ^ b[i]);
  return diff == 0;
}

// Adds an account (or renews the one of that provider and login); its id.
std::string account_add(const std::string& provider, const std::string& tenant, const char* kind,
                        const std::string& login) {
  std::string kept, id;
  for (const std::string& l : lines(read_text(ACCOUNTS))) {
    std::vector<std::string> f;
    std::stringstream in(l);
    std::string part;
    while (std::getline(in, part, '\t')) f.push_back(part);
    if (f.size() >= 5 && f[1] == provider && f[4] == login) {
      id = f[0];
      continue;
    }
    kept += l + "\n";
  }
  if (id.empty()) id = "k-" + sibling_random_hex(4);
  kept += id + "\t" + provider + "\t" + tenant + "\t" + kind + "\t" + login + "\n";
  root_file_replace(ACCOUNTS, kept);
  return id;
}

// The hint of a booking refused for want of access, in the language the
// settings program shows.
std::string noscope_hint() {
  msg_init();
  return msg_text("konto.hint.noscope");
}

int list_providers() {
  for (const std::string& p : providers()) answer("anbieter_name", p);
  return EXIT_OK;
}

int password_login(const Args& a, const std::string& stdin_text) {
  if (a.login.empty() || !field_ok(a.login) || !field_ok(a.tenant)) {
    answer("text", "Kennung fehlt");
    return EXIT_USAGE;
  }
  std::string password = stdin_line(stdin_text, 0);
  bool ok = false;
  for (const std::string& l : lines(read_text("/host/konto.users"))) {
    std::vector<std::string> w = words(l);
    if (w.size() < 3 || w[0] != a.provider || w[1] != a.login) continue;
    ok = !password.empty() && same_digest(w[2], sha256_hex(password)) && (w.size() < 4 || w[3] == a.code);
  }
  if (!ok) {
    answer("text", "Anmeldung abgelehnt");
    return EXIT_REFUSED;
  }
  std::string id = account_add(a.provider, a.tenant, "passwort", a.login);
  answer("kennung", id);
  answer("text", "angemeldet als " + a.login);
  return EXIT_OK;
}

void show_code(const std::string& code, const std::string& token) {
  answer("code", code);
  answer("url", DEVICE_URL);
  answer("zwischen", token);
  answer("text", "Code auf einem anderen Geraet bestaetigen");
}

int device_login(const Args& a) {
  std::string wait = read_text(DEVICE);
  if (!a.has_token) {
    // A new sign-in: a code to confirm elsewhere and a token for the next call.
    std::string code = sibling_random_digits(8), token = sibling_random_hex(16);
    std::vector<std::string> old = lines(wait);
    std::string text;
    for (size_t i = old.size() >= DEVICE_WAIT_MAX ? old.size() - DEVICE_WAIT_MAX + 1 : 0; i < old.size(); i++)
      text += old[i] + "\n";
    text += token + " " + code + " " + a.provider + "\n";
    root_file_replace(DEVICE, text, 0600);
    show_code(code, token);
    return EXIT_PENDING;
  }
  std::string code, provider, kept;
  for (const std::string& l : lines(wait)) {
    std::vector<std::string> w = words(l);
    if (w.size() == 3 && w[0] == a.token && w[1].size() >= 4) {
      code = w[1];
      provider = w[2];
    } else {
      kept += l + "\n";
    }
  }
  if (code.empty() || provider != a.provider) {
    answer("text", "Geraeteanmeldung unbekannt");
    return EXIT_REFUSED;
  }
  std::string mode = conf("device", "auto");
  std::string approved = read_text("/host/konto.approved");
  approved = approved.substr(0, approved.find('\n'));
  if (mode == "manual" && approved != code) {
    show_code(code, a.token);
    return EXIT_PENDING;
  }
  root_file_replace(DEVICE, kept, 0600);
  if (mode == "deny") {
    answer("text", "Geraeteanmeldung abgelehnt");
    return EXIT_REFUSED;
  }
  std::string id = account_add(provider, "", "geraet", "geraet-" + code.substr(code.size() - 4));
  answer("kennung", id);
  answer("text", "Geraet angemeldet");
  if (a.exchange) {
    std::string result = conf("exchange", "ok");
    if (result == "ok") root_file_replace(BOOKING, id + "\n");
    answer(conf("exchange_key", "exchange") == "tausch" ? "tausch" : "exchange", result);
    if (result == "denied") answer("hinweis", conf("hinweis", noscope_hint().c_str()));
  }
  return EXIT_OK;
}

int sign_out(const std::string& id) {
  std::string kept;
  bool found = false;
  for (const std::string& l : lines(read_text(ACCOUNTS))) {
    if (l.substr(0, l.find('\t')) == id) {
      found = true;
      continue;
    }
    kept += l + "\n";
  }
  if (!found) {
    answer("text", "Konto unbekannt");
    return EXIT_REFUSED;
  }
  root_file_replace(ACCOUNTS, kept);
  std::string booked = read_text(BOOKING);
  if (booked.substr(0, booked.find('\n')) == id) root_file_replace(BOOKING, "");
  answer("text", "abgemeldet");
  return EXIT_OK;
}

bool option(const char* arg, const char* name, std::string* value) {
  size_t n = strlen(name);
  if (strncmp(arg, name, n) != 0) return false;
  *value = arg + n;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Sibling s{"konto", {}, {}};
  bool login = argc > 1 && !strcmp(argv[1], "anmelden");
  bool device = false, token = false;
  for (int i = 2; i < argc; i++) {
    device = device || !strcmp(argv[i], "--device");
    token = token || !strcmp(argv[i], "--continue");
  }
  int early = sibling_begin(&s, argc, argv, login && (!device || token) ? SIBLING_SECRET_STDIN : SIBLING_NO_STDIN);
  if (early >= 0) return early;
  if (argc < 2) return EXIT_USAGE;
  std::string verb = argv[1];
  if (verb == "anbieter" && argc == 2) return list_providers();
  if (verb == "abmelden") {
    if (argc == 4 && !strcmp(argv[2], "--kennung")) return sign_out(argv[3]);
    return EXIT_USAGE;
  }
  if (verb != "anmelden") return EXIT_USAGE;
  Args a;
  for (int i = 2; i < argc; i++) {
    const char* arg = argv[i];
    if (option(arg, "--anbieter=", &a.provider) || option(arg, "--kennung=", &a.login) ||
        option(arg, "--bereich=", &a.tenant))
      continue;
    if (!strcmp(arg, "--code")) a.has_code = true;
    else if (!strcmp(arg, "--continue")) a.has_token = true;
    else if (!strcmp(arg, "--device")) a.device = true;
    else if (!strcmp(arg, "--exchange")) a.exchange = true;
    else return EXIT_USAGE;
  }
  if (a.has_code) a.code = stdin_line(s.stdin_text, 1);
  if (a.has_token) a.token = stdin_line(s.stdin_text, 0);
  if (!known_provider(a.provider)) {
    answer("text", "Anbieter unbekannt");
    return EXIT_REFUSED;
  }
  return a.device ? device_login(a) : password_login(a, s.stdin_text);
}
