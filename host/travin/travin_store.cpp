// The service's small persistent records and the request's pair lines.
#include <cstdlib>

#include "host/host.h"
#include "host/root_files.h"
#include "host/travin/travin.h"

namespace {
constexpr const char* STATE = "/var/travin/state";
constexpr size_t RECORD_MAX = 1 << 20;
}  // namespace

bool travin_pair(const TravinRequest& r, const char* name, std::string* value) {
  std::string prefix = std::string(name) + "=";
  for (const std::string& line : r.lines)
    if (line.compare(0, prefix.size(), prefix) == 0) {
      *value = line.substr(prefix.size());
      return true;
    }
  return false;
}

std::string travin_read(const std::string& path) {
  std::string text;
  root_file_read(path.c_str(), &text, RECORD_MAX);
  return text;
}

bool travin_write(const std::string& path, const std::string& text) { return root_file_replace(path.c_str(), text); }

std::string travin_record_get(const std::string& text, const std::string& key) {
  std::string prefix = key + "=";
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    if (text.compare(pos, prefix.size(), prefix) == 0) return text.substr(pos + prefix.size(), end - pos - prefix.size());
    pos = end + 1;
  }
  return "";
}

void travin_record_put(std::string* text, const std::string& key, const std::string& value) {
  std::string prefix = key + "=", out;
  bool done = false;
  size_t pos = 0;
  while (pos < text->size()) {
    size_t end = text->find('\n', pos);
    if (end == std::string::npos) end = text->size();
    std::string line = text->substr(pos, end - pos);
    pos = end + 1;
    if (line.compare(0, prefix.size(), prefix) == 0) {
      if (done) continue;
      line = prefix + value;
      done = true;
    }
    if (!line.empty()) out += line + "\n";
  }
  if (!done) out += prefix + value + "\n";
  *text = out;
}

uint64_t travin_next_id() {
  std::string state = travin_read(STATE);
  uint64_t id = strtoull(travin_record_get(state, "next_id").c_str(), nullptr, 10);
  if (id == 0) id = 1;
  travin_record_put(&state, "next_id", std::to_string(id + 1));
  travin_write(STATE, state);
  return id;
}

int64_t travin_time_hundredths() {
  std::string state = travin_read(STATE);
  int64_t now = host_clock_epoch_now();
  std::string epoch = travin_record_get(state, "epoch");
  if (epoch.empty()) {
    travin_record_put(&state, "epoch", std::to_string(now));
    travin_write(STATE, state);
    return 0;
  }
  return (now - atoll(epoch.c_str())) * 100;
}
