// The editor widget. Index of this file:
//   slots and metrics
//   model by slot
//   keys and pointer
//   painting
//   attaching
#include "lib/wlib/editor.h"

#include "lib/qex/scene/editor/editor.h"
#include "lib/qex/scene/editor/editor_syntax.h"
#include "lib/theme/roles.h"
#include "lib/theme/shape.h"
#include "lib/wlib/anim.h"
#include "lib/wlib/bridge.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/keyboard.h"
#include "lib/wlib/painter.h"
#include "lib/wlib/platform.h"
#include "lib/wlib/pointer.h"
#include "lib/wlib/repaint.h"
#include "lib/wlib/text.h"
#include "lib/wlib/widgets.h"
#include "lib/wlib/window.h"

// ---------------------------------------------------------------------------
// Slots and metrics

namespace {

constexpr u64 FONT_MONO = 1;
constexpr u64 GUTTER_PAD = 10;
constexpr u64 NUMBER_GAP = 6;   // between a line number's right end and the separator
constexpr u64 LINE_EXTRA = 2;   // added to the library's line height
constexpr u64 CARET_WIDTH = 2;
constexpr u64 HBAR_THUMB_MIN = 12;
constexpr u64 TINT_EIGHTHS = 6;

u64 min2(u64 a, u64 b) { return a < b ? a : b; }
u64 max2(u64 a, u64 b) { return a > b ? a : b; }
u64 sat_sub(u64 a, u64 b) { return a > b ? a - b : 0; }

// Declared ahead because the models below store its address, while its body needs g_link.
bool follow_view(const EditorModel* m, u64* rows, u64* columns);

i64 map_memory(u64 bytes) { return mem_map_anon(bytes); }

// One record for both slots: they share the memory functions, the block pool, the clipboard and
// the key state.
EditorShared g_shared{{map_memory, mem_unmap}, {}, nullptr, wlib_key_shift, wlib_key_ctrl};
// The line store of both slots; slot s starts at wlib_editor_line_base(s).
EditorLine g_lines[WLIB_EDITOR_SLOTS * WLIB_EDITOR_MAX_LINES];
EditorSnapshot g_snapshots[WLIB_EDITOR_SLOTS][EDITOR_SNAPSHOTS];
// The last value is the slot number, which follow_view reads back as the owner to find the slot's
// link. It must match the model's place in the array and its share of the lines and snapshots.
EditorModel g_models[WLIB_EDITOR_SLOTS] = {
    {{}, g_lines, g_snapshots[0], &g_shared, follow_view, 0},
    {{}, g_lines + WLIB_EDITOR_MAX_LINES, g_snapshots[1], &g_shared, follow_view, 1},
};
// Widget numbers, not pointers. They are compared with the widget count at each use, since the
// widget may not exist then.
u64 g_link[WLIB_EDITOR_SLOTS];

// With a larger line table, slot 0 would write into the lines of slot 1, and slot 1 past the end
// of the store.
static_assert(WLIB_EDITOR_MAX_LINES == EDITOR_ROWS, "one slot's share of the line store is one line table");

// The slot of a widget, or WLIB_EDITOR_SLOTS when it shows none.
u64 slot_of(u64 widget) {
  u64 slot = wd_get(widget, WD_VALUE);
  return slot < WLIB_EDITOR_SLOTS ? slot : WLIB_EDITOR_SLOTS;
}

// Following the caret uses the linked widget's box; without that widget the
// caret is not followed.
bool follow_view(const EditorModel* m, u64* rows, u64* columns) {
  u64 link = g_link[m->owner];
  // Leaves rows and columns unwritten, so the caller may use them only after true.
  if (link >= wlib_widget_count()) return false;
  *rows = wlib_editor_box_rows(m->owner, wd_get(link, WD_H));
  *columns = wlib_editor_box_columns(m->owner, wd_get(link, WD_W));
  return true;
}

}  // namespace

// Worked out anew at each call, so a changed font size or line count takes effect at once.
// Painting, clicking and the box sizes all take their metrics from here, which keeps the pointer
// and the drawn cells in agreement.
WlibEditorMetrics wlib_editor_metrics(u64 slot) {
  WlibEditorMetrics k{};
  k.font_size = wlib_mono_font_px();
  k.line_height = wlib_line_height(k.font_size) + LINE_EXTRA;
  k.cell_width = wlib_mono_cell_width(k.font_size);
  // The cell width is a divisor when a click is turned into a column, so it must not stay 0.
  if (k.cell_width == 0) k.cell_width = 8;
  k.ascent = wlib_font_ascent(FONT_MONO, k.font_size);
  k.bar_width = wlib_scrollbar_width();
  // The gutter widens with the line count: 3 digits in cells of 8 make 34 pixels. For the bare
  // language it stays 0, and painting takes that as having no line numbers.
  if (wlib_editor_get(slot, EDITOR_LANGUAGE) != EDITOR_LANG_BARE)
    k.gutter = editor_gutter_digits(wlib_editor_get(slot, EDITOR_LINE_COUNT)) * k.cell_width + GUTTER_PAD;
  return k;
}

u64 wlib_editor_box_rows(u64 slot, u64 h) {
  u64 lh = wlib_editor_metrics(slot).line_height;
  if (h < 4 || lh == 0) return 1;
  // The 4 pixels are a margin of 2 above and below the rows. A height of 100 with lines of 18
  // gives 96 / 18 = 5 whole rows.
  return max2((h - 4) / lh, 1);
}

u64 wlib_editor_box_columns(u64 slot, u64 w) {
  WlibEditorMetrics k = wlib_editor_metrics(slot);
  // Tested before the subtraction below, which would wrap in a narrow box. With w 400, gutter 34,
  // bar 12 and cells of 8, the result is 350 / 8 = 43 columns.
  if (k.gutter + k.bar_width + 4 >= w || k.cell_width == 0) return 1;
  return (w - k.gutter - k.bar_width - 4) / k.cell_width;
}

// ---------------------------------------------------------------------------
// Model by slot

EditorModel* wlib_editor_model(u64 slot) { return slot < WLIB_EDITOR_SLOTS ? &g_models[slot] : nullptr; }

// A slot out of range loads nothing and still answers EDITOR_DONE, so the result does not tell
// whether the slot exists.
u64 wlib_editor_load(u64 slot, const u8* text, u64 length) {
  EditorModel* m = wlib_editor_model(slot);
  return m ? ed_load(m, text, length) : EDITOR_DONE;
}

u64 wlib_editor_get(u64 slot, u64 field) {
  EditorModel* m = wlib_editor_model(slot);
  return m && field < WLIB_EDITOR_FIELDS ? ed_get(m, field) : 0;
}

// A slot or field out of range is silently ignored, matching the 0 that wlib_editor_get answers
// for it.
void wlib_editor_set(u64 slot, u64 field, u64 value) {
  EditorModel* m = wlib_editor_model(slot);
  if (m && field < WLIB_EDITOR_FIELDS) ed_set(m, field, value);
}

u64 wlib_editor_text_size(u64 slot) {
  EditorModel* m = wlib_editor_model(slot);
  return m ? ed_text_size(m) : 0;
}

u64 wlib_editor_text_write(u64 slot, u8* buffer, u64 capacity) {
  EditorModel* m = wlib_editor_model(slot);
  return m ? ed_text_write(m, buffer, capacity) : 0;
}

void wlib_editor_link_set(u64 slot, u64 widget) {
  // The widget number is stored unchecked; an unknown one only means that the caret is not
  // followed and no horizontal bar is shown.
  if (slot < WLIB_EDITOR_SLOTS) g_link[slot] = widget;
}

u64 wlib_editor_link(u64 slot) { return slot < WLIB_EDITOR_SLOTS ? g_link[slot] : 0; }

void wlib_editor_follow_caret(u64 slot) {
  if (EditorModel* m = wlib_editor_model(slot)) ed_follow_caret(m);
}

// ---------------------------------------------------------------------------
// Keys and pointer

u64 wlib_editor_key(u64 widget, u64 code) {
  u64 slot = slot_of(widget);
  if (slot >= WLIB_EDITOR_SLOTS) return 0;
  // The row count comes from the widget that got the key, whereas following the caret uses the box
  // of the slot's linked widget.
  u64 r = ed_key(&g_models[slot], code, wlib_editor_box_rows(slot, wd_get(widget, WD_H)));
  if (r & EDITOR_SHOWN) wlib_widget_damage(widget);
  // The caller learns only of failures; the repaint bit has been dealt with here.
  return r & (EDITOR_LINE_LIMIT | EDITOR_NO_MEMORY);
}

// Moves the caret to the pointer without setting the anchor. Press and drag both build on this and
// differ only in what they then do with the anchor.
void wlib_editor_click(u64 widget, u64 px, u64 py) {
  u64 slot = slot_of(widget);
  if (slot >= WLIB_EDITOR_SLOTS) return;
  EditorModel* m = &g_models[slot];
  u64 count = m->field[EDITOR_LINE_COUNT];
  // Without lines, count - 1 below would wrap and let any line number through.
  if (count == 0) return;
  WlibEditorMetrics k = wlib_editor_metrics(slot);
  u64 x = wd_get(widget, WD_X), y = wd_get(widget, WD_Y);
  u64 top = m->field[EDITOR_TOP_LINE], left = m->field[EDITOR_LEFT_COLUMN];
  // Undoes the row placement of paint_line, margin of 2 included. With y 100 and lines of 18, a
  // click at 140 gives 38 / 18 = 2 rows below the top line; anything above the first row counts as
  // the top line.
  u64 line = py > y + 2 ? top + (py - y - 2) / k.line_height : top;
  line = min2(line, count - 1);
  u64 tx = x + k.gutter + 2;
  // Half a cell is added so that the caret goes to the nearer edge of a character. With cells of
  // 8, 21 pixels into the text gives 25 / 8 = 3, and 19 pixels gives 23 / 8 = 2.
  u64 column = px > tx ? left + (px - tx + k.cell_width / 2) / k.cell_width : left;
  m->field[EDITOR_CARET_LINE] = line;
  // The caret column is a byte offset in the line, while the pointer gives a cell column; the two
  // differ once a character takes several bytes.
  m->field[EDITOR_CARET_COLUMN] = ed_offset_of(m, line, column);
  // Forgets the preferred column, so that one from before the click does not outlive it.
  m->field[EDITOR_PREFERRED_COLUMN] = EDITOR_NO_COLUMN;
  ed_follow_caret(m);
}

void wlib_editor_press(u64 widget, u64 px, u64 py, bool extend) {
  u64 slot = slot_of(widget);
  if (slot >= WLIB_EDITOR_SLOTS) return;
  wlib_editor_click(widget, px, py);
  // Must come after the click: the selection is collapsed at the caret's new place.
  if (!extend) ed_collapse(&g_models[slot]);
}

void wlib_editor_drag(u64 widget, u64 px, u64 py) {
  u64 slot = slot_of(widget);
  if (slot >= WLIB_EDITOR_SLOTS) return;
  EditorModel* m = &g_models[slot];
  // Saved first and written back after the click, so the selection keeps its fixed end whatever
  // the calls made by the click do to the anchor.
  u64 line = m->field[EDITOR_ANCHOR_LINE], column = m->field[EDITOR_ANCHOR_COLUMN];
  wlib_editor_click(widget, px, py);
  m->field[EDITOR_ANCHOR_LINE] = line;
  m->field[EDITOR_ANCHOR_COLUMN] = column;
}

// ---------------------------------------------------------------------------
// Painting

namespace {

// A half-open rectangle in window pixels: x1 and y1 lie just outside it.
struct Clip {
  u64 x0, y0, x1, y1;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  void apply() const { fb_set_clip(x0, y0, x1, y1); }
};

Clip current_clip() { return {fb_clip_x0(), fb_clip_y0(), fb_clip_x1(), fb_clip_y1()}; }

Clip intersect(const Clip& a, const Clip& b) {
  // Rectangles that do not meet give crossed edges: 0..50 and 60..80 become x0 60, x1 50. empty()
  // recognises this, so test it before applying the result.
  return {max2(a.x0, b.x0), max2(a.y0, b.y0), min2(a.x1, b.x1), min2(a.y1, b.y1)};
}

u64 role(u64 r) { return theme_role_colour(r); }

u64 token_colour(u64 kind) {
  switch (kind) {
    case EDITOR_TOKEN_KEYWORD: return role(ROLE_ACCENT);
    case EDITOR_TOKEN_STRING: return editor_mix(role(ROLE_WINDOW_TEXT), role(ROLE_WARNING), TINT_EIGHTHS);
    case EDITOR_TOKEN_COMMENT: return role(ROLE_TEXT_MUTED);
    case EDITOR_TOKEN_NUMBER: return editor_mix(role(ROLE_ACCENT), role(ROLE_WINDOW_TEXT), TINT_EIGHTHS);
    default: return role(ROLE_WINDOW_TEXT);
  }
}

// What one paint of a widget works with.
struct Frame {
  // Borrowed from the slot for the length of one paint.
  const EditorModel* m;
  WlibEditorMetrics k;
  u64 x, y, w, h;
  // Rows and columns that fit the box, then the first line and first column in view, then the line
  // count of the text.
  u64 rows, cols, top, left, count;
  // box is the widget within the caller's clip; text is the part of it right of the gutter and
  // clear of the bars.
  Clip box, text;
};

// Paints view row i, which shows line top + i. It expects the box clip in force and restores it at
// the end, because the next row's number lies outside the text clip. Backgrounds go down before
// the characters, as they would otherwise cover them.
void paint_line(const Frame& f, u64 i, bool selection, u64 s, u64 e) {
  const EditorModel* m = f.m;
  u64 line = f.top + i;
  u64 ry = f.y + 2 + i * f.k.line_height;
  i64 by = (i64)(ry + f.k.ascent);
  u64 gw = f.k.gutter, cell = f.k.cell_width;
  u64 tx = f.x + gw + 2;
  u64 caret = m->field[EDITOR_CARET_LINE];
  if (gw > 0) {
    char digits[EDITOR_NUMBER_DIGITS_MAX];
    u64 n = editor_format_number(line + 1, digits);
    i64 nx = (i64)(f.x + gw) - (i64)NUMBER_GAP - (i64)(n * cell);
    wlib_text_draw(FONT_MONO, f.k.font_size, nx, by, digits, n,
                   (u32)role(line == caret ? ROLE_WINDOW_TEXT : ROLE_TEXT_MUTED));
  }
  f.text.apply();
  // The caret line is tinted only while nothing is selected, so the tint does not compete with the
  // selection.
  if (line == caret && !selection)
    qexb_fill_rect(f.x + gw + 1, ry, sat_sub(f.w, gw + 2 + f.k.bar_width), f.k.line_height,
                   editor_mix(role(ROLE_INPUT_BG), role(ROLE_SELECT_BG), 1));
  const EditorLine* l = ed_line(m, line);
  if (selection && line >= ed_pos_line(s) && line <= ed_pos_line(e)) {
    // The first selected line begins at the selection's start and the last one stops at its end;
    // lines between them are covered whole. Both values are byte offsets until turned into columns
    // below.
    u64 from = line == ed_pos_line(s) ? ed_pos_column(s) : 0;
    u64 to = line == ed_pos_line(e) ? ed_pos_column(e) : l->length;
    u64 a = ed_column_of(m, line, from);
    // The extra cell stands for the selected line break, and makes an empty line within the
    // selection visible.
    u64 b = ed_column_of(m, line, to) + (line < ed_pos_line(e) ? 1 : 0);
    // Two cases keep a - left from wrapping. A selection that starts left of the view is filled
    // from the text edge: with left 5, a 2 and b 9, it covers 4 cells from tx.
    if (a >= f.left && b > f.left && b > a)
      qexb_fill_rect(tx + (a - f.left) * cell, ry, (b - a) * cell, f.k.line_height, role(ROLE_SELECT_BG));
    else if (a < f.left && f.left < b)
      qexb_fill_rect(tx, ry, (b - f.left) * cell, f.k.line_height, role(ROLE_SELECT_BG));
  }
  u64 language = m->field[EDITOR_LANGUAGE];
  // q counts bytes and c counts columns; the loop advances them separately and they must stay on
  // the same character.
  u64 q = ed_offset_of(m, line, f.left);
  u64 c = f.left;
  // One column more than fits is drawn, so that a partly visible character at the right edge
  // appears; the clip trims it.
  while (q < l->length && c < f.left + f.cols + 1) {
    u64 tok = editor_token_in(l->text, l->length, q, language);
    u64 len = editor_token_length(tok);
    // A token of length 0 would never advance q and the loop would not end.
    if (len == 0) len = 1;
    if (len > l->length - q) len = l->length - q;
    u64 colour = selection && ed_pos_selected(line, q, s, e) ? theme_selection_text_colour()
                                                          : token_colour(editor_token_kind(tok));
    // Each character at its own cell, as the caret and the selection are.
    for (u64 i = 0; i < len;) {
      // This e is the byte end of one character and hides the selection end of the same name
      // inside this loop. Continuation bytes join their first byte, so a character of two bytes is
      // drawn once and takes one column.
      u64 e = i + 1;
      while (e < len && ed_continuation(l->text[q + e])) ++e;
      wlib_text_draw(FONT_MONO, f.k.font_size, (i64)(tx + (c - f.left) * cell), by, (const char*)l->text + q + i, e - i,
                     (u32)colour);
      ++c;
      i = e;
    }
    q += len;
  }
  f.box.apply();
}

// The largest character count among the lines the linked widget shows from
// the top line; 0 without a linked widget.
u64 longest_linked(const EditorModel* m, u64 slot) {
  u64 link = g_link[slot];
  if (link >= wlib_widget_count()) return 0;
  u64 rows = wlib_editor_box_rows(slot, wd_get(link, WD_H));
  u64 top = m->field[EDITOR_TOP_LINE], count = m->field[EDITOR_LINE_COUNT];
  u64 longest = 0;
  // The line's byte length is turned into columns, the unit the horizontal bar uses. Only lines in
  // view count, so that bar can come and go as the text scrolls vertically.
  for (u64 k = top; k < top + rows && k < count; ++k) longest = max2(longest, ed_column_of(m, k, ed_line_length(m, k)));
  return longest;
}

}  // namespace

// Paints from back to front: background and border, gutter, lines, caret, bars, focus ring. The
// clip found on entry is narrowed for the box and again for the text, and each exit after that
// puts it back, since the clip is shared with whatever paints next.
void wlib_editor_paint(u64 widget) {
  u64 slot = slot_of(widget);
  if (slot >= WLIB_EDITOR_SLOTS) return;
  Frame f{};
  f.m = &g_models[slot];
  f.k = wlib_editor_metrics(slot);
  f.x = wd_get(widget, WD_X);
  f.y = wd_get(widget, WD_Y);
  f.w = wd_get(widget, WD_W);
  f.h = wd_get(widget, WD_H);
  f.rows = wlib_editor_box_rows(slot, f.h);
  f.cols = wlib_editor_box_columns(slot, f.w);
  f.top = f.m->field[EDITOR_TOP_LINE];
  f.left = f.m->field[EDITOR_LEFT_COLUMN];
  f.count = f.m->field[EDITOR_LINE_COUNT];
  u64 gw = f.k.gutter, sb = f.k.bar_width;

  Clip saved = current_clip();
  f.box = intersect(saved, {f.x, f.y, f.x + f.w, f.y + f.h});
  if (f.box.empty()) {
    saved.apply();
    return;
  }
  f.box.apply();
  qexb_fill_rect(f.x, f.y, f.w, f.h, role(ROLE_INPUT_BG));
  u64 radius = wlib_radius(RADIUS_TYPE_FELD, RADIUS_INPUT, f.w, f.h);
  u64 border = theme_metric(METRIC_BORDER);
  // When the bridge does not draw the border, the plain primitive does.
  if (!qexb_stroke_box(f.x, f.y, f.w, f.h, radius, border, role(ROLE_BORDER)))
    qexb_round_border(f.x, f.y, f.w, f.h, radius, border, role(ROLE_BORDER));
  if (gw > 0) {
    qexb_fill_rect(f.x + 1, f.y + 1, gw, sat_sub(f.h, 2), role(ROLE_HEADER_BG));
    qexb_fill_rect(f.x + gw, f.y + 1, 1, sat_sub(f.h, 2), role(ROLE_BORDER));
  }
  // The text clip leaves out both scroll-bar strips, shown or not.
  f.text = intersect(f.box, {f.x + gw + 1, f.y + 1, sat_sub(f.x + f.w, 1 + sb), sat_sub(f.y + f.h, 1 + sb)});
  // A box with no room for text still shows its background, border and gutter, but no bars or
  // focus ring.
  if (f.text.empty()) {
    saved.apply();
    return;
  }
  bool selection = ed_has_selection(f.m);
  u64 s = ed_sel_start(f.m), e = ed_sel_end(f.m);
  for (u64 i = 0; i < f.rows && f.top + i < f.count; ++i) paint_line(f, i, selection, s, e);

  u64 caret = f.m->field[EDITOR_CARET_LINE];
  // Two widgets may show one slot, so the caret is drawn only in the one with the focus, in the
  // visible phase of its blink and on a row in view.
  if (wlib_focus_get() == widget && wlib_caret_visible() && caret >= f.top && caret < f.top + f.rows) {
    u64 g = ed_column_of(f.m, caret, f.m->field[EDITOR_CARET_COLUMN]);
    // A caret scrolled off to the left is skipped; g - left would wrap.
    if (g >= f.left) {
      f.text.apply();
      // Uses the same origin and cell steps as the characters: x 10, gutter 34, cells of 8 and
      // column 3 put it at 10 + 34 + 2 + 24 = 70, at the left edge of the fourth cell.
      qexb_fill_rect(f.x + gw + 2 + (g - f.left) * f.k.cell_width, f.y + 2 + (caret - f.top) * f.k.line_height,
                     CARET_WIDTH, f.k.line_height, role(ROLE_ACCENT));
      f.box.apply();
    }
  }
  // Bars without room (a box smaller than the bars) are left out.
  if (f.rows < f.count && f.h > 2 + sb && f.w > sb + 1)
    wlib_scrollbar_paint(f.x + f.w - sb - 1, f.y + 1, f.h - 2 - sb, f.top, f.rows, f.count);
  u64 longest = longest_linked(f.m, slot);
  if (f.cols < longest && f.w > gw + 2 + sb && f.h > sb + 1)
    wlib_editor_hbar_paint(f.x + gw + 1, f.y + f.h - sb - 1, f.w - gw - 2 - sb, f.left, f.cols, longest);
  wlib_focus_ring(widget);
  saved.apply();
}

void wlib_editor_hbar_paint(u64 x, u64 y, u64 length, u64 first, u64 visible, u64 total) {
  u64 sb = wlib_scrollbar_width();
  qexb_fill_rect(x, y, length, sb, role(ROLE_SCROLL_TRACK));
  // Leaves only the track when everything is visible, which also keeps the divisors below from
  // being 0.
  if (total == 0 || visible >= total) return;
  // The thumb's share of the track is the visible share of the columns, at least 12 pixels but no
  // longer than the track. A length of 200 with 40 of 100 columns visible gives 80.
  u64 t = min2(max2(length * visible / total, HBAR_THUMB_MIN), length);
  // Spreads the free track over the possible first columns: with a thumb of 80 in 200, first 30 of
  // 60 gives 120 * 30 / 60 = 60, and first 60 puts the thumb flush with the end.
  u64 o = (length - t) * first / (total - visible);
  u64 thumb = wlib_thumb_width();
  u64 r = wlib_radius(RADIUS_TYPE_GRIFF, RADIUS_PILL, t, thumb);
  qexb_box(x + o, y + 2, t, thumb, r, role(ROLE_SCROLL_THUMB), 0, 0);
}

// ---------------------------------------------------------------------------
// Attaching

namespace {

// Functions rather than stored pointers, so that the table below can be constant and the bridge is
// asked at the time of use.
PaintContext* app_paint_context() { return qexb_app_painter(); }
UiTheme* app_theme() { return qexb_theme(); }

// The toolkit's editors reach this library and the application window's
// paint context through these.
constexpr EditorServices TOOLKIT_EDITOR_SERVICES = {
    map_memory,        mem_unmap,        wlib_key_shift,    wlib_key_ctrl, wlib_line_height,
    wlib_mono_cell_width, wlib_font_ascent, app_paint_context, app_theme,
};

}  // namespace

// The table has static storage, so its address stays valid after this call.
void wlib_editor_attach() { editor_services_set(&TOOLKIT_EDITOR_SERVICES); }

// The models are forgotten first. The clipboard belongs to the shared record and not to a model,
// so it is given back to the pool separately, and its pointer is cleared so that nothing reaches
// the returned block.
void wlib_editor_reset_for_tests() {
  for (EditorModel& m : g_models) ed_forget(&m);
  editor_pool_give(&g_shared.pool, &g_shared.memory, g_shared.clipboard, EDITOR_CLIPBOARD_BYTES);
  g_shared.clipboard = nullptr;
  for (u64& link : g_link) link = 0;
}
