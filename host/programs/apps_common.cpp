/*
 * Turns the app folders and the text files around them into names, rights masks and usage figures.
 * Lookups under /apps go through apps_folder, which admits a name only after apps_name_ok has
 * passed it. Rights travel as 64-bit masks with one bit per entry of right_name_at, and
 * apps_right_bit translates the words found in files into those bits. Nothing is kept between
 * calls; the files are read afresh.
 */
#include "host/programs/apps_common.h"

#include <algorithm>
#include <sstream>

#include "host/programs/sibling.h"
#include "host/root_files.h"
#include "lib/base/rights.h"

namespace {
std::vector<std::string> words(const std::string& line) { return root_text_words(line); }
}  // namespace

// Neither a slash nor a dot can pass, so a name joined into a path stays one plain component.
bool apps_name_ok(const std::string& name) {
  if (name.empty() || name.size() > 40) return false;
  for (char ch : name)
    if (!((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_')) return false;
  return true;
}

std::string apps_folder(const std::string& name) {
  if (!apps_name_ok(name)) return "";
  // The .ivp form wins when both exist; once that folder is gone, the same call finds the .prog
  // one.
  for (const char* ext : {".ivp", ".prog"}) {
    std::string p = "/apps/" + name + ext;
    if (root_is_dir(p.c_str())) return p;
  }
  return "";
}

std::vector<std::string> apps_installed_names() {
  std::vector<std::string> out;
  std::string names;
  sibling_list_dir("/apps", &names);
  std::istringstream in(names);
  std::string n;
  while (std::getline(in, n)) {
    // The last dot splits the entry: a.b.prog gives the base a.b, which apps_folder then refuses
    // for its dot.
    size_t dot = n.rfind('.');
    if (dot == std::string::npos) continue;
    std::string base = n.substr(0, dot), ext = n.substr(dot);
    if ((ext != ".prog" && ext != ".ivp") || apps_folder(base).empty()) continue;
    bool seen = false;
    // An app present as both x.ivp and x.prog is listed once.
    for (const std::string& o : out) seen = seen || o == base;
    if (!seen) out.push_back(base);
  }
  std::sort(out.begin(), out.end());  // the same order on every file system
  return out;
}

int apps_right_bit(const std::string& name) {
  for (uint64_t b = 0; b < RIGHT_COUNT; b++)
    if (name == right_name_at(b)) return (int)b;
  return -1;
}

uint64_t apps_granted(const std::string& name) {
  std::string text;
  root_file_read(APPS_RIGHTS, &text, 1 << 16);
  std::istringstream in(text);
  std::string line;
  uint64_t mask = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> w = words(line);
    if (w.empty() || w[0] != name) continue;
    // A later line for the same app replaces an earlier one instead of adding to it.
    mask = 0;
    for (size_t i = 1; i < w.size(); i++) {
      int bit = apps_right_bit(w[i]);
      if (bit >= 0) mask |= 1ull << bit;
    }
  }
  return mask;
}

uint64_t apps_declared(const std::string& name) {
  std::string folder = apps_folder(name), text;
  if (folder.empty() || !root_file_read((folder + "/RIGHTS").c_str(), &text, 4096)) return APPS_NO_MANIFEST;
  uint64_t mask = 0;
  for (const std::string& w : words(text)) {
    int bit = apps_right_bit(w);
    if (bit >= 0) mask |= 1ull << bit;
  }
  return mask;
}

bool apps_granted_set(const std::string& name, uint64_t mask) {
  std::string text, out;
  root_file_read(APPS_RIGHTS, &text, 1 << 16);
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> w = words(line);
    // This app's old lines are all dropped, so at most one remains after the write.
    if (w.empty() || w[0] == name) continue;
    out += line + "\n";
  }
  // A zero mask writes no line, which apps_granted reads back as 0.
  if (mask != 0) {
    out += name;
    for (uint64_t b = 0; b < RIGHT_COUNT; b++)
      if (mask & (1ull << b)) out += std::string(" ") + right_name_at(b);
    out += "\n";
  }
  return root_file_replace(APPS_RIGHTS, out);
}

std::string apps_usage(const std::string& name, const char* key) {
  std::string folder = apps_folder(name), text;
  if (folder.empty()) return "0";
  root_file_read((folder + "/USAGE").c_str(), &text, 4096);
  std::istringstream in(text);
  std::string line, prefix = std::string(key) + "=";
  std::string value = "0";
  // The last match wins, and the "=" in the prefix keeps cpu from matching cpus=1.
  while (std::getline(in, line))
    if (line.compare(0, prefix.size(), prefix) == 0) value = line.substr(prefix.size());
  return value;
}
