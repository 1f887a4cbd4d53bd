// The application shell end to end: the real program on a fresh root, driven
// through its window as a person would, read back through its trace lines
// and the pixels of its window.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <vector>
#include <string>

#include "tests/settings/screen_test.h"
#include "tests/support/running_settings.h"

namespace {

// The base fixture fills root before the test body runs. A test that needs another display,
// taskbar or folder changes root first and then constructs RunningSettings, because the program
// starts up from the files it finds there.
class Shell : public ScreenTest {
 protected:
  static bool has(const std::string& out, const std::string& what) { return out.find(what) != std::string::npos; }
  // Tests pass the whole output so far, so the value has to come from the latest state line: the
  // navigation test reads 3, 5, 3 and 10 in turn from one growing output. The line is written with
  // the "debug" argument; without it there is nothing to read here.
  static long state_page(const std::string& out) { return trace_field(out, "settings: stand ", "reiter"); }
};

}  // namespace

TEST_F(Shell, FirstFrameShowsNavigationHeaderAndStatus) {
  RunningSettings app(root, {"debug"});
  ASSERT_TRUE(app.started()) << app.out();
  std::string out = app.out();
  EXPECT_TRUE(has(out, "settings: ready w=1000 h=700\n")) << out;
  EXPECT_TRUE(has(out, "settings: rect name=win x=")) << out;
  EXPECT_TRUE(has(out, "settings: layout nav=0 detail=0 scroll=0 ")) << out;
  EXPECT_TRUE(has(out, "settings: stand reiter=0 schemas=")) << out;
  EXPECT_TRUE(has(out, "status=[Ready]")) << out;
  EXPECT_TRUE(has(out, "settings: elemente n=0 max=192\n")) << out;
  EXPECT_TRUE(has(out, "settings: qex ok=")) << out;
  // The window opens wide enough that all 19 rows, pages 0 to 18, must have a rectangle without
  // scrolling.
  for (int p = 0; p < 19; p++) {
    Rect t = app.tab(p);
    EXPECT_TRUE(t.found()) << p;
    EXPECT_GT(t.w, 100) << p;
    EXPECT_GE(t.h, 18) << p;
  }
  EXPECT_TRUE(has(out, " t=Appearance\n")) << out;
  Rect header = app.rect("whr");
  ASSERT_TRUE(header.found()) << out;
  EXPECT_EQ(header.h, 52);
  Rect left = app.rect("kartel"), right = app.rect("karter");
  ASSERT_TRUE(left.found() && right.found()) << out;  // the appearance page has two cards
  // From the 1000 pixel window go the navigation with its margin (256) and the gap between the
  // cards (8), which leaves 736. The left card gets 9/20 of that: 736 * 9 / 20 is 331 in integer
  // division, so the multiplication has to come first.
  EXPECT_EQ(left.w, (1000 - (232 + 24) - 8) * 9 / 20);

  ASSERT_TRUE(app.snapshot(png_path("first")));
  EXPECT_EQ(app.width(), 1000);
  EXPECT_EQ(app.height(), 700);
  // A point near the lower left corner, clear of the rows and the header, gives the background
  // that both accent bars are measured against. The distance sums three channels, so it runs from
  // 0 to 765 and 60 asks for a plainly visible difference.
  uint32_t bg = app.pixel(4, 690);
  Rect cur = app.tab(0);
  // The current page's row: its accent bar and its own background.
  uint32_t bar = app.pixel(cur.x + 4, cur.cy());
  EXPECT_GT(colour_distance(bar, bg), 60) << std::hex << bar << " " << bg;
  Rect other = app.tab(1);
  // Both samples sit 4 pixels inside the right edge at mid-height, so they differ by the row's
  // background and not by its accent bar on the left.
  EXPECT_NE(app.pixel(cur.x + cur.w - 4, cur.cy()), app.pixel(other.x + other.w - 4, other.cy()));
  // The header's accent bar.
  EXPECT_GT(colour_distance(app.pixel(header.x + 11, header.cy()), bg), 60);
  EXPECT_EQ(app.close_and_wait(), 0);
}

TEST_F(Shell, WithoutTraceOnlyTheBufferedLines) {
  RunningSettings app(root, {});
  ASSERT_TRUE(app.started()) << app.out();
  std::string out = app.out();
  EXPECT_TRUE(has(out, "settings: rect name=")) << out;
  EXPECT_TRUE(has(out, "wlib: tab i=0 ")) << out;
  EXPECT_TRUE(has(out, "settings: qex ok=")) << out;
  EXPECT_TRUE(has(out, "settings: elemente n=")) << out;
  // The three absent lines are the ones that state_page, the layout checks and the window size
  // checks read, which is why the tests using them start the program with "debug".
  EXPECT_FALSE(has(out, "settings: stand")) << out;
  EXPECT_FALSE(has(out, "settings: layout")) << out;
  EXPECT_FALSE(has(out, "settings: ready")) << out;
  EXPECT_EQ(app.close_and_wait(), 0);
}

TEST_F(Shell, NavigationByPointerAndKeys) {
  RunningSettings app(root, {"debug"});
  ASSERT_TRUE(app.started()) << app.out();
  Rect net = app.tab(3);
  ASSERT_TRUE(net.found());
  ASSERT_TRUE(app.click(net.cx(), net.cy()));
  // The program runs as its own process, so its trace lags behind the input. Reading the output
  // before idle() could still show the page from before the click.
  ASSERT_TRUE(app.idle());
  EXPECT_EQ(state_page(app.out()), 3);
  ASSERT_TRUE(app.snapshot(png_path("network")));
  // Focus stays on the navigation: Down and Up walk the visible pages in
  // category order (network: 3, 5).
  ASSERT_TRUE(app.key("Down"));
  ASSERT_TRUE(app.idle());
  EXPECT_EQ(state_page(app.out()), 5);
  ASSERT_TRUE(app.key("Up"));
  ASSERT_TRUE(app.idle());
  EXPECT_EQ(state_page(app.out()), 3);
  // The first row in navigation order is page 10; Up there stays.
  Rect first = app.tab(10);
  ASSERT_TRUE(app.click(first.cx(), first.cy()));
  ASSERT_TRUE(app.idle());
  EXPECT_EQ(state_page(app.out()), 10);
  // The page number alone would read 10 even if the page had been opened a second time. The mark
  // limits the next check to output written after it, where a new state line would show that Up
  // did something.
  size_t m = app.mark();
  ASSERT_TRUE(app.key("Up"));
  ASSERT_TRUE(app.idle());
  EXPECT_EQ(state_page(app.out()), 10);
  EXPECT_FALSE(has(app.out_since(m), "settings: stand reiter=")) << app.out_since(m);
  EXPECT_EQ(app.close_and_wait(), 0);
}

TEST_F(Shell, SearchFiltersAndEnterOpensTheFirstHit) {
  RunningSettings app(root, {"debug"});
  ASSERT_TRUE(app.started()) << app.out();
  ASSERT_TRUE(app.key("Ctrl+F"));
  // Marked after Ctrl+F, so that the text searched below holds what the typing caused and not the
  // full list of rows from the start.
  size_t m = app.mark();
  ASSERT_TRUE(app.type("batt"));
  ASSERT_TRUE(app.idle());
  std::string seen = app.out_since(m);
  // The last letter of a row's name counts pages from a, so page 0 is taba and page 16 is tabq.
  EXPECT_TRUE(has(seen, "name=tabq ")) << seen;  // the power page (16)
  // The list is traced again as letters arrive, and an early pass may still hold the row of page
  // 0. Cutting at the last waa line, which comes before the rows in a pass, leaves the final list.
  // Without any such line rfind gives npos and substr throws, so the test cannot pass on empty
  // text.
  EXPECT_FALSE(has(seen.substr(seen.rfind("settings: rect name=waa")), "name=taba ")) << seen;
  ASSERT_TRUE(app.snapshot(png_path("search")));
  ASSERT_TRUE(app.key("Enter"));
  ASSERT_TRUE(app.idle());
  EXPECT_EQ(state_page(app.out()), 16);
  // Esc clears the search: every row is back, the page stays.
  m = app.mark();
  ASSERT_TRUE(app.key("Esc"));
  ASSERT_TRUE(app.idle());
  ASSERT_TRUE(app.idle());
  seen = app.out_since(m);
  EXPECT_TRUE(has(seen, "name=taba ")) << seen;
  EXPECT_EQ(state_page(app.out()), 16);
  // A search without hits: no rows, Enter does nothing.
  ASSERT_TRUE(app.key("Ctrl+F"));
  ASSERT_TRUE(app.type("zzzz"));
  ASSERT_TRUE(app.idle());
  // Taken once the typing has settled, so that a state line after it can only stem from Enter.
  m = app.mark();
  ASSERT_TRUE(app.key("Enter"));
  ASSERT_TRUE(app.idle());
  EXPECT_FALSE(has(app.out_since(m), "settings: stand reiter=")) << app.out_since(m);
  ASSERT_TRUE(app.snapshot(png_path("nohit")));
  EXPECT_EQ(app.close_and_wait(), 0);
}

TEST_F(Shell, NarrowWindowShowsListOrPage) {
  root.host_conf("display_width=640\ndisplay_height=320\n");
  RunningSettings app(root, {"debug"});
  ASSERT_TRUE(app.started()) << app.out();
  std::string out = app.out();
  EXPECT_TRUE(has(out, "settings: ready w=600 h=300\n")) << out;
  // nav=1 is the one-column layout, where detail picks what fills the window: 0 the list, 1 the
  // page. With nav=0 list and page stand side by side, and detail does not hide either.
  EXPECT_TRUE(has(out, "settings: layout nav=1 detail=0 scroll=1 ")) << out;
  EXPECT_FALSE(app.rect("whr").found());  // no page column
  ASSERT_TRUE(app.snapshot(png_path("narrow-list")));
  // The list scrolls; the rows of the first category are in view.
  Rect t = app.tab(15);
  ASSERT_TRUE(t.found()) << out;
  EXPECT_EQ(t.h, 32);
  ASSERT_TRUE(app.click(t.cx(), t.cy()));
  ASSERT_TRUE(app.idle());
  out = app.out();
  EXPECT_EQ(state_page(out), 15);
  EXPECT_EQ(trace_field(out, "settings: layout ", "detail"), 1);
  Rect back = app.rect("whp");  // the back button, id 197
  ASSERT_TRUE(back.found()) << out;
  ASSERT_TRUE(app.snapshot(png_path("narrow-page")));
  ASSERT_TRUE(app.click(back.cx(), back.cy()));
  ASSERT_TRUE(app.idle());
  EXPECT_EQ(trace_field(app.out(), "settings: layout ", "detail"), 0);
  // Open a page again and leave it with Esc.
  t = app.tab(16);
  ASSERT_TRUE(app.click(t.cx(), t.cy()));
  ASSERT_TRUE(app.idle());
  EXPECT_EQ(trace_field(app.out(), "settings: layout ", "detail"), 1);
  ASSERT_TRUE(app.key("Esc"));
  ASSERT_TRUE(app.idle());
  EXPECT_EQ(trace_field(app.out(), "settings: layout ", "detail"), 0);
  // Growing the window brings both columns back.
  ASSERT_TRUE(app.tool({"resize", "900", "600"}));
  ASSERT_TRUE(app.idle());
  ASSERT_TRUE(app.idle());
  EXPECT_EQ(trace_field(app.out(), "settings: layout ", "nav"), 0);
  EXPECT_EQ(app.close_and_wait(), 0);
}

TEST_F(Shell, WindowSizeFromTheDisplay) {
  // The expected size is capped at 1000 by 700. Below that the width is 40 less than the display
  // (800 gives 760, 640 gives 600) and the height 50 less (480 gives 430), but 320 gives 300 and
  // not 270. In the last case, halving 1440 to 720 and taking off 50 would give 670, yet 700 is
  // expected.
  struct Case {
    const char* conf;
    const char* ready;
  } cases[] = {
      {"display_width=1920\ndisplay_height=1080\n", "settings: ready w=1000 h=700\n"},
      {"display_width=800\ndisplay_height=480\n", "settings: ready w=760 h=430\n"},
      {"display_width=640\ndisplay_height=320\n", "settings: ready w=600 h=300\n"},
      {"display_width=2560\ndisplay_height=1440\ndisplay_scale=2\n", "settings: ready w=1000 h=700\n"},
  };
  // The program is closed at the end of each pass, before the next one rewrites the display
  // settings in the shared root.
  for (const Case& c : cases) {
    root.host_conf(c.conf);
    RunningSettings app(root, {"debug"});
    ASSERT_TRUE(app.started()) << c.conf << app.out();
    EXPECT_TRUE(has(app.out(), c.ready)) << c.conf << app.out();
    EXPECT_EQ(app.close_and_wait(), 0);
  }
}

TEST_F(Shell, StartPageArgument) {
  // All start pages at once: 0..18, then 19 and a letter, which are ignored.
  std::vector<std::unique_ptr<RunningSettings>> apps;
  for (int p = 0; p <= 20; p++) {
    std::string arg = p == 19 ? "page=19" : p == 20 ? "page=x" : "page=" + std::to_string(p);
    // The false leaves the waiting to wait_first_frame in the second loop, so the 21 start-ups
    // overlap instead of adding up. The pointers keep each object in place while the vector grows.
    apps.push_back(std::make_unique<RunningSettings>(root, std::vector<std::string>{"debug", arg}, false));
  }
  for (int p = 0; p <= 20; p++) {
    RunningSettings& app = *apps[p];
    // An ignored argument must give the same result as no argument: page 0 with detail=0. A valid
    // page other than 0 counts as opened, so detail is 1 even though the window is wide.
    long want = p >= 19 ? 0 : p;
    ASSERT_TRUE(app.wait_first_frame()) << p << app.out();
    std::string out = app.out();
    EXPECT_EQ(state_page(out), want) << p;
    EXPECT_EQ(trace_field(out, "settings: layout ", "detail"), want != 0 ? 1 : 0) << p;
    EXPECT_TRUE(app.rect("whr").found()) << p;
    EXPECT_EQ(app.close_and_wait(), 0) << p;
  }
}

// Every page in turn, in two halves that run side by side.
class EveryPage : public Shell, public ::testing::WithParamInterface<int> {};

TEST_P(EveryPage, ShowsTextsNotKeys) {
  RunningSettings app(root, {"debug"});
  ASSERT_TRUE(app.started()) << app.out();
  // Matches a row whose whole text is a dotted lower-case key, such as settings.label.clock. A
  // real caption like Appearance has a capital and no dot, so it does not match. A text that
  // cannot be looked up comes out as its key, which is what this finds.
  const std::regex bare_key(" t=[a-z]+(\\.[a-z0-9_]+)+\n");
  // The step of 2 belongs to the two parameters below: 0 covers pages 0, 2 up to 18, and 1 covers
  // 1, 3 up to 17. Another parameter value would repeat pages unless the step changes with it.
  for (int p = GetParam(); p < 19; p += 2) {
    Rect t = app.tab(p);
    ASSERT_TRUE(t.found()) << p;
    ASSERT_TRUE(app.click(t.cx(), t.cy()));
    ASSERT_TRUE(app.idle());
    ASSERT_EQ(state_page(app.out()), p);
    ASSERT_TRUE(app.snapshot(png_path("page-" + std::to_string(p))));
  }
  std::string out = app.out();
  std::smatch m;
  EXPECT_FALSE(std::regex_search(out, m, bare_key)) << m.str();
  // The state line puts its texts in brackets, as in status=[Ready], so a key shown there has no "
  // t=" before it and needs its own check.
  EXPECT_FALSE(has(out, "[settings.")) << out;
  EXPECT_EQ(app.close_and_wait(), 0);
}
INSTANTIATE_TEST_SUITE_P(Halves, EveryPage, ::testing::Values(0, 1));

TEST_F(Shell, NoDisplayNoWindowExitsOne) {
  root.host_conf("display_width=0\ndisplay_height=0\n");
  // With no window there is no first frame to wait for, so the program is run to its end and
  // judged by exit status and output.
  RunResult r = run_program(settings_binary(), {}, root.path);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("settings: keine Flaeche\n"), std::string::npos) << r.out;
}

TEST_F(Shell, StartUpTracesInOrder) {
  root.write("/etc/sperre.conf", "leerlauf=300\n");
  RunningSettings app(root, {"debug"});
  ASSERT_TRUE(app.started()) << app.out();
  // The last markers are written after the first frame, so the output is read once the program has
  // settled.
  ASSERT_TRUE(app.idle());
  std::string out = app.out();
  // Each marker after the one before it.
  const char* order[] = {
      "settings: lang=en src=",
      "settings: shape file=",
      "settings: who uid=1000 name=ada\n",
      "settings: ready w=1000 h=700\n",
      "settings: preset i=0 id=",
      "settings: preset i=5 id=",
      "settings: tiles n=6 shown=6 acct=",
      "settings: rect name=win x=",
      "settings: taskbar edge=bottom height=28 width=104 autohide=0 align=1 ontop=1 wrote=0\n",
      "settings: elemente n=0 max=192\n",
      "settings: qex ok=",
      "settings: stand reiter=0 schemas=6 geschrieben=0 status=[Ready]\n",
      "settings: rect name=waa ",
      "settings: layout nav=0 ",
      "wlib: tab i=0 ",
      "settings: glas radius=",
      "settings: rect name=taba ",
      "settings: lock via file (no bus)\n",  // the other pages load after the first frame
      "settings: glas radius=",  // the glass watcher's first look
  };
  size_t at = 0;
  for (const char* m : order) {
    size_t next = out.find(m, at);
    // This has to stop the test: npos + 1 is 0, and the search would start again from the top and
    // accept markers out of order.
    ASSERT_NE(next, std::string::npos) << "missing after byte " << at << ": " << m << "\n" << out;
    // One byte past the start of the match is enough to keep the same line from counting twice, so
    // the two "glas radius=" entries need two separate lines. Other lines may stand between the
    // markers.
    at = next + 1;
  }
  EXPECT_TRUE(std::regex_search(out, std::regex("settings: shape file=\\S+ name=\\S+ id=[01] keys=\\d+ ctrl_h=\\d+ "
                                                "radiusb=\\d+ shadow=\\d+ divider=\\d+ gap=\\d+ row=\\d+ padx=\\d+ "
                                                "aapx=\\d+ bad=0\n")))
      << out;
  // The default root's subtle transparency blurs by the compositor's own 12:
  // strong frosted glass in force.
  EXPECT_TRUE(std::regex_search(out, std::regex("settings: glas radius=\\d+ tba=\\d+ wa=\\d+ blur=0 ist=\\d+ "
                                                "blurist=12 frost=2\n")))
      << out;
  EXPECT_EQ(app.close_and_wait(), 0);
}

TEST_F(Shell, StateLineBracketsAndRowHeightByPage) {
  RunningSettings accounts(root, {"debug", "page=8"});
  ASSERT_TRUE(accounts.started()) << accounts.out();
  // On page 0 the state line ends after the status. Page 8 adds two more brackets, and the account
  // one is written even when empty.
  EXPECT_NE(accounts.out().find("settings: stand reiter=8 schemas=6 geschrieben=0 status=[Ready] konto=[] "
                                "book=[Booking: not booked]\n"),
            std::string::npos)
      << accounts.out();
  EXPECT_EQ(accounts.close_and_wait(), 0);
  // The system page's row-height line is written without the trace, too.
  RunningSettings system(root, {"page=11"});
  ASSERT_TRUE(system.started()) << system.out();
  EXPECT_NE(system.out().find("settings: rowh="), std::string::npos) << system.out();
  EXPECT_EQ(system.out().find("settings: stand"), std::string::npos) << system.out();
  EXPECT_EQ(system.close_and_wait(), 0);
}

TEST_F(Shell, StartSelectionsFromTheFiles) {
  // A taskbar on the left and no schemes folder: the trace shows both.
  root.write("/etc/taskbar.conf", "edge=left\nwidth=90\nalign=left\n");
  root.remove("/etc/schemas");
  RunningSettings app(root, {"debug"});
  ASSERT_TRUE(app.started()) << app.out();
  std::string out = app.out();
  // Compared with the default root, edge, width (104 to 90) and align (1 to 0) follow the file.
  // Height, autohide and ontop are not in it and keep the values seen there.
  EXPECT_NE(out.find("settings: taskbar edge=left height=28 width=90 autohide=0 align=0 ontop=1 wrote=0\n"),
            std::string::npos)
      << out;
  // The default root gives schemas=6; a missing folder must count as 0 and not keep the program
  // from starting.
  EXPECT_NE(out.find("settings: stand reiter=0 schemas=0 "), std::string::npos) << out;
  EXPECT_EQ(app.close_and_wait(), 0);
}
