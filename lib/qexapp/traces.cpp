// The three element traces and their line buffer.
#include "lib/qexapp/traces.h"

#include "lib/base/line_compose.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/paint/paint_box.h"
#include "lib/qex/scene/paint/paint_label.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/qex/scene/paint/wpaint.h"
#include "lib/qex/text/layout/text_measure.h"
#include "lib/qex/text/layout/text_style.h"
#include "lib/theme/roles.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/text.h"
#include "lib/wlib/trace_lines.h"
#include "lib/wlib/window.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/controls.h"

namespace {

// Writes text lines describing the corner radii, buttons and texts of the current scene. The three
// traces return at once unless ui_trace_mode holds, which is when caret blinking is off. A line
// grows in the shared g_line: each append takes a position and returns the next one, and flush
// writes what lies before it. A line therefore has to be flushed before another is begun.
// Positions and sizes come from the scene's nodes, so layout has to be done first.
char g_line[TRACE_LINE_BYTES];
// The " t=" text of a line is copied below its own stop.
constexpr LineBuf T_FIELD{g_line, TRACE_LINE_BYTES, TRACE_T_STOP, TRACE_T_STOP, 0};

// Texts stop at byte 300; numbers only at the buffer's end.
LineBuf element_line(char* buffer) {
  return LineBuf{buffer, TRACE_LINE_BYTES, TRACE_TEXT_STOP, TRACE_LINE_BYTES - 1, LINE_NUL};
}

// The Unicode private use area U+E000 to U+F8FF, where icon fonts keep their glyphs. A widget
// value in this range marks an icon.
constexpr u64 ICON_FIRST = 0xE000;
constexpr u64 ICON_LAST = 0xF8FF;

struct KindRow {
  u64 type;
  u64 kind;
};
// Types not listed give kind 0, and kind 1 is used for nodes that are not widgets.
// trace_text_elements tests for 3 and 4 by number, so a renumbering here has to be made there too.
constexpr KindRow KINDS[] = {
    {WIDGET_BUTTON, 2}, {WIDGET_CHECKBOX, 3}, {WIDGET_TEXT_FIELD, 4}, {WIDGET_SLIDER, 17},
    {WIDGET_DROPDOWN, 9}, {WIDGET_TABLE_FRAME, 6}, {WIDGET_TAB, 7},
};

struct RadiusRow {
  u64 role;
  i64 metric;  // theme metric, or -1 for the fixed 8
  const char* name;
};
constexpr RadiusRow RADII[] = {
    {0, UI_RADIUS_CONTROL, "knopf"}, {0, UI_RADIUS_INPUT, "feld"},    {0, UI_RADIUS_CONTROL, "reiter"},
    {0, UI_RADIUS_INPUT, "auswahl"}, {1, UI_RADIUS_PANEL, "karte"},   {1, UI_RADIUS_INPUT, "liste"},
    {2, UI_RADIUS_CONTROL, "kachel"}, {3, UI_RADIUS_WINDOW, "fenster"}, {4, -1, "griff"},
};
constexpr i64 GRIP_RADIUS = 8;

// Nothing separates the fields but the space that starts each name. field(0, "wlib: knopf x=", 12)
// gives "wlib: knopf x=12", and the next field goes on at 16.
u64 field(u64 p, const char* name, u64 value) {
  return trace_append_number(g_line, trace_append_text(g_line, p, name), value);
}

void flush(u64 p) { line_write(T_FIELD, p); }

// The canvas origin on screen, the window's position read afresh.
u64 origin_x() { return wlib_window_x((u64)ui_window()) + TRACE_FRAME_X; }
u64 origin_y() { return wlib_window_y((u64)ui_window()) + TRACE_FRAME_Y; }

// Id 0 never matches, so a node without an id is not taken for a primary button.
bool is_primary(i64 id) {
  UiState* s = ui_state();
  for (u64 i = 0; i < s->focus_frame_count; ++i)
    if (id != 0 && (i64)s->focus_frames[i] == id) return true;
  return false;
}

}  // namespace

bool ui_trace_mode() { return !wlib_caret_blink_enabled(); }

// Works on the caller's buffer, which has to hold TRACE_LINE_BYTES, as the limits are taken from
// that size.
u64 trace_append_text(char* buffer, u64 position, const char* text) {
  return line_append(element_line(buffer), position, text);
}

u64 trace_append_number(char* buffer, u64 position, u64 n) {
  return line_append_decimal(element_line(buffer), position, n);
}

u64 trace_kind_of_type(u64 widget_type) {
  for (const KindRow& row : KINDS)
    if (row.type == widget_type) return row.kind;
  return 0;
}

void trace_radius_line(u64 role, u64 radius, const char* kind_name) { wlib_trace_radius_line(role, radius, kind_name); }

void trace_radius_roles() {
  if (!ui_trace_mode()) return;
  const i64* m = uitheme_metrics(ui_theme());
  i64 s = (i64)ui_scale();
  // Radii are multiplied by the UI scale: at scale 2 the last row, with metric -1, reports 8 * 2 =
  // 16.
  for (const RadiusRow& row : RADII)
    trace_radius_line(row.role, (u64)((row.metric < 0 ? GRIP_RADIUS : m[row.metric]) * s), row.name);
}

void trace_button_elements() {
  if (!ui_trace_mode()) return;
  SceneTree* scene = ui_scene();
  u64 r = (u64)(uitheme_metrics(ui_theme())[UI_RADIUS_CONTROL] * (i64)ui_scale());
  u64 ax = origin_x(), ay = origin_y();
  for (u64 n = 0; n < scene_node_count(scene); ++n) {
    if (scene_kind(scene, n) != SCENE_WIDGET || widget_type(scene_widget(scene, n)) != WIDGET_BUTTON) continue;
    // Buttons the application draws itself are left out, as the theme's control radius need not
    // apply to them.
    if (scene_has_class(scene, n, UI_CLASS_DRAWN_BUTTON)) continue;
    u64 x = (u64)element_x((i64)n), y = (u64)element_y((i64)n);
    u64 p = field(0, "wlib: knopf x=", x);
    p = field(p, " y=", y);
    p = field(p, " w=", (u64)element_width((i64)n));
    p = field(p, " h=", (u64)element_height((i64)n));
    p = field(p, " r=", r);
    // ax and ay are screen positions: with the canvas origin at 104, a button at x = 20 reports
    // ax=124.
    p = field(p, " ax=", ax + x);
    flush(field(p, " ay=", ay + y));
  }
}

void trace_text_elements() {
  if (!ui_trace_mode()) return;
  SceneTree* scene = ui_scene();
  PaintContext* pc = ui_paint_context();
  u64 ax = origin_x(), ay = origin_y();
  // Written even when the scene holds no text, so the canvas origin is known in any case.
  flush(field(field(0, "wlib: texts ax=", ax), " ay=", ay));
  u64 size = wlib_font_px();
  u64 ascent = wlib_font_ascent(0, size);
  i64 scale = (i64)ui_scale();
  for (u64 n = 0; n < scene_node_count(scene); ++n) {
    WidgetNode* w = scene_widget(scene, n);
    const char* text = (const char*)widget_text(w);
    u64 length = widget_text_length(w);
    if (!text || length == 0) continue;
    bool interactive = scene_kind(scene, n) == SCENE_WIDGET;
    u64 type = widget_type(w);
    if (interactive && widget_value(w) >= ICON_FIRST && widget_value(w) <= ICON_LAST) continue;
    if (interactive && scene_has_class(scene, n, UI_CLASS_DRAWN_TILE)) continue;
    i64 nw = element_width((i64)n), nh = element_height((i64)n);
    i64 x = element_x((i64)n), y = element_y((i64)n);
    u64 full = wlib_text_width(0, size, text, length);
    // The visible width: a text of 120 in a node 80 wide reports 80, while a node without a width
    // reports the full 120.
    u64 tw = nw > 0 && (u64)nw < full ? (u64)nw : full;
    u64 kind = interactive ? trace_kind_of_type(type) : 1;
    // Window colours are the default. Buttons replace them below, with the accent pair for a
    // primary button or selected segment; the others change only the background and keep the
    // window's text colour.
    u64 bg = theme_role_colour(ROLE_WINDOW_BG), fg = theme_role_colour(ROLE_WINDOW_TEXT);
    i64 id = (i64)(u32)scene_id(scene, n);
    if (interactive && type == WIDGET_BUTTON) {
      if (is_primary(id) || segmented_is_selected_id(id)) {
        bg = theme_role_colour(ROLE_ACCENT);
        fg = theme_role_colour(ROLE_ON_ACCENT);
      } else {
        bg = theme_role_colour(ROLE_BUTTON_FACE);
      }
    }
    if (kind == 4) bg = theme_role_colour(ROLE_INPUT_BG);
    i64 tx = x;
    // Captions of buttons and tabs are centred: 60 in a width of 100 starts at x + 20. A caption
    // that fills the node starts at x, and drawn rows use a fixed inset instead.
    if (interactive && (type == WIDGET_BUTTON || type == WIDGET_TAB)) {
      if (scene_has_class(scene, n, UI_CLASS_DRAWN_ROW))
        tx = x + TRACE_DRAWN_ROW_INSET * scale;
      else if ((i64)tw < nw)
        tx = x + (nw - (i64)tw) / 2;
    }
    // A checkbox's text starts after the box and the small gap.
    if (kind == 3) tx += (i64)(wpaint_control_size(pc, w) + paint_scale(pc, uitheme_metrics(ui_theme())[UI_GAP_SMALL]));
    // Centres the ascent in the node's height: y = 10, height 36 and ascent 12 give a baseline of
    // 10 + 24 = 34.
    u64 base = (u64)(y + (nh + (i64)ascent) / 2);
    // bw = 0 means there is no width to compare with, and the overflow fields are then left out.
    u64 ow = full, bw = 0;
    if (interactive && !scene_has_class(scene, n, UI_CLASS_DRAWN_BUTTON)) {
      TextStyle style;
      paint_text_style(&style, pc, w, paint_font_size(pc, w));
      // Measured with the widget's own text style, which may give another width than the fixed
      // font used for full.
      ow = (u64)text_measure(paint_ctx_draw(pc), &style, text, length);
      i64 inner = nw - 2 * (i64)paint_padding_x(pc, w);
      // With an icon or several lines, the inner width is not what one line of text has to fit
      // into.
      bw = inner > 0 && !widget_has_icon(w) && widget_line_count(w) <= 1 ? (u64)inner : 0;
    }
    u64 p = field(0, "wlib: text win=", (u64)ui_window());
    p = field(p, " kind=", kind);
    p = field(p, " x=", (u64)tx);
    p = field(p, " base=", base);
    p = field(p, " fg=", fg);
    p = field(p, " bg=", bg);
    p = field(p, " tw=", tw);
    p = field(p, " ax=", ax);
    p = field(p, " ay=", ay);
    // Only a text that is too wide gets these fields: 95 in an inner width of 80 adds " ow=95
    // bw=80".
    if (bw > 0 && ow > bw) p = field(field(p, " ow=", ow), " bw=", bw);
    // The text comes last because it may contain spaces and would otherwise run into the fields
    // after it.
    p = trace_append_text(g_line, p, " t=");
    flush(line_append_bytes(T_FIELD, p, text, length));
  }
}
