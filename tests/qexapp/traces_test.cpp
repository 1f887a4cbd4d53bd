// Element traces exactly as the UI tester reads them: the radius table, the
// push-button rectangles and the text lines with their colours, positions
// and the overflow fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/paint/paint_box.h"
#include "lib/qex/scene/paint/paint_label.h"
#include "lib/qex/scene/paint/wpaint.h"
#include "lib/qex/text/layout/text_measure.h"
#include "lib/qex/text/layout/text_style.h"
#include "lib/qexapp/controls.h"
#include "lib/qexapp/traces.h"
#include "lib/theme/roles.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/text.h"
#include "tests/qexapp/ui_fixture.h"

namespace {

// Builds one page with several kinds of element and compares what the trace functions print with
// lines worked out from the same page's live geometry, theme and font metrics. build_traced runs
// as the build callback inside start(), so the node numbers it leaves in the globals can be used
// only after start() has succeeded. The expected text is put together field by field, which makes
// field order and spacing part of each check. Output is captured after start(), so the comparison
// holds only what the trace calls print.
i64 g_label, g_ok, g_primary, g_row, g_tile, g_toggle, g_narrow, g_icon;
// The captions sit in fixed cells of 8 bytes; segmented_create gets the address of the first cell
// and the cell size, so both have to change together.
const char g_segments[2][8] = {"An", "Aus"};

void draw_nothing(u64, i64, i64, i64, i64, u32) {}

void build_traced() {
  i64 root = ui_content_parent();
  g_label = label_create(root, "Netz");
  i64 row = row_create(root);
  g_ok = button_create(row, "OK", 9);
  g_primary = button_primary_create(row, "Speichern", 10);
  element_set_size(g_primary, 200, 0);
  g_row = custom_row_create(root, 11, "Zeile", 200, 30, 0, draw_nothing);
  g_tile = custom_tile_create(root, 12, "Kachel", 60, 30, 0, draw_nothing);
  g_toggle = toggle_create(root, "WLAN", 13, true);
  // The 60-pixel width set below is too small for this caption, which is what brings out the
  // overflow fields.
  g_narrow = button_create(row_create(root), "Ein sehr langer Knopftext", 14);
  element_set_size(g_narrow, 60, 0);
  g_icon = button_create(root, "\xEE\x80\x81", 15);
  // This value goes on the widget after creation. The button is expected among the button
  // rectangles but not among the text lines.
  widget_set_value(scene_widget(ui_scene(), (u64)g_icon), 0xE001);
  // The segments take consecutive ids from 20, so the second, selected one is found as 21.
  segmented_create(root, 20, &g_segments[0][0], 8, 2, 1, 60);
}

// Splits at newlines and drops whatever follows the last one: "a\nb" gives only "a". A trace line
// printed without its newline therefore shows up as missing.
std::vector<std::string> lines_of(const std::string& out) {
  std::vector<std::string> lines;
  size_t at = 0, nl;
  while ((nl = out.find('\n', at)) != std::string::npos) {
    lines.push_back(out.substr(at, nl - at));
    at = nl + 1;
  }
  return lines;
}

// Compares whole lines, so an extra, missing or reordered field fails even when the text matches.
bool has_line(const std::vector<std::string>& lines, const std::string& want) {
  for (const std::string& l : lines)
    if (l == want) return true;
  return false;
}

// The base constructor has already set up the root when this body runs, so the empty file exists
// before start() is called.
struct TracedRoot : UiRoot {
  TracedRoot() { root.write("/etc/uitrace", ""); }
};

std::string n(u64 v) { return std::to_string(v); }

}  // namespace

// Types without a kind of their own, and the unknown type 99, give 0.
TEST(UiTraces, KindCodesAndAppends) {
  struct Case {
    u64 type, kind;
  };
  const Case cases[] = {{WIDGET_BUTTON, 2}, {WIDGET_CHECKBOX, 3}, {WIDGET_TEXT_FIELD, 4}, {WIDGET_SLIDER, 17},
                        {WIDGET_DROPDOWN, 9}, {WIDGET_TABLE_FRAME, 6}, {WIDGET_TAB, 7},   {WIDGET_LABEL, 0},
                        {WIDGET_SWITCH, 0},   {WIDGET_SEPARATOR, 0},   {99, 0}};
  for (const Case& c : cases) EXPECT_EQ(trace_kind_of_type(c.type), c.kind) << c.type;
  char buf[TRACE_LINE_BYTES] = {};
  // Each append returns the next write position, which has to be handed to the following call.
  u64 p = trace_append_text(buf, 0, "x=");
  p = trace_append_number(buf, p, 0);
  p = trace_append_text(buf, p, " y=");
  // The largest u64 has 20 digits and would come out negative if it were converted as a signed
  // number.
  p = trace_append_number(buf, p, 18446744073709551615ull);
  EXPECT_STREQ(buf, "x=0 y=18446744073709551615");
  // Text appends stop at byte 300; numbers still go on.
  std::string long_text(400, 'a');
  p = trace_append_text(buf, 0, long_text.c_str());
  EXPECT_EQ(p, TRACE_TEXT_STOP);
  // The five digits of 12345 go behind the text stop, so the line buffer needs spare room there.
  EXPECT_EQ(trace_append_number(buf, p, 12345), TRACE_TEXT_STOP + 5);
}

TEST(UiTraces, RadiusAndButtonLines) {
  TracedRoot r;
  ASSERT_TRUE(r.start(build_traced));
  const i64* m = uitheme_metrics(ui_theme());
  testing::internal::CaptureStdout();
  trace_radius_roles();
  trace_button_elements();
  std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStdout());
  // The radii come from the live theme, except for the last line, whose 8 is fixed.
  std::vector<std::string> want = {
      "wlib: radius rolle=0 r=" + n((u64)m[2]) + " typ=knopf",
      "wlib: radius rolle=0 r=" + n((u64)m[3]) + " typ=feld",
      "wlib: radius rolle=0 r=" + n((u64)m[2]) + " typ=reiter",
      "wlib: radius rolle=0 r=" + n((u64)m[3]) + " typ=auswahl",
      "wlib: radius rolle=1 r=" + n((u64)m[1]) + " typ=karte",
      "wlib: radius rolle=1 r=" + n((u64)m[3]) + " typ=liste",
      "wlib: radius rolle=2 r=" + n((u64)m[2]) + " typ=kachel",
      "wlib: radius rolle=3 r=" + n((u64)m[0]) + " typ=fenster",
      "wlib: radius rolle=4 r=8 typ=griff",
  };
  // The canvas origin on the screen: 2 right of and 22 below the window's corner. With the window
  // at x=100, a button at x=10 is reported with ax=112.
  u64 ax = wlib_window_x((u64)ui_window()) + 2, ay = wlib_window_y((u64)ui_window()) + 22;
  // Push buttons in node order, without the application-drawn ones (row, tile).
  for (i64 node : {g_ok, g_primary, g_narrow, g_icon, element_find(20), element_find(21)}) {
    u64 x = (u64)element_x(node), y = (u64)element_y(node);
    want.push_back("wlib: knopf x=" + n(x) + " y=" + n(y) + " w=" + n((u64)element_width(node)) + " h=" +
                   n((u64)element_height(node)) + " r=" + n((u64)m[2]) + " ax=" + n(ax + x) + " ay=" + n(ay + y));
  }
  // Comparing the whole list also checks the order and that no further element is reported.
  EXPECT_EQ(lines, want);
}

TEST(UiTraces, TextLines) {
  TracedRoot r;
  ASSERT_TRUE(r.start(build_traced));
  testing::internal::CaptureStdout();
  trace_text_elements();
  std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStdout());
  u64 ax = wlib_window_x((u64)ui_window()) + 2, ay = wlib_window_y((u64)ui_window()) + 22;
  u64 px = wlib_font_px(), asc = wlib_font_ascent(0, px);
  const std::string win = n((u64)ui_window());
  // The baseline centres the ascent in the element: y=100, height 30 and ascent 12 give 100 + 42 /
  // 2 = 121.
  auto base = [&](i64 node) { return n((u64)(element_y(node) + (element_height(node) + (i64)asc) / 2)); };
  auto tw = [&](const char* t) { return wlib_text_width(0, px, t, strlen(t)); };
  const std::string head = "wlib: texts ax=" + n(ax) + " ay=" + n(ay);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], head);
  u64 bg = theme_role_colour(ROLE_WINDOW_BG), fg = theme_role_colour(ROLE_WINDOW_TEXT);
  u64 face = theme_role_colour(ROLE_BUTTON_FACE), accent = theme_role_colour(ROLE_ACCENT),
      on_accent = theme_role_colour(ROLE_ON_ACCENT);
  // Here ax and ay are the bare canvas origin; the button lines add the element's position to
  // them. The tail carries the optional overflow fields and then the text.
  auto line = [&](u64 kind, i64 x, i64 node, u64 f, u64 b, u64 w, const std::string& tail) {
    return "wlib: text win=" + win + " kind=" + n(kind) + " x=" + n((u64)x) + " base=" + base(node) + " fg=" + n(f) +
           " bg=" + n(b) + " tw=" + n(w) + " ax=" + n(ax) + " ay=" + n(ay) + tail;
  };
  // A label: kind 1 at its own x, window colours.
  EXPECT_TRUE(has_line(lines, line(1, element_x(g_label), g_label, fg, bg, tw("Netz"), " t=Netz")));
  // A plain button: centred caption on the button face.
  i64 ok_x = element_x(g_ok) + (element_width(g_ok) - (i64)tw("OK")) / 2;
  EXPECT_TRUE(has_line(lines, line(2, ok_x, g_ok, fg, face, tw("OK"), " t=OK")));
  // The primary button, 200 wide: centred, on-accent on accent.
  ASSERT_EQ(element_width(g_primary), 200);
  i64 primary_x = element_x(g_primary) + (200 - (i64)tw("Speichern")) / 2;
  EXPECT_TRUE(has_line(lines, line(2, primary_x, g_primary, on_accent, accent, tw("Speichern"), " t=Speichern")));
  // The selected segment is reported like a primary button; the other not.
  i64 seg = element_find(21);
  EXPECT_TRUE(has_line(lines, line(2, element_x(seg) + (60 - (i64)tw("Aus")) / 2, seg, on_accent, accent, tw("Aus"),
                                   " t=Aus")));
  // An application-drawn row: fixed inset 18, no overflow fields.
  EXPECT_TRUE(has_line(lines, line(2, element_x(g_row) + 18, g_row, fg, face, tw("Zeile"), " t=Zeile")));
  // The check box's text starts past its mark and gap.
  PaintContext* pc = ui_paint_context();
  WidgetNode* tw_node = scene_widget(ui_scene(), (u64)g_toggle);
  // Both parts are in scaled pixels: the control size as it is painted, and the small gap after
  // scaling.
  i64 mark = (i64)(wpaint_control_size(pc, tw_node) + paint_scale(pc, uitheme_metrics(ui_theme())[UI_GAP_SMALL]));
  EXPECT_TRUE(has_line(lines, line(3, element_x(g_toggle) + mark, g_toggle, fg, bg, tw("WLAN"), " t=WLAN")));
  // A caption wider than its button: ow and bw before the text, tw limited.
  const char* long_text = "Ein sehr langer Knopftext";
  WidgetNode* nw = scene_widget(ui_scene(), (u64)g_narrow);
  TextStyle style;
  paint_text_style(&style, pc, nw, paint_font_size(pc, nw));
  // The overflow width is measured with the style used for painting, not with wlib_text_width as
  // in the other lines.
  u64 ow = (u64)text_measure(paint_ctx_draw(pc), &style, long_text, strlen(long_text));
  // The room for text is the width less the padding on both sides: a padding of 12 would leave 36
  // of 60.
  u64 bw = (u64)(60 - 2 * (i64)paint_padding_x(pc, nw));
  // If the caption fitted, the line expected below would be the wrong form, so the test stops
  // here.
  ASSERT_GT(ow, bw);
  // The width is limited to the button's full 60, not to bw, so centring adds nothing and x is the
  // button's left edge.
  EXPECT_TRUE(has_line(lines, line(2, element_x(g_narrow), g_narrow, fg, face, 60,
                                   " ow=" + n(ow) + " bw=" + n(bw) + " t=" + long_text)));
  // Not listed: the icon button and the drawn tile.
  for (const std::string& l : lines) {
    EXPECT_EQ(l.find("t=\xEE\x80\x81"), std::string::npos);
    EXPECT_EQ(l.find("t=Kachel"), std::string::npos);
  }
  // Header, label, OK, Speichern, Zeile, WLAN, the long caption, two segments.
  EXPECT_EQ(lines.size(), 9u);
}

TEST(UiTraces, NothingWithoutTraceModeOrWithBlinking) {
  // The second round keeps the trace file, so its silence can only come from the blink file. The
  // root is made anew in each round, which resets the state between them.
  for (bool blink : {false, true}) {
    UiRoot r;
    if (blink) {
      r.root.write("/etc/uitrace", "");
      r.root.write("/etc/uiblink", "");
    }
    ASSERT_TRUE(r.start(build_traced));
    testing::internal::CaptureStdout();
    trace_radius_roles();
    trace_button_elements();
    trace_text_elements();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << blink;
  }
}
