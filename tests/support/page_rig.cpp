/*
 * Runs the settings program inside the test process on a simulated window server and clock, feeds
 * it pointer and key input, and reads back its elements, pixels and output. Each action injects
 * its events and then runs main loop passes, so its effect is there when the call returns. The
 * program's port calls go through RigService, which answers bus requests from rules and stored
 * values or passes them to the host's service. Since the program's state is global,
 * page_rig_isolated runs each case in a fresh process and reports the results it sends back
 * through a pipe.
 */
#include "tests/support/page_rig.h"

#include <fcntl.h>
#include <gtest/gtest-spi.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/host.h"
#include "host/window_server.h"
#include "kernel/user/settings/main_loop.h"
#include "lib/wlib/event_loop.h"
#include "kernel/user/settings/overview_texts.h"
#include "kernel/user/settings/page_entry.h"
#include "kernel/user/settings/settings.h"
#include "lib/base/args.h"
#include "lib/base/bus_client.h"
#include "lib/base/bus_frame.h"
#include "lib/base/sys_abi.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/controls.h"
#include "lib/qexapp/popup_menu.h"
#include "lib/qexapp/table.h"
#include "lib/qexapp/text_entry.h"
#include "lib/qexapp/ui_state.h"
#include "lib/qexapp/ui_step.h"
#include "lib/qexapp/ui_tree.h"

namespace {

constexpr int64_t SERVICE_HANDLE = 7;  // what a look-up of the stand-in gives
constexpr uint64_t SERVICE_PID = 4242;
// A fixed number of passes rather than a loop until nothing is left, so a page that always has
// more work cannot hold up a test.
constexpr uint64_t SETTLE_PASSES = 4;
constexpr long HOST_ANSWER_WAIT_MS = 10000;  // real time the host's service may take

void pause_real_ms(long ms) {
  // Split for nanosleep: 1500 ms becomes 1 s and 500000000 ns.
  timespec t{ms / 1000, (ms % 1000) * 1000000};
  nanosleep(&t, nullptr);
}

// The lines of a request: the command, then "key=value" pairs.
std::string request_command(const std::string& request) { return request.substr(0, request.find('\n')); }

// Finds the first line that begins with the name and its "=", so "key" does not match a line
// "key2=a". A missing pair and an empty value both give an empty text.
std::string request_pair(const std::string& request, const std::string& name) {
  std::istringstream in(request);
  std::string line;
  std::getline(in, line);  // the command
  while (std::getline(in, line))
    if (line.compare(0, name.size() + 1, name + "=") == 0) return line.substr(name.size() + 1);
  return "";
}

}  // namespace

// ---- The service -----------------------------------------------------------------

void RigService::answer(const std::string& command, const std::string& text, const std::string& key) {
  // Rules are kept in the order they were added and the first match wins. An empty key matches
  // every key, so a rule for one key must be added before the general rule for the same command.
  rules_.push_back({command, key, text, false, 0});
}

// The request is still recorded, but no reply is ever queued for it.
void RigService::slow(const std::string& command, const std::string& key) {
  rules_.push_back({command, key, "", true, 0});
}

// The delay counts on the virtual clock from the moment the request's last frame is sent.
void RigService::late(const std::string& command, uint64_t delay_ms, const std::string& text, const std::string& key) {
  rules_.push_back({command, key, text, false, delay_ms});
}

// Tries the test's rules first, then behaves as a small store of settings kept in values_, so a
// value that was set is found by a later get.
std::string RigService::answer_for(const std::string& request, bool* silent, uint64_t* delay_ms) {
  std::string command = request_command(request), key = request_pair(request, "key");
  *silent = false;
  *delay_ms = 0;
  for (const Rule& r : rules_) {
    if (r.command != command || (!r.key.empty() && r.key != key)) continue;
    *silent = r.silent;
    *delay_ms = r.delay_ms;
    // A rule that accepts a set also stores the value, so later reads agree with the answer given.
    // A rule that refuses, or stays silent with its empty text, leaves the old value.
    if (command == "call settings.set" && r.text.compare(0, 2, "ok") == 0) values_[key] = request_pair(request, "value");
    return r.text;
  }
  if (command == "call settings.set") {
    values_[key] = request_pair(request, "value");
    return "ok\n";
  }
  if (command == "call settings.get") {
    auto v = values_.find(key);
    return v == values_.end() ? "err unknown key\n" : "ok\nvalue=" + v->second + "\n";
  }
  if (command == "call settings.list") {
    // The keys it holds under "<area>.", in the service's groups of three.
    std::string area = request_pair(request, "area"), body;
    size_t n = 0;
    for (const auto& [k, v] : values_) {
      // The dot belongs to the prefix: area "a" takes "a.x" but not "ab.x".
      if (k.compare(0, area.size() + 1, area + ".") != 0) continue;
      body += k + "=" + v + "\nclass harmless\n" + k + ".name=" + k + "\n";
      n++;
    }
    if (n == 0) return "err unknown area\n";
    return "ok\narea=" + area + " keys=" + std::to_string(n) + "\n" + body;
  }
  return "err unknown request\n";
}

// The arguments' meaning depends on op: for an open, b and c are the name and its length; for a
// send, b is the handle and c the frame; for a receive, b is the buffer, d an optional place for
// the sender and e the wait in milliseconds. Calls for other services or handles go on to the
// host.
int64_t RigService::standin_call(uint64_t op, uint64_t b, uint64_t c, uint64_t d, uint64_t e) {
  switch (op) {
    case BUS_OP_BIND:
      return 0;
    case BUS_OP_OPEN: {
      std::string name((const char*)b, (size_t)c);
      if (name != BUS_SERVICE_NAME) return host_port_pass(KSYS_PORT, op, b, c, d, e);
      return mode_ == ABSENT ? -ENOENT : SERVICE_HANDLE;
    }
    case BUS_OP_SEND: {
      if ((int64_t)b != SERVICE_HANDLE) return host_port_pass(KSYS_PORT, op, b, c, d, e);
      if (mode_ == ABSENT) return -ECONNREFUSED;
      const uint8_t* f = (const uint8_t*)c;
      if (f[BUS_OFF_MAGIC] != BUS_MAGIC || f[BUS_OFF_TYPE] != BUS_TYPE_REQUEST) return 0;
      // A first frame drops whatever was gathered before, so a request that was broken off does
      // not run into the next one.
      if (f[BUS_OFF_FLAGS] & BUS_FLAG_FIRST) gathering_.clear();
      gathering_.append((const char*)f + BUS_OFF_PAYLOAD, f[BUS_OFF_LENGTH] <= BUS_PAYLOAD_MAX ? f[BUS_OFF_LENGTH] : 0);
      // Until the last frame has come there is nothing to record or answer.
      if (!(f[BUS_OFF_FLAGS] & BUS_FLAG_LAST)) return 0;
      requests_.push_back(gathering_);
      bool silent;
      uint64_t delay;
      std::string text = answer_for(gathering_, &silent, &delay);
      if (silent) return 0;
      // The reply carries the request's id, which lets the client match the two.
      uint32_t id = bus_get_u32le(f, BUS_OFF_ID);
      uint64_t due = host_clock_ms() + delay;
      size_t sent = 0;
      bool first = true;
      // The test for first makes an empty answer still go out as one frame, marked both first and
      // last. A text one byte longer than BUS_PAYLOAD_MAX gives two frames: a full one marked
      // first and a one-byte one marked last.
      while (first || sent < text.size()) {
        size_t chunk = std::min<size_t>(BUS_PAYLOAD_MAX, text.size() - sent);
        Frame r{};
        r.bytes[BUS_OFF_MAGIC] = BUS_MAGIC;
        r.bytes[BUS_OFF_TYPE] = BUS_TYPE_REPLY;
        r.bytes[BUS_OFF_FLAGS] = (uint8_t)((first ? BUS_FLAG_FIRST : 0) | (sent + chunk >= text.size() ? BUS_FLAG_LAST : 0));
        r.bytes[BUS_OFF_LENGTH] = (uint8_t)chunk;
        bus_put_u32le(r.bytes, BUS_OFF_ID, id);
        memcpy(r.bytes + BUS_OFF_PAYLOAD, text.data() + sent, chunk);
        r.due_ms = due;
        inbox_.push_back(r);
        first = false;
        sent += chunk;
      }
      return 0;
    }
    case BUS_OP_RECEIVE: {
      // A wait with nothing due passes on the virtual clock, as the host's does.
      for (int look = 0; look < 2; look++) {
        // Only the front of the queue is looked at, so replies arrive in the order of their
        // requests and a late one holds back those behind it.
        if (!inbox_.empty() && inbox_.front().due_ms <= host_clock_ms()) {
          memcpy((void*)b, inbox_.front().bytes, BUS_FRAME_SIZE);
          inbox_.erase(inbox_.begin());
          if (d) {
            BusSender s{};
            s.handle = (uint64_t)SERVICE_HANDLE;
            s.pid = SERVICE_PID;
            // The structure was zeroed and the copy stops one byte short, so the name always ends
            // in a zero.
            strncpy(s.name, BUS_SERVICE_NAME, sizeof s.name - 1);
            memcpy((void*)d, &s, sizeof s);
          }
          return (int64_t)BUS_FRAME_SIZE;
        }
        // The whole wait passes in one step, then the queue is looked at once more. With the clock
        // at 0, a reply due at 300 and a wait of 500, the clock moves to 500 and the reply is
        // delivered. A wait of 0 only polls.
        if (look == 0 && e > 0) host_clock_advance_ms(e);
      }
      return 0;
    }
    default:
      return host_port_pass(KSYS_PORT, op, b, c, d, e);
  }
}

// The host's service runs in real time: while a request waits for its answer,
// a receive waits for it in real time instead of passing on the virtual clock.
int64_t RigService::host_receive(uint64_t b, uint64_t c, uint64_t d, uint64_t e) {
  // Each round polls the host without a wait and then sleeps 1 ms of real time, so the limit is
  // about HOST_ANSWER_WAIT_MS. With no request open, or after the limit, the receive goes to the
  // host with its own wait.
  for (long waited = 0; outstanding_ > 0 && waited < HOST_ANSWER_WAIT_MS; waited++) {
    int64_t r = host_port_pass(KSYS_PORT, BUS_OP_RECEIVE, b, c, d, 0);
    if (r > 0) {
      const uint8_t* f = (const uint8_t*)b;
      // Only the last frame of a reply closes a request. Other frames are handed on without
      // changing the count.
      if (f[BUS_OFF_TYPE] == BUS_TYPE_REPLY && (f[BUS_OFF_FLAGS] & BUS_FLAG_LAST)) outstanding_--;
      return r;
    }
    if (r < 0) return r;
    pause_real_ms(1);
  }
  return host_port_pass(KSYS_PORT, BUS_OP_RECEIVE, b, c, d, e);
}

// The hook for the program's system calls; user is the RigService given when the hook was set.
// Calls other than port calls always go straight to the host.
int64_t RigService::port_call(void* user, uint64_t nr, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e) {
  RigService* s = (RigService*)user;
  if (nr != KSYS_PORT) return host_port_pass(nr, a, b, c, d, e);
  if (s->mode_ != HOST) return s->standin_call(a, b, c, d, e);
  if (a == BUS_OP_RECEIVE) return s->host_receive(b, c, d, e);
  int64_t r = host_port_pass(nr, a, b, c, d, e);
  // A request counts as open only once its last frame was accepted, which is when an answer can be
  // expected. host_receive lowers the count again.
  if (a == BUS_OP_SEND && r == 0) {
    const uint8_t* f = (const uint8_t*)c;
    if (f[BUS_OFF_TYPE] == BUS_TYPE_REQUEST && (f[BUS_OFF_FLAGS] & BUS_FLAG_LAST)) s->outstanding_++;
  }
  return r;
}

bool RigService::start_host() {
  mode_ = HOST;
  // The service knows its client by the program file the kernel names: a case
  // runs from the root's own /bin/settings (page_rig_isolated), so it is the
  // settings program with that program's rules.
  if (!host_.start_service()) return false;
  // Requests logged while the service started are not the program's; requests() leaves out this
  // many from the front.
  host_setup_requests_ = host_.requests().size();
  return true;
}

std::vector<std::string> RigService::requests() const {
  if (mode_ != HOST) return requests_;
  std::vector<std::string> out;
  std::vector<LoggedRequest> logged = host_.requests();
  for (size_t i = host_setup_requests_; i < logged.size(); i++) out.push_back(logged[i].text);
  return out;
}

std::string RigService::value(const std::string& key) const {
  if (mode_ != HOST) {
    auto v = values_.find(key);
    return v == values_.end() ? "" : v->second;
  }
  // With the host's service the value comes from the settings file in that service's root, so it
  // shows what was really written.
  return conf_value(host_.root.read("/var/travin/settings"), key, "");
}

// ---- The rig ---------------------------------------------------------------------

PageRig::PageRig(const std::string& host_conf) {
  static int rigs = 0;
  if (rigs++ > 0) ADD_FAILURE() << "one page rig per process: write the test with PAGE_TEST";
  root.populate_default();
  root.host_conf("display_width=1920\ndisplay_height=1080\ndisplay_scale=1\nclock=virtual\n" + host_conf);
  host_wm_reset();
  // Set before the program starts, so that its very first requests already reach the service.
  host_port_hook_set(&RigService::port_call, &service);
  // The program's standard output goes to a file the test can read.
  output_path_ = root.host_path("/host/settings.out");
  // Text still buffered belongs to the test's own output and must leave before descriptor 1 is
  // changed. The old descriptor is kept for the destructor.
  fflush(stdout);
  saved_stdout_ = dup(1);
  int fd = ::open(output_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd >= 0) {
    dup2(fd, 1);
    close(fd);
  }
}

PageRig::~PageRig() {
  // The hook points at a member of this rig, so it is removed before that member is destroyed.
  host_port_hook_set(nullptr, nullptr);
  // Flushed while descriptor 1 is still the file, so the program's last output does not land in
  // the test's.
  fflush(stdout);
  if (saved_stdout_ >= 0) {
    dup2(saved_stdout_, 1);
    close(saved_stdout_);
  }
}

bool PageRig::start(const std::vector<std::string>& args) {
  if (started_) return true;
  // Static because the block holds addresses of these strings, which must stay valid after this
  // call returns. The list must not change once the addresses are taken.
  static std::vector<std::string> kept;
  kept = args;
  kept.insert(kept.begin(), "settings");
  static std::vector<u64> block;
  // The argument block is a count followed by that many string addresses. Starting with one
  // argument "x" gives 2, the address of "settings" and the address of "x".
  block.assign(1 + kept.size(), 0);
  block[0] = kept.size();
  for (size_t i = 0; i < kept.size(); i++) block[1 + i] = (u64)(uintptr_t)kept[i].c_str();
  i64 code = 1;
  started_ = settings_start((u64)(uintptr_t)block.data(), &code);
  EXPECT_TRUE(started_) << "the program did not start (exit code " << code << "):\n" << output();
  if (started_) settle();
  return started_;
}

void PageRig::open(SettingsPage page) {
  if (!started_ && !start()) return;
  page_choose(page);
  settle();
}

// Runs a single pass, so a test can look at the page as it first appears, before the further
// passes of settle().
void PageRig::open_one_pass(SettingsPage page) {
  if (!started_ && !start()) return;
  page_choose(page);
  wlib_wake_within(0);
  main_loop_pass();
}

void PageRig::settle() {
  // Passes that come at once: an idle pass would otherwise sleep for its due
  // work, moving the virtual clock on.
  for (uint64_t i = 0; i < SETTLE_PASSES; i++) {
    wlib_wake_within(0);
    main_loop_pass();
  }
}

void PageRig::advance_ms(uint64_t ms) {
  // The clock jumps by the whole amount at once, so work that fell due in between runs afterwards
  // and sees the end time.
  host_clock_advance_ms(ms);
  settle();
}

namespace {

// The element's node, or a test failure.
i64 node_of(i32 id) {
  i64 node = element_find(id);
  if (node < 0) ADD_FAILURE() << "no element " << id << " on the page";
  return node;
}

// Queues press and release together; the program sees neither until the caller runs settle().
void inject_click(i64 x, i64 y) {
  u64 h = ui_window_handle();
  host_wm_inject_pointer(h, WIN_EV_PRESS, (u64)x, (u64)y, 1);
  host_wm_inject_pointer(h, WIN_EV_RELEASE, (u64)x, (u64)y, 0);
}

}  // namespace

bool PageRig::click(i32 id) {
  i64 node = node_of(id);
  if (node < 0) return false;
  // Aims at the element's centre, so whatever lies there takes the click.
  inject_click(element_x(node) + element_width(node) / 2, element_y(node) + element_height(node) / 2);
  settle();
  return true;
}

void PageRig::click_at(int64_t x, int64_t y) {
  inject_click(x, y);
  settle();
}

bool PageRig::click_row(i32 id, uint64_t row) {
  i64 node = node_of(id);
  i64 slot = table_index(id);
  if (node < 0 || slot < 0) return false;
  i64 step = table_row_step((u64)slot);
  // Rows count from 0 and are hit in the middle: with rows starting at y 100 and a step of 20, row
  // 2 is clicked at 100 + 40 + 5 * 2 = 150.
  click_at(element_x(node) + element_width(node) / 2, table_rows_top((u64)slot) + step * (i64)row + step / 2);
  return true;
}

void PageRig::key(const std::string& name) {
  char bytes[16];
  size_t n = host_wm_key_bytes(name.c_str(), bytes, sizeof bytes);
  EXPECT_GT(n, 0u) << "no key named " << name;
  host_wm_inject_bytes(ui_window_handle(), bytes, n);
  settle();
}

bool PageRig::type(i32 id, const std::string& text) {
  if (!click(id)) return false;
  // The click gives the field the input but may put the caret inside the text; End makes the new
  // text follow the old.
  key("End");
  host_wm_inject_bytes(ui_window_handle(), text.data(), text.size());
  settle();
  return true;
}

bool PageRig::set_text(i32 id, const std::string& text) {
  if (!click(id)) return false;
  // Selecting and deleting first makes the new text replace the old one.
  key("Ctrl+A");
  key("Delete");
  host_wm_inject_bytes(ui_window_handle(), text.data(), text.size());
  settle();
  return true;
}

int64_t rig_menu_row_x() { return ui_state()->popup.x + 20; }

// Reads where the popup is now, so it is only meaningful once the menu has opened.
int64_t rig_menu_row_y(uint64_t row) {
  return ui_state()->popup.y + POPUP_INSET + POPUP_ROW * (i64)row + POPUP_ROW / 2;
}

// A slider's thumb is as wide as the slider is high; its centre travels over
// the rest of the width, and the position under the pointer is cut down.
int64_t rig_slider_x(int64_t node, uint64_t permille) {
  // For a slider at x 100, 220 wide and 20 high, travel is 200 and 500 permille gives 100 + 10 +
  // 100 = 210. Adding 999 rounds up, which makes up for the cut on the other side: 333 permille is
  // 66.6 columns and becomes 67. The result never passes the slider's last column.
  i64 x0 = element_x(node), w = element_width(node), h = element_height(node);
  i64 travel = w - h;
  i64 x = x0 + h / 2 + (travel * (i64)permille + 999) / 1000;
  return x > x0 + w - 1 ? x0 + w - 1 : x;
}

bool PageRig::choose(i32 dropdown, uint64_t row) {
  if (!click(dropdown)) return false;
  // The row's place is taken from the popup, so without an open menu the second click would land
  // somewhere unrelated.
  if (!popup_menu_is_open()) {
    ADD_FAILURE() << "element " << dropdown << " opened no menu";
    return false;
  }
  inject_click(rig_menu_row_x(), rig_menu_row_y(row));
  settle();
  return true;
}

int64_t PageRig::slide(i32 id, uint64_t permille) {
  i64 node = node_of(id);
  if (node < 0) return -1;
  inject_click(rig_slider_x(node, permille), element_y(node) + element_height(node) / 2);
  settle();
  // Gives the value the control really took, which may differ from the one asked for since the
  // pointer stands on whole columns.
  return control_value(id);
}

// Press, drag and release each settle on their own, so a test can check the state in the middle of
// a drag. The button stays down until release_at.
void PageRig::press_at(int64_t x, int64_t y) {
  host_wm_inject_pointer(ui_window_handle(), WIN_EV_PRESS, (u64)x, (u64)y, 1);
  settle();
}

void PageRig::drag_to(int64_t x, int64_t y) {
  host_wm_inject_pointer(ui_window_handle(), WIN_EV_MOVE, (u64)x, (u64)y, 1);
  settle();
}

void PageRig::release_at(int64_t x, int64_t y) {
  host_wm_inject_pointer(ui_window_handle(), WIN_EV_RELEASE, (u64)x, (u64)y, 0);
  settle();
}

bool PageRig::shown(i32 id) const { return element_find(id) >= 0; }

std::string PageRig::text(i32 id) const {
  const char* t = text_field_text(id);
  return t ? t : "";
}

int64_t PageRig::value(i32 id) const { return control_value(id); }

std::string PageRig::status() const { return overview.status_line; }

SettingsPage PageRig::page() const { return page_table.current; }

std::string PageRig::output() const {
  // The program shares this process's stdout buffer, so it has to be written out before the file
  // is read.
  fflush(stdout);
  std::ifstream f(output_path_, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

uint32_t PageRig::pixel(int64_t x, int64_t y) const {
  uint32_t p = 0;
  host_wm_pixel(ui_window_handle(), (uint64_t)x, (uint64_t)y, &p);
  return p;
}

uint32_t PageRig::pixel_in(i32 id, int64_t dx, int64_t dy) const {
  i64 node = node_of(id);
  if (node < 0) return 0;
  return pixel(element_x(node) + dx, element_y(node) + dy);
}

std::string PageRig::png(const std::string& name) const {
  std::string path = std::string(IVRA_BINARY_DIR) + "/" + name + ".png";
  host_wm_write_png(ui_window_handle(), path.c_str());
  return path;
}

// ---- One process per test ------------------------------------------------------

namespace {

// The length in front lets a field hold line breaks and colons: "a:b" becomes "3:a:b".
void put_field(std::string* out, const std::string& s) {
  *out += std::to_string(s.size());
  *out += ':';
  *out += s;
}

bool get_field(const std::string& in, size_t* at, std::string* s) {
  size_t colon = in.find(':', *at);
  if (colon == std::string::npos) return false;
  size_t n = (size_t)strtoull(in.c_str() + *at, nullptr, 10);
  // Input that ends inside a field is refused, and neither the position nor the text changes. If
  // the child dies while writing, the complete records before that are still reported.
  if (colon + 1 + n > in.size()) return false;
  *s = in.substr(colon + 1, n);
  *at = colon + 1 + n;
  return true;
}

}  // namespace

namespace {

constexpr const char* CASE_ENV = "IVRA_PAGE_RIG_CASE";    // the case the child runs
constexpr const char* REPORT_ENV = "IVRA_PAGE_RIG_REPORT";  // the pipe its results go to
constexpr const char* ROOT_ENV = "IVRA_PAGE_RIG_ROOT";      // the root folder made for it

// A root folder for one case with this test program as its /bin/settings (a
// copy: the service counts only program files inside the root). Empty when it
// cannot be made.
std::string case_root_make() {
  char tmpl[] = "/tmp/ivra-root-XXXXXX";
  if (!mkdtemp(tmpl)) return "";
  std::string root = tmpl;
  // mkdtemp makes the folder for its owner only; this lets other users enter it.
  chmod(root.c_str(), 0755);
  std::string bin = root + "/bin";
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  // The root is returned even without the program in it. Starting the child then fails, and the
  // parent reports its status 127.
  if (n <= 0 || ::mkdir(bin.c_str(), 0755) != 0) return root;
  exe[n] = 0;
  std::error_code ec;
  std::filesystem::copy_file(exe, bin + "/settings", ec);
  chmod((bin + "/settings").c_str(), 0755);
  return root;
}

// The calls of page_rig_isolated within the running test, counted from 0.
int next_case() {
  // The counter starts again whenever gtest's current test changes. Parent and child go through
  // the same calls in the same order, so a number means the same case in both.
  static const ::testing::TestInfo* test = nullptr;
  static int calls = 0;
  const ::testing::TestInfo* now = ::testing::UnitTest::GetInstance()->current_test_info();
  if (now != test) {
    test = now;
    calls = 0;
  }
  return calls++;
}

// In the child: the case's body with its results sent to the parent, then
// the end of the process.
[[noreturn]] void run_case_here(const std::function<void()>& body, int fd) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
    // While the reporter lives, results of all threads are collected and do not reach gtest's own
    // report.
    body();
  }
  std::string out;
  for (int i = 0; i < results.size(); i++) {
    const ::testing::TestPartResult& r = results.GetTestPartResult(i);
    // Type, file, line and message, in the order in which the parent reads them.
    put_field(&out, std::to_string((int)r.type()));
    put_field(&out, r.file_name() ? r.file_name() : "");
    put_field(&out, std::to_string(r.line_number()));
    put_field(&out, r.message());
  }
  // A write to a pipe may take only part of the data, so it goes on from where the last one
  // stopped.
  for (size_t done = 0; done < out.size();) {
    ssize_t n = write(fd, out.data() + done, out.size() - done);
    if (n <= 0) break;
    done += (size_t)n;
  }
  // _exit skips the usual flushing at the end of a process, so it is done by hand. Leaving this
  // way also keeps the rest of the test from running in the child.
  fflush(nullptr);
  _exit(0);
}

}  // namespace

// Each case runs in a fresh start of the test program, filtered to the
// running test and told which of its cases to run: it starts from the
// program's pristine state whatever the tests before it did to this process.
std::string page_rig_root() {
  const char* r = getenv(ROOT_ENV);
  return r ? r : "";
}

void page_rig_isolated(const std::function<void()>& body) {
  // Counted before the environment is looked at, because the child needs the number as well.
  int index = next_case();
  if (const char* want = getenv(CASE_ENV)) {
    // The child passes through the whole test again: told to run case 1, it returns at once from
    // case 0 and runs the next body.
    if (atoi(want) != index) return;
    run_case_here(body, atoi(getenv(REPORT_ENV) ? getenv(REPORT_ENV) : "-1"));
  }
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
  std::string root = case_root_make();
  ASSERT_FALSE(root.empty()) << "no root folder for the case";
  fflush(nullptr);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    setenv(CASE_ENV, std::to_string(index).c_str(), 1);
    // The pipe's descriptor stays open across execv, so its number is all the child needs.
    setenv(REPORT_ENV, std::to_string(fds[1]).c_str(), 1);
    // Otherwise the child would write a report of its own to the place meant for the parent's.
    unsetenv("GTEST_OUTPUT");
    // The child's own test report says nothing the parent does not.
    int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 1);
    setenv(ROOT_ENV, root.c_str(), 1);
    std::string program = root + "/bin/settings";
    char* argv[] = {program.data(), filter.data(), nullptr};
    execv(program.c_str(), argv);
    // Reached only when execv fails; the parent turns the status into a test failure.
    _exit(127);
  }
  // The parent's copy of the writing end must be closed, or the read loop below would never see
  // the end of the data.
  close(fds[1]);
  std::string in;
  char buf[4096];
  for (;;) {
    // The pipe is emptied before waitpid: a child with more results than the pipe holds would
    // block in write while the parent waited for it to end.
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    in.append(buf, (size_t)n);
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // The case removes its root; this is for a case that ended early.
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  size_t at = 0;
  std::string type, file, line, message;
  while (get_field(in, &at, &type) && get_field(in, &at, &file) && get_field(in, &at, &line) &&
         get_field(in, &at, &message)) {
    auto t = (::testing::TestPartResult::Type)atoi(type.c_str());
    if (t == ::testing::TestPartResult::kSuccess) continue;
    if (t == ::testing::TestPartResult::kSkip) {
      // Marks the parent's test as skipped and returns from this function.
      GTEST_SKIP() << message;
    }
    // The child's message already begins with gtest's own heading.
    if (message.compare(0, 7, "Failed\n") == 0) message.erase(0, 7);
    // Uses the child's file and line, so the failure points at the check in the test's body.
    ADD_FAILURE_AT(file.empty() ? "page test" : file.c_str(), atoi(line.c_str())) << message;
  }
  // A crash may leave no results at all, so the way the process ended is checked too; otherwise
  // such a case would pass.
  if (WIFSIGNALED(status)) ADD_FAILURE() << "the page test's process ended by signal " << WTERMSIG(status);
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    ADD_FAILURE() << "the page test's process ended with status " << WEXITSTATUS(status);
}
