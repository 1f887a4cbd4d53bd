// The page rig: the settings program in this process, in a headless window on
// a fresh default root and the virtual clock, with the real element layer,
// the shell's main loop and dispatch, and a settings service the test
// controls. A test opens a page, clicks, types and chooses by element-id name
// and checks files, the service, the status line, trace lines and pixels.
//
//   PAGE_TEST(MousePage, NaturalScrollingGoesToTheService) {
//     PageRig rig;
//     rig.service.refuse("call settings.set", "mouse.natural");
//     rig.open(PAGE_MOUSE);
//     rig.click(ID_MOUSE_NATURAL);
//     EXPECT_EQ(rig.service.requests().back(), "call settings.set\nkey=mouse.natural\nvalue=1\n");
//     EXPECT_EQ(rig.status(), "...");
//     EXPECT_FALSE(rig.root.exists("/etc/mouse.conf"));
//   }
//
// Every PAGE_TEST runs in a process of its own (a fresh start of the test
// program that runs just that test), so each one starts from the program's
// pristine state; its failures are reported in the test program as usual.
// One rig per test, or per case of a table run through page_rig_isolated.
//
// The service. By default an in-process stand-in answers "travin.bus": it
// keeps the values set through it ("call settings.set" answers "ok"; "call
// settings.get" answers "ok" and "value=" for a key it holds, else a
// refusal; "call settings.list" lists the keys it holds in the area, as the
// host's service does, and refuses an area of none) and refuses every other
// request. Rules made before or during the
// test change its answer to a command (and key): ok, refused, a confirmation
// with an id, no answer at all (the program's 3 s wait passes on the virtual
// clock) or an answer after a virtual delay. absent() takes the service away
// (the program cannot reach it); start_host() runs the host's own settings
// service (/bin/travin) in its own process on the rig's root instead.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/pages.h"
#include "tests/support/bus_service.h"
#include "tests/support/temp_root.h"

// ---- The settings service as the rig gives it ----------------------------------

class RigService {
 public:
  explicit RigService(const TempRoot& root) : host_(root) {}
  RigService(const RigService&) = delete;
  RigService& operator=(const RigService&) = delete;

  // Nothing answers "travin.bus": the program cannot reach the service.
  void absent() { mode_ = ABSENT; }
  // The in-process stand-in answers (the start).
  void present() { mode_ = STANDIN; }
  // The host's own settings service on the rig's root, in its own process;
  // the rig's program may write every key. False when it did not come up.
  bool start_host();

  // Rules: the first rule whose command line (and key pair, when given)
  // matches the request answers it. The answer text is what the service
  // sends, one line per "\n".
  void answer(const std::string& command, const std::string& text, const std::string& key = "");
  void ok(const std::string& command, const std::string& key = "") { answer(command, "ok\n", key); }
  void refuse(const std::string& command, const std::string& key = "", const std::string& line = "denied by the rig") {
    answer(command, line + "\n", key);
  }
  void confirm(const std::string& command, uint64_t id, const std::string& key = "") {
    answer(command, "confirm " + std::to_string(id) + "\n", key);
  }
  // No answer: the program's wait runs out on the virtual clock.
  void slow(const std::string& command, const std::string& key = "");
  // The answer after a delay of virtual milliseconds.
  void late(const std::string& command, uint64_t delay_ms, const std::string& text, const std::string& key = "");
  void clear_rules() { rules_.clear(); }

  // Every request that reached the service, whole, in order.
  std::vector<std::string> requests() const;
  // The stand-in's value of a key ("" when it holds none); with the host's
  // service, its stored value.
  std::string value(const std::string& key) const;
  void set_value(const std::string& key, const std::string& value) { values_[key] = value; }

  // The kernel's port calls while the rig runs (host_port_hook_set).
  static int64_t port_call(void* user, uint64_t nr, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e);

 private:
  enum Mode { STANDIN, ABSENT, HOST };
  struct Rule {
    std::string command, key, text;
    bool silent = false;
    uint64_t delay_ms = 0;
  };
  struct Frame {
    uint8_t bytes[64];
    uint64_t due_ms;
  };

  std::string answer_for(const std::string& request, bool* silent, uint64_t* delay_ms);
  int64_t standin_call(uint64_t op, uint64_t b, uint64_t c, uint64_t d, uint64_t e);
  int64_t host_receive(uint64_t b, uint64_t c, uint64_t d, uint64_t e);

  Mode mode_ = STANDIN;
  BusService host_;
  std::vector<Rule> rules_;
  std::map<std::string, std::string> values_;
  std::vector<std::string> requests_;
  std::string gathering_;          // the request whose frames are arriving
  std::vector<Frame> inbox_;       // reply frames, in order
  uint64_t outstanding_ = 0;       // host mode: requests sent, not yet answered whole
  size_t host_setup_requests_ = 0; // host mode: the rig's own requests before the test's
};

// ---- The rig ---------------------------------------------------------------------

// The root folder made for the running case, empty outside a case's start.
std::string page_rig_root();

class PageRig {
 public:
  static constexpr uint64_t WINDOW_W = 1000;  // from a 1920 x 1080 display at scale 1
  static constexpr uint64_t WINDOW_H = 700;

  // A fresh default root (extra host.conf lines after the rig's own), the
  // service stand-in; the program is not started yet, so that the test can
  // write files and rules first.
  explicit PageRig(const std::string& host_conf = "");
  ~PageRig();
  PageRig(const PageRig&) = delete;
  PageRig& operator=(const PageRig&) = delete;

  // The root the case's fresh start was given (see page_rig_isolated): the
  // program runs from its /bin/settings, as the service expects of it.
  TempRoot root{page_rig_root()};
  RigService service{root};

  // Starts the program with these arguments (after the program name), paints
  // its first frame and lets the loop settle. False when it did not start.
  bool start(const std::vector<std::string>& args = {});
  bool started() const { return started_; }
  // Opens a page as its navigation row does (starting the program first when
  // needed) and lets the loop settle.
  void open(SettingsPage page);
  // Opens a page as its navigation row does and runs one pass: the page's
  // frame, without the passes after it.
  void open_one_pass(SettingsPage page);

  // Runs the main loop until nothing is left to do (a few passes).
  void settle();
  // Moves the virtual clock on, then lets the loop settle.
  void advance_ms(uint64_t ms);

  // Clicks the element's centre (a test failure when the page has no such
  // element); false when there is none.
  bool click(i32 id);
  // Clicks a point of the canvas.
  void click_at(int64_t x, int64_t y);
  // Clicks row r (from 0) of a list or table.
  bool click_row(i32 id, uint64_t row);
  // Focuses a text field and types the text at its end, or replaces its
  // whole text.
  bool type(i32 id, const std::string& text);
  bool set_text(i32 id, const std::string& text);
  // Opens a dropdown and chooses the item in the given row (from 0).
  bool choose(i32 dropdown, uint64_t row);
  // Presses a slider where its position comes nearest to the per mille and
  // releases it; the position it reached (-1 when there is no such slider).
  int64_t slide(i32 id, uint64_t permille);
  // The pointer's own steps, the loop settling after each: a press held over
  // passes, moves with the button held, the release.
  void press_at(int64_t x, int64_t y);
  void drag_to(int64_t x, int64_t y);
  void release_at(int64_t x, int64_t y);
  // A named key as the window server names it ("Enter", "Esc", "Ctrl+F").
  void key(const std::string& name);

  // What the page shows and holds.
  bool shown(i32 id) const;                  // the element is on the page
  std::string text(i32 id) const;            // a text field's text
  int64_t value(i32 id) const;               // a switch's or slider's value
  std::string status() const;                // the main status line
  SettingsPage page() const;
  // Everything the program wrote to standard output so far.
  std::string output() const;
  // The window's pixel at canvas (x, y), 0x00RRGGBB, and an element's.
  uint32_t pixel(int64_t x, int64_t y) const;
  uint32_t pixel_in(i32 id, int64_t dx, int64_t dy) const;
  // Saves the window's image as <build>/<name>.png; its path.
  std::string png(const std::string& name) const;

 private:
  bool started_ = false;
  int saved_stdout_ = -1;
  std::string output_path_;
};

// Where the rig presses: the x of a slider's node that comes nearest to a per
// mille from above, and the centre of row r of the open popup menu.
int64_t rig_slider_x(int64_t node, uint64_t permille);
int64_t rig_menu_row_x();
int64_t rig_menu_row_y(uint64_t row);

// ---- One process per test ------------------------------------------------------

// Runs the body in a fresh process and reports its failures here (a table of
// cases runs each case through it).
void page_rig_isolated(const std::function<void()>& body);

#define PAGE_TEST(suite, name)                                      \
  static void suite##_##name##_page_body();                         \
  TEST(suite, name) { page_rig_isolated(suite##_##name##_page_body); } \
  static void suite##_##name##_page_body()
