// The message catalogues of a test root, read as the catalogue's file
// format states (key, "=", text; "#" comments; "\n" and "\t" escapes): the
// languages it has and each language's own texts.
#pragma once
#include <dirent.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_root.h"

// The language folders under /usr/share/locale that hold a catalogue.
inline std::vector<std::string> catalogue_languages(const TempRoot& root) {
  std::vector<std::string> out;
  DIR* d = opendir(root.host_path("/usr/share/locale").c_str());
  while (d) {
    dirent* e = readdir(d);
    if (!e) break;
    std::string code = e->d_name;
    if (code[0] != '.' && root.exists("/usr/share/locale/" + code + "/messages")) out.push_back(code);
  }
  if (d) closedir(d);
  return out;
}

// The texts of one language's own file by key (keys the program can hold:
// at most 47 bytes).
inline std::map<std::string, std::string> catalogue_texts(const TempRoot& root, const std::string& code) {
  std::map<std::string, std::string> out;
  std::istringstream in(root.read("/usr/share/locale/" + code + "/messages"));
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    while (!key.empty() && key[0] == ' ') key.erase(0, 1);
    if (key.empty() || key.size() > 47) continue;
    std::string raw = line.substr(eq + 1), text;
    if (!raw.empty() && raw[0] == ' ') raw.erase(0, 1);
    for (size_t i = 0; i < raw.size(); i++) {
      if (raw[i] == '\\' && i + 1 < raw.size()) {
        char e = raw[++i];
        text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
      } else {
        text += raw[i];
      }
    }
    out[key] = text;
  }
  return out;
}
