// The audit log: one line per change the service decided on,
//   t=<hundredths> client=<name> verb=<verb> action=<what> decision=<d> result=<r> [count=<n>]
// A repeat of the last entry raises its count instead of adding a line.
// Past AUDIT_MAX lines the older half is dropped and the rotation count
// rises.
#include <cstdlib>

#include "host/root_files.h"
#include "host/travin/travin.h"

namespace {

constexpr const char* AUDIT = "/var/travin/audit";
constexpr const char* STATE = "/var/travin/state";
constexpr size_t AUDIT_MAX = 200;
constexpr unsigned LIST_MAX = 200;

constexpr size_t FIELD_MAX = 64;

// A value as one printable word: blanks would split the line's fields, an
// "=" would start a field of its own, control bytes would reach the reader.
std::string word(const std::string& s) { return s.empty() ? "-" : travin_escape(s, FIELD_MAX); }

// A line as it is answered: control bytes and bytes past ASCII (a file
// written by an older service may hold them) as \xHH.
std::string printable(const std::string& line) {
  static const char HEX[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : line) {
    if (c >= 0x20 && c < 0x7f) {
      out += (char)c;
    } else {
      out += "\\x";
      out += HEX[c >> 4];
      out += HEX[c & 15];
    }
  }
  return out;
}

std::vector<std::string> lines_of(const std::string& text) { return root_text_lines(text); }

}  // namespace

void travin_audit(const std::string& client, const std::string& verb, const std::string& action,
                  const std::string& decision, const std::string& result) {
  std::string body = "client=" + word(client) + " verb=" + word(verb) + " action=" + word(action) +
                     " decision=" + word(decision) + " result=" + word(result);
  std::vector<std::string> lines = lines_of(travin_read(AUDIT));
  std::string t = "t=" + std::to_string(travin_time_hundredths()) + " ";
  bool repeat = false;
  if (!lines.empty()) {
    std::string& last = lines.back();
    size_t at = last.find(" client=");
    size_t count_at = last.find(" count=");
    std::string last_body = at == std::string::npos ? "" : last.substr(at + 1, count_at == std::string::npos ? std::string::npos : count_at - at - 1);
    if (last_body == body) {
      long count = count_at == std::string::npos ? 1 : atol(last.c_str() + count_at + 7);
      last = t + body + " count=" + std::to_string(count + 1);
      repeat = true;
    }
  }
  if (!repeat) lines.push_back(t + body);
  if (lines.size() > AUDIT_MAX) {
    lines.erase(lines.begin(), lines.begin() + (long)(AUDIT_MAX / 2));
    std::string state = travin_read(STATE);
    long rotations = atol(travin_record_get(state, "rotations").c_str()) + 1;
    travin_record_put(&state, "rotations", std::to_string(rotations));
    travin_write(STATE, state);
  }
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  travin_write(AUDIT, text);
}

std::string travin_audit_list(unsigned count) {
  if (count > LIST_MAX) count = LIST_MAX;
  std::vector<std::string> lines = lines_of(travin_read(AUDIT));
  size_t first = lines.size() > count ? lines.size() - count : 0;
  std::string out = "ok\n";
  for (size_t i = first; i < lines.size(); i++) out += printable(lines[i]) + "\n";
  std::string rotations = travin_record_get(travin_read(STATE), "rotations");
  out += "rotations=" + printable(rotations.empty() ? std::string("0") : rotations) + "\n";
  return out;
}
