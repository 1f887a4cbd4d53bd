// The mouse page: /etc/mouse.conf read over the defaults, the file as it is
// written, the sliders' ranges, and every store through the switches and
// sliders with each answer of the settings service.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/host.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/pages/mouse_page.h"
#include "lib/base/msg.h"
#include "lib/qexapp/controls.h"
#include "tests/support/page_data.h"
#include "tests/support/page_rig.h"
#include "tests/support/temp_root.h"

namespace {

using MouseData = PageData;

}  // namespace

TEST_F(MouseData, FileReadOverTheDefaultsAndClamped) {
  std::string long_head(118, '#');
  std::string too_long_head(CONF_REWRITE_MAX, '#');
  struct Case {
    const char* what;
    std::string file;  // "" : no file
    u64 speed, accel, natural, gestures, fps;
  } cases[] = {
      {"no file", "", 100, 0, 0, 0, 0},
      {"all set", "speed=250\naccel=3\nnatural=true\ngestures=1\nfps=true\n", 250, 3, 1, 1, 1},
      {"too slow", "speed=5\n", 10, 0, 0, 0, 0},
      {"too fast", "speed=1000\naccel=9\n", 400, 5, 0, 0, 0},
      {"no digits", "speed=fast\n", 10, 0, 0, 0, 0},
      {"words that are not on", "natural=yes\ngestures=on\nfps=TRUE\n", 100, 0, 0, 0, 0},
      {"first occurrence, even in a comment", "# speed=50 was the old one\nspeed=300\n", 50, 0, 0, 0, 0},
      {"inside a longer key", "xspeed=50\nspeed=300\n", 50, 0, 0, 0, 0},
      // Read as far as the page rewrites: its own lines may follow foreign ones.
      {"beyond 120 bytes", long_head + "\nspeed=300\n", 300, 0, 0, 0, 0},
      {"beyond the rewrite limit", too_long_head + "\nspeed=300\n", 100, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    if (c.file.empty()) {
      root.remove("/etc/mouse.conf");
    } else {
      root.write("/etc/mouse.conf", c.file);
    }
    mouse_conf_load();
    EXPECT_EQ(mouse.speed, c.speed) << c.what;
    EXPECT_EQ(mouse.accel, c.accel) << c.what;
    EXPECT_EQ(mouse.natural, c.natural) << c.what;
    EXPECT_EQ(mouse.gestures, c.gestures) << c.what;
    EXPECT_EQ(mouse.fps, c.fps) << c.what;
  }
}

TEST_F(MouseData, FileIsWrittenWholeInItsSixLines) {
  mouse = MouseSettings{};
  mouse.speed = 205;
  mouse.accel = 1;
  mouse.natural = 1;
  ASSERT_EQ(mouse_conf_write(), CONF_REWRITTEN);
  EXPECT_EQ(root.read("/etc/mouse.conf"),
            "# /etc/mouse.conf -- written by settings\nspeed=205\naccel=1\nnatural=true\ngestures=false\nfps=false\n");
  // What was written reads back the same.
  mouse_conf_load();
  EXPECT_EQ(mouse.speed, 205u);
  EXPECT_EQ(mouse.natural, 1u);
}

// The sliders' positions in per mille map into the page's ranges.
PAGE_TEST(MousePage, SlidersMapIntoTheirRanges) {
  PageRig rig;
  rig.open(PAGE_MOUSE);
  struct Case {
    i32 id;
    i64 permille;
    u64 want;
  } cases[] = {{ID_MOUSE_SPEED, 0, 10},  {ID_MOUSE_SPEED, 500, 205}, {ID_MOUSE_SPEED, 1000, 400},
               {ID_MOUSE_ACCEL, 99, 0},  {ID_MOUSE_ACCEL, 100, 1},   {ID_MOUSE_ACCEL, 1000, 5}};
  for (const Case& c : cases) {
    control_value_set(c.id, c.permille);
    mouse_slider_changed(c.id);
    EXPECT_EQ(c.id == ID_MOUSE_SPEED ? mouse.speed : mouse.accel, c.want) << c.id << " at " << c.permille;
    EXPECT_EQ(rig.service.value(c.id == ID_MOUSE_SPEED ? "mouse.speed" : "mouse.accel"), std::to_string(c.want));
  }
  // A slider pressed by the pointer stores where it went.
  int64_t at = rig.slide(ID_MOUSE_SPEED, 250);
  EXPECT_EQ(rig.service.requests().back(),
            "call settings.set\nkey=mouse.speed\nvalue=" + std::to_string(10 + (at * 390 + 500) / 1000) + "\n");
}

// A switch's change goes to the service; only an absent service sends it to
// the file, and the status line says what became of it.
TEST(MousePage, NaturalScrollingForEveryAnswer) {
  struct Case {
    const char* what;
    std::function<void(RigService&)> answer;
    bool file_fails;
    bool file;          // /etc/mouse.conf written
    const char* status;
    const char* trace;  // the trace line's ok and fps fields
  } cases[] = {
      {"ok", [](RigService&) {}, false, false, "settings.mouse.saved", "ok=1 fps=0"},
      {"refused", [](RigService& s) { s.refuse("call settings.set", "mouse.natural"); }, false, false,
       "settings.mouse.refused", "ok=0 fps=0"},
      {"confirmation asked", [](RigService& s) { s.confirm("call settings.set", 9, "mouse.natural"); }, false, false,
       "settings.mouse.ask", "ok=0 fps=0"},
      // The service has the request and may still apply it: no file.
      {"no answer in time", [](RigService& s) { s.slow("call settings.set"); }, false, false,
       "settings.mouse.unconfirmed", "ok=0 fps=0"},
      {"no service", [](RigService& s) { s.absent(); }, false, true, "settings.mouse.saved", "ok=1 fps=0"},
      {"no service, no file", [](RigService& s) { s.absent(); }, true, false, "settings.mouse.nobus",
       "ok=0 fps=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    page_rig_isolated([&c] {
      PageRig rig;
      if (c.file_fails) rig.root.mkdir("/etc/mouse.conf");  // a folder where the file would go
      rig.start({"debug"});
      rig.open(PAGE_MOUSE);
      c.answer(rig.service);
      ASSERT_EQ(rig.value(ID_MOUSE_NATURAL), 0);
      ASSERT_TRUE(rig.click(ID_MOUSE_NATURAL));
      EXPECT_EQ(rig.value(ID_MOUSE_NATURAL), 1);
      EXPECT_EQ(mouse.natural, 1u);
      bool asked = false;
      for (const std::string& r : rig.service.requests())
        asked = asked || r == "call settings.set\nkey=mouse.natural\nvalue=1\n";
      EXPECT_EQ(asked, std::string(c.what) != "no service" && std::string(c.what) != "no service, no file");
      EXPECT_EQ(rig.root.exists("/etc/mouse.conf") && !c.file_fails, c.file);
      if (c.file) {
        EXPECT_EQ(rig.root.read("/etc/mouse.conf"), "# /etc/mouse.conf -- written by settings\nspeed=100\naccel=0\n"
                                                     "natural=true\ngestures=false\nfps=false\n");
      }
      EXPECT_EQ(rig.status(), msg_text(c.status));
      std::string out = rig.output();
      std::string line = std::string("settings: mouse speed=100 accel=0 natural=1 gestures=0 ") + c.trace + "\n";
      size_t at = out.find(line);
      ASSERT_NE(at, std::string::npos) << out;
      // The state line follows with the new status.
      std::string state = "settings: stand reiter=15 ";
      EXPECT_EQ(out.compare(at + line.size(), state.size(), state), 0) << out.substr(at);
    });
  }
}

// Gestures and the frame-rate display go under their own keys; entering the
// page shows what the file holds.
PAGE_TEST(MousePage, EnteringShowsTheFileAndEachSwitchHasItsKey) {
  PageRig rig;
  rig.root.write("/etc/mouse.conf", "speed=400\naccel=5\ngestures=true\n");
  rig.open(PAGE_MOUSE);
  EXPECT_EQ(rig.value(ID_MOUSE_SPEED), 1000);
  EXPECT_EQ(rig.value(ID_MOUSE_ACCEL), 1000);
  EXPECT_EQ(rig.value(ID_MOUSE_GESTURES), 1);
  EXPECT_EQ(rig.value(ID_MOUSE_FPS), 0);
  ASSERT_TRUE(rig.click(ID_MOUSE_GESTURES));
  EXPECT_EQ(rig.service.requests().back(), "call settings.set\nkey=mouse.gestures\nvalue=0\n");
  ASSERT_TRUE(rig.click(ID_MOUSE_FPS));
  EXPECT_EQ(rig.service.requests().back(), "call settings.set\nkey=debug.fps\nvalue=1\n");
  EXPECT_EQ(rig.status(), msg_text("settings.mouse.saved"));
  // Another program changes the file: the next entry shows it.
  rig.root.write("/etc/mouse.conf", "speed=10\n");
  rig.open(PAGE_MOUSE);
  EXPECT_EQ(rig.value(ID_MOUSE_SPEED), 0);
  EXPECT_EQ(rig.value(ID_MOUSE_GESTURES), 0);
}

// A request the service takes without answering in time is not "no service":
// the file is left alone and the page says the change is not confirmed. The
// late answer is never read as the next request's, and entering the page
// again shows what the service did with it: applied (an "ok" after the wait)
// or not (a dialog rule whose dialog the user never answered).
TEST(MousePage, ALateAnswerLeavesTheChangeUnconfirmed) {
  struct Case {
    const char* what;
    const char* late;   // the answer after the wait
    int natural_after;  // the switch on entering again
  } cases[] = {
      {"applied after the wait", "ok set mouse.natural\n", 1},
      {"a dialog rule", "ask use_dialog mouse.natural\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    page_rig_isolated([&c] {
      PageRig rig;
      rig.open(PAGE_MOUSE);
      rig.service.late("call settings.set", 4000, c.late, "mouse.natural");
      ASSERT_TRUE(rig.click(ID_MOUSE_NATURAL));
      EXPECT_EQ(rig.status(), msg_text("settings.mouse.unconfirmed"));
      EXPECT_FALSE(rig.root.exists("/etc/mouse.conf"));
      // The next change waits behind the late answer and gets its own.
      rig.service.refuse("call settings.set", "mouse.gestures");
      ASSERT_TRUE(rig.click(ID_MOUSE_GESTURES));
      EXPECT_EQ(rig.status(), msg_text("settings.mouse.refused"));
      EXPECT_FALSE(rig.root.exists("/etc/mouse.conf"));
      rig.open(PAGE_MOUSE);
      EXPECT_EQ(rig.value(ID_MOUSE_NATURAL), c.natural_after);
      EXPECT_EQ(rig.service.value("mouse.natural"), c.natural_after ? "1" : "");
    });
  }
}

// Entering shows the values in force: the service's, the file's only for
// what the service does not give, one request per area of the service. With
// the service gone afterwards, a change writes those values, not the file's
// stale ones.
PAGE_TEST(MousePage, EntryShowsTheValuesInForce) {
  PageRig rig;
  rig.root.write("/etc/mouse.conf", "speed=100\naccel=2\nnatural=false\nfps=true\n");
  rig.service.set_value("mouse.natural", "1");
  rig.service.set_value("mouse.speed", "281");
  ASSERT_TRUE(rig.start());
  size_t before = rig.service.requests().size();
  rig.open(PAGE_MOUSE);
  EXPECT_EQ(mouse.speed, 281u);
  EXPECT_EQ(rig.value(ID_MOUSE_SPEED), (281 - 10) * 1000 / 390);
  EXPECT_EQ(rig.value(ID_MOUSE_NATURAL), 1);
  EXPECT_EQ(mouse.accel, 2u);              // the service holds none: the file's
  EXPECT_EQ(rig.value(ID_MOUSE_FPS), 1);   // nor anything of its debug area
  std::vector<std::string> asked(rig.service.requests().begin() + (long)before, rig.service.requests().end());
  EXPECT_EQ(asked, (std::vector<std::string>{"call settings.list\narea=mouse\n", "call settings.list\narea=debug\n"}));
  // Leaving and coming back keeps them.
  rig.open(PAGE_POWER);
  rig.open(PAGE_MOUSE);
  EXPECT_EQ(mouse.speed, 281u);
  EXPECT_EQ(rig.value(ID_MOUSE_NATURAL), 1);
  rig.service.absent();
  ASSERT_TRUE(rig.click(ID_MOUSE_GESTURES));
  EXPECT_EQ(rig.status(), msg_text("settings.mouse.saved"));
  EXPECT_EQ(rig.root.read("/etc/mouse.conf"), "speed=281\naccel=2\nnatural=true\nfps=true\ngestures=true\n");
}

// Coming back, the page shows the values it read last in its first frame,
// without waiting for the service, and asks for the values in force after
// that frame: what another program changed meanwhile shows then.
PAGE_TEST(MousePage, ComingBackShowsTheLastValuesAtOnceThenThoseInForce) {
  PageRig rig;
  rig.service.set_value("mouse.speed", "281");
  ASSERT_TRUE(rig.start());
  rig.open(PAGE_MOUSE);
  rig.open(PAGE_POWER);
  rig.service.set_value("mouse.speed", "350");
  size_t before = rig.service.requests().size();
  rig.open_one_pass(PAGE_MOUSE);
  EXPECT_EQ(rig.service.requests().size(), before);
  EXPECT_EQ(rig.value(ID_MOUSE_SPEED), (281 - 10) * 1000 / 390);
  rig.settle();
  EXPECT_EQ(rig.service.requests().size(), before + 2);
  EXPECT_EQ(mouse.speed, 350u);
  EXPECT_EQ(rig.value(ID_MOUSE_SPEED), (350 - 10) * 1000 / 390);
  // A service too slow to answer then is said.
  rig.open(PAGE_POWER);
  rig.service.slow("call settings.list");
  rig.open(PAGE_MOUSE);
  EXPECT_EQ(rig.status(), msg_text("settings.bus.unread"));
}

// An area the service refuses to list leaves the next one to be asked.
PAGE_TEST(MousePage, ARefusedAreaStillLeavesTheNextAsked) {
  PageRig rig;
  rig.service.set_value("debug.fps", "1");  // and nothing of the mouse area, which it refuses
  ASSERT_TRUE(rig.start());
  size_t before = rig.service.requests().size();
  rig.open(PAGE_MOUSE);
  EXPECT_EQ(rig.service.requests().size(), before + 2);
  EXPECT_EQ(rig.value(ID_MOUSE_FPS), 1);
}

// A service too slow to tell the values is waited for once (both areas were
// asked together), and the page says the values may be out of date; they
// come from the file meanwhile.
PAGE_TEST(MousePage, ASlowServiceAtEntryIsSaid) {
  PageRig rig;
  rig.root.write("/etc/mouse.conf", "speed=300\n");
  ASSERT_TRUE(rig.start());
  rig.service.slow("call settings.list");
  size_t before = rig.service.requests().size();
  u64 start = host_clock_ms();
  rig.open(PAGE_MOUSE);
  EXPECT_EQ(rig.service.requests().size(), before + 2);
  EXPECT_LT(host_clock_ms() - start, 2 * 3000u);
  EXPECT_EQ(mouse.speed, 300u);
  EXPECT_EQ(rig.status(), msg_text("settings.bus.unread"));
}

// The page's two areas are asked together: two answers that each take two
// seconds are there after two seconds, not four.
PAGE_TEST(MousePage, ItsAreasAreWaitedForTogether) {
  PageRig rig;
  ASSERT_TRUE(rig.start());
  rig.service.late("call settings.list", 2000, "ok\nmouse.speed=350\ndebug.fps=true\n");
  u64 start = host_clock_ms();
  rig.open(PAGE_MOUSE);
  EXPECT_LT(host_clock_ms() - start, 4000u);
  EXPECT_EQ(mouse.speed, 350u);
  EXPECT_EQ(rig.value(ID_MOUSE_FPS), 1);
}

// Without the service the page rewrites only its own lines: a foreign key and
// comments stay, in their places; a file over the limit is not touched and
// the page says so.
PAGE_TEST(MousePage, TheFileKeepsWhatIsNotThePages) {
  PageRig rig;
  rig.service.absent();
  rig.root.write("/etc/mouse.conf", "# tuned by hand\nscroll_lines=7\nspeed=150\n\n# scrolling: off for now\nnatural=false\n");
  rig.open(PAGE_MOUSE);
  ASSERT_TRUE(rig.click(ID_MOUSE_NATURAL));
  EXPECT_EQ(rig.status(), msg_text("settings.mouse.saved"));
  EXPECT_EQ(rig.root.read("/etc/mouse.conf"), "# tuned by hand\nscroll_lines=7\nspeed=150\n\n# scrolling: off for now\n"
                                               "natural=true\naccel=0\ngestures=false\nfps=false\n");
  std::string big = "scroll_lines=7\n" + std::string(CONF_REWRITE_MAX, '#') + "\n";
  rig.root.write("/etc/mouse.conf", big);
  ASSERT_TRUE(rig.click(ID_MOUSE_GESTURES));
  EXPECT_EQ(rig.status(), msg_text("settings.mouse.toolarge"));
  EXPECT_EQ(rig.root.read("/etc/mouse.conf"), big);
}
