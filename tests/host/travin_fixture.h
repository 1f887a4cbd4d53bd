// The settings service (travin) in its own process on a test root, asked as
// the pages ask it: by the program /bin/settings of the root (a copy of the
// request tool), which the service knows as the client "settings".
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "lib/base/bus_client.h"
#include "tests/support/bus_service.h"
#include "tests/support/temp_root.h"

struct Pair {
  const char* key;
  std::string value;
};

class TravinTest : public ::testing::Test {
 protected:
  TempRoot root;
  BusService service{root};

  void SetUp() override {
    root.populate_default();
    install_program(root, "/bin/settings", busreq_binary());
    allow_self();
  }
  // The client the requests come from.
  std::string own_client() const { return "settings"; }
  // The settings program may write every key and the rights.
  void allow_self(const std::string& more = "") {
    root.write("/var/travin/rights", "rule 1 allow settings settings.* write permanent\n"
                                     "rule 2 deny post * permanent\ndryfirst quillo\n" + more);
  }
  void start() { ASSERT_TRUE(service.start_service()) << "is " << root_program_binary("travin") << " built?"; }

  // Sends a request as the program at a Linux path; the bus result, and the
  // answer in `answer`.
  u64 call_at(const std::string& linux_path, const std::string& command, std::vector<Pair> pairs = {}) {
    std::vector<std::string> lines{command};
    for (const Pair& p : pairs) lines.push_back(std::string(p.key) + "=" + p.value);
    BusReply r = bus_request_as(root, linux_path, lines);
    answer = r.text;
    sender_pid = r.pid;
    return r.rc < 0 ? 99 : (u64)r.rc;
  }
  // The same as the program at a path inside the root.
  u64 call_as(const std::string& program, const std::string& command, std::vector<Pair> pairs = {}) {
    return call_at(root.host_path(program), command, std::move(pairs));
  }
  u64 call(const std::string& command, std::vector<Pair> pairs = {}) {
    return call_as("/bin/settings", command, std::move(pairs));
  }
  std::string value_of(const char* key) {
    EXPECT_EQ(call("call settings.get", {{"key", key}}), BUS_OK) << answer;
    std::string v = line_starting("value=");
    return v.empty() ? "<none>" : v.substr(6);
  }
  // Line n of the answer (from 0) without its line feed.
  std::string line(size_t n) const {
    size_t pos = 0;
    for (size_t i = 0; i < n; i++) {
      pos = answer.find('\n', pos);
      if (pos == std::string::npos) return "<none>";
      pos++;
    }
    if (pos >= answer.size()) return "<none>";
    size_t end = answer.find('\n', pos);
    return answer.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
  }
  std::string line_starting(const std::string& prefix) const {
    for (size_t i = 0; line(i) != "<none>"; i++)
      if (line(i).rfind(prefix, 0) == 0) return line(i);
    return "";
  }
  // The clients file once it holds `text` (at most 10 s): the service writes
  // its counters once the answers of the requests that came together are out.
  std::string clients_file_holding(const std::string& text) {
    std::string now;
    for (int i = 0; i < 5000; i++) {
      now = root.read("/var/travin/clients");
      if (now.find(text) != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return now;
  }
  // The decimal id of a "confirm <id>" answer.
  std::string confirm_id() const { return answer.substr(8, answer.find('\n') - 8); }
  std::vector<std::string> audit_lines() {
    EXPECT_EQ(call("audit 40"), BUS_OK);
    std::vector<std::string> out;
    for (size_t i = 1; line(i) != "<none>"; i++) out.push_back(line(i));
    return out;
  }

  std::string answer;
  long sender_pid = 0;
};
