// Trace lines of the painters and state changes, exactly as the UI tester
// reads them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "lib/wlib/anim.h"
#include "lib/wlib/painter.h"
#include "lib/wlib/text.h"
#include "lib/wlib/trace_lines.h"
#include "tests/wlib/wlib_fixture.h"

namespace {

// Runs f with stdout redirected and returns all it printed. googletest allows one stdout capture
// at a time, so an earlier capture must be closed before the call and f must not start one.
std::string captured(const std::function<void()>& f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

std::string pid() { return std::to_string(getpid()); }

}  // namespace

TEST(WlibTraceLines, ExactText) {
  WlibRoot r;
  // The file is in place before wlib_init runs. NothingWithTheTraceOff differs in leaving it out,
  // and there the same calls print nothing.
  r.root.write("/etc/uitrace", "");
  testing::internal::CaptureStdout();
  ASSERT_TRUE(wlib_init(false, false));
  // The client area starts at screen (100, 50).
  u64 w = wlib_window_create(90, 20, 200, 100, "t", WIN_NORMAL);
  u64 h = wlib_window_handle(w);
  // The window sits at (90, 20), so these offsets give 90 + 10 = 100 and 20 + 30 = 50. The text
  // cases expect that client origin itself as ax and ay, while knopf and tab add their own
  // position: a knopf at (10, 20) reports ax=110 ay=70.
  host_wm_attr_set(h, WIN_ATTR_CLIENT_DX, 10);
  host_wm_attr_set(h, WIN_ATTR_CLIENT_DY, 30);
  u64 button = wlib_widget_register(WK_BUTTON, 0, 10, 10, true);
  testing::internal::GetCapturedStdout();
  const std::string hs = std::to_string(h);
  u64 px = wlib_font_px();
  // Measured with the library's own call, so the expected lines hold whatever width the font
  // gives.
  const std::string tw = std::to_string(wlib_text_width(0, px, "Netz", 4));

  struct Case {
    const char* name;
    std::function<void()> run;
    std::string want;
  };
  // The order matters, as the cases share one window and the library's state. The two text cases
  // after the first expect the x=7 it drew at, the window case moves the client origin that
  // earlier cases expect at (100, 50), and the last case needs that move already reported.
  const Case cases[] = {
      {"text line",
       [&] {
         wlib_text_draw_aligned(0, px, 7, 30, 0, "Netz", 4, 0x00FF00, ALIGN_LEFT);
         // No x is passed here; the 7 in the line comes from the draw just before. Colours are
         // printed in decimal, so 0x00FF00 becomes 65280.
         wlib_trace_text(w, 1, 30, 0x00FF00, 0xFFFFFF, "Netz", 4);
       },
       "wlib: text win=" + hs + " kind=1 x=7 base=30 fg=65280 bg=16777215 tw=" + tw +
           " ax=100 ay=50 nq=4 nv=4 t=Netz\n"},
      {"cut text line",
       [&] { wlib_trace_text_cut(w, 5, 12, 0, 1, "Netz", 4, 1, 9); },
       "wlib: text win=" + hs + " kind=5 x=7 base=12 fg=0 bg=1 tw=" + tw + " ax=100 ay=50 nq=1 nv=9 t=Netz\n"},
      {"second line",
       [&] { wlib_trace_text_line(w, 5, 12, 0, 1, "Netz", 4, 4, 6, px, true); },
       "wlib: text2 win=" + hs + " kind=5 x=7 base=12 fg=0 bg=1 tw=" + tw + " ax=100 ay=50 nq=4 nv=6 px=" +
           std::to_string(px) + " t=Netz\n"},
      {"empty text prints nothing", [&] { wlib_trace_text(w, 1, 0, 0, 0, "", 0); }, ""},
      {"knopf", [&] { wlib_trace_knopf(w, 10, 20, 80, 24, 6); },
       "wlib: knopf x=10 y=20 w=80 h=24 r=6 ax=110 ay=70\n"},
      {"tile bar", [&] { wlib_trace_tile_bar(w, 1, 2, 3, 4, 5, 6, 7, 8, 9); },
       "wlib: kachelbalken x=1 y=2 w=3 h=4 kx=5 ky=6 kw=7 kh=8 ein=9\n"},
      {"tab", [&] { wlib_trace_tab(w, 2, 40, 0, 60, 28, "Allgemein", 5, 9); },
       "wlib: tab i=2 x=40 y=0 w=60 h=28 ax=140 ay=50 nq=5 nv=9 t=Allgemein\n"},
      {"anim", [&] { wlib_trace_anim(4, 3, 666, 15); }, "wlib: anim was=4 wd=3 p=666 dur=15\n"},
      {"radius", [&] { wlib_trace_radius_line(2, 6, "knopf"); }, "wlib: radius rolle=2 r=6 typ=knopf\n"},
      {"focus", [&] { wlib_focus_set(button); }, "wlib: focus id=" + std::to_string(button) + " kind=2 pid=" + pid() + "\n"},
      {"eye", [&] { wlib_trace_eye(7, true); }, "wlib: eye id=7 shown=1 pid=" + pid() + "\n"},
      {"eye rectangle", [&] { wlib_trace_eyerect(180, 4, 20, false); },
       "wlib: eyerect x=180 y=4 w=20 shown=0 pid=" + pid() + "\n"},
      {"window", [&] {
         host_wm_attr_set(h, WIN_ATTR_X, 300);
         host_wm_attr_set(h, WIN_ATTR_Y, 200);
         // The line appears because the position changed: cx is 300 + 10 and cy is 200 + 30. A
         // second refresh finds the same position and stays silent.
         wlib_window_refresh_pos(w);
       },
       "wlib: win id=" + hs + " x=300 y=200 w=200 h=100 cx=310 cy=230\n"},
      {"same position prints nothing", [&] { wlib_window_refresh_pos(w); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compares the whole output, so an extra line fails a case just as a wrong one does.
    EXPECT_EQ(captured(c.run), c.want);
  }
}

TEST(WlibTraceLines, LongTextCutTo320Bytes) {
  WlibRoot r;
  r.root.write("/etc/uitrace", "");
  testing::internal::CaptureStdout();
  ASSERT_TRUE(wlib_init(false, false));
  u64 w = wlib_window_create(0, 0, 200, 100, "t", WIN_NORMAL);
  testing::internal::GetCapturedStdout();
  std::string label(400, 'a');
  std::string out = captured([&] { wlib_trace_text(w, 1, 10, 0, 0, label.data(), label.size()); });
  // The limit counts the whole line, prefix and newline included, so the label loses its tail and
  // the newline is kept.
  EXPECT_EQ(out.size(), WLIB_TRACE_BUF);
  EXPECT_EQ(out.back(), '\n');
  // Both searches meet at the same position when the first nq= starts the longer string: the
  // counts still report 400 although fewer characters are printed.
  EXPECT_EQ(out.find("nq=400 nv=400 t=aaa"), out.find("nq="));
  // The state line holds 180 characters and its newline.
  out = captured([&] {
    // Of the 300 characters, 120 are dropped. The caller passes no newline, so the one expected
    // below is added by the library.
    wlib_trace_append(std::string(300, 'b').c_str());
    wlib_trace_flush();
  });
  EXPECT_EQ(out, std::string(WLIB_TRACE_LINE, 'b') + "\n");
}

TEST(WlibTraceLines, NothingWithTheTraceOff) {
  WlibRoot r;
  ASSERT_TRUE(wlib_init(false, false));
  u64 w = wlib_window_create(0, 0, 200, 100, "t", WIN_NORMAL);
  u64 b = wlib_widget_register(WK_BUTTON, 0, 10, 10, true);
  std::string out = captured([&] {
    wlib_trace_text(w, 1, 10, 0, 0, "x", 1);
    wlib_trace_knopf(w, 1, 1, 1, 1, 1);
    wlib_trace_tab(w, 0, 0, 0, 0, 0, "x", 1, 1);
    wlib_trace_anim(4, 0, 1, 1);
    wlib_trace_eye(0, true);
    // This call and wlib_radius change or compute something besides tracing, so the silence is
    // checked on ordinary library calls as well as on the trace functions.
    wlib_focus_set(b);
    wlib_radius(RADIUS_TYPE_KNOPF, RADIUS_BUTTON, 10, 10);
  });
  EXPECT_EQ(out, "");
}
