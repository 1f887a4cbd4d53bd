// The toolkit editor's view: layout, painting and the pointer. It keeps no
// state apart from the visible rows and columns the layout writes; every
// division drops its remainder.
#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/editor/editor.h"
#include "lib/qex/scene/paint/paint_ctx.h"
#include "lib/qex/text/draw/text_draw.h"
#include "lib/qex/text/font/font_manager.h"

namespace {

constexpr u32 OPAQUE = 0xFF000000u;
constexpr double BOX_RADIUS = 8;
constexpr double THUMB_RADIUS = 3;
constexpr i64 THUMB_MIN = 16;
constexpr i64 NUMBER_GAP = 6;  // between a line number's right end and the separator
constexpr u64 STRING_TINT = 0x3070C0;
constexpr u64 NUMBER_TINT = 0x906020;
constexpr u64 TINT_EIGHTHS = 6;

// Signed, unlike the model's fields, because pixel and column differences here can fall below
// zero.
i64 max2(i64 a, i64 b) { return a > b ? a : b; }
i64 min2(i64 a, i64 b) { return a < b ? a : b; }

// The numbers of one editor's view, as signed pixels and counts.
struct View {
  EditorModel* m;
  EditorMetrics k;
  i64 lh, cw, gw, sb;
  i64 rows, cols, top, left, count;
};

// The editor must exist, since the fields are read without a null test; the callers check
// editor_model first. The result is a copy, so later changes to the model do not show in it.
View view_of(u64 editor) {
  View v{};
  v.m = editor_model(editor);
  v.k = editor_metrics(editor);
  v.lh = (i64)v.k.line_height;
  v.cw = (i64)v.k.cell_width;
  v.gw = (i64)v.k.gutter;
  v.sb = (i64)v.k.bar_width;
  u64 r = ed_get(v.m, EDITOR_VISIBLE_ROWS), c = ed_get(v.m, EDITOR_VISIBLE_COLUMNS);
  // Until a layout has stored a size the field may be 0; one row and one column are then assumed.
  v.rows = r ? (i64)r : 1;
  v.cols = c ? (i64)c : 1;
  v.top = (i64)ed_get(v.m, EDITOR_TOP_LINE);
  v.left = (i64)ed_get(v.m, EDITOR_LEFT_COLUMN);
  v.count = (i64)ed_get(v.m, EDITOR_LINE_COUNT);
  return v;
}

u64 code_points(const u8* text, u64 n) {
  u64 c = 0;
  for (u64 i = 0; i < n; ++i) c += !ed_continuation(text[i]);
  return c;
}

struct Painter {
  DrawContext* dc;
  const u32* palette;

  // Drops whatever the palette holds above the low 24 bits and makes the colour fully opaque.
  u32 entry(u64 i) const { return OPAQUE | (palette[i] & 0xFFFFFF); }
  void fill(u32 colour, i64 x, i64 y, i64 w, i64 h, double r = 0) const {
    // Callers pass sizes such as h - 2 unchecked, so an empty or negative box is dropped here.
    if (w <= 0 || h <= 0) return;
    draw_fill_rrect(dc, colour, (double)x, (double)y, (double)w, (double)h, r);
  }
  void text(u32 colour, const u8* bytes, u64 n, i64 x, i64 baseline, i64 width, u64 size) const {
    if (n == 0 || width <= 0) return;
    text_draw(dc, colour, (const char*)bytes, n, TEXT_ALIGN_LEFT, (double)x, (double)baseline, (double)width,
              (double)size);
  }
};

// A thumb's offset and length along a track of length track showing visible
// of total from first; false when the track has no room. The offset stays
// within the track even when first runs past total - visible.
bool thumb(i64 track, i64 first, i64 visible, i64 total, i64* offset, i64* length) {
  // The test on total also keeps the divisor below above zero. With track 200, visible 20, total
  // 100 and first 40, the thumb is 40 long and its offset is 160 * 40 / 80 = 80.
  if (track <= 0 || total <= visible) return false;
  i64 t = min2(max2(track * visible / total, THUMB_MIN), track);
  *length = t;
  *offset = min2((track - t) * first / (total - visible), track - t);
  return true;
}

// Paints one row from back to front: number, caret-line tint, selection, then text, so each layer
// covers the one before. k is the line, ry the row's top edge, and s and e the packed selection
// ends.
void paint_line(const View& v, const Painter& p, u64 k, i64 x, i64 ry, bool selection, u64 s, u64 e) {
  EditorModel* m = v.m;
  // The same 2 pixel inset is used for the caret in editor_paint and for the pointer; change all
  // three together, or clicks and caret drift away from the text.
  i64 tx = x + v.gw + 2;
  i64 by = ry + (i64)v.k.ascent;
  u64 caret = ed_get(m, EDITOR_CARET_LINE);
  if (v.gw > 0) {
    char digits[EDITOR_NUMBER_DIGITS_MAX];
    i64 n = (i64)editor_format_number(k + 1, digits);
    // Right-aligned by cells: with a gutter of 40, cells of 8 and a two-digit number, the text
    // starts at 40 - 6 - 16 = 18.
    p.text(p.entry(k == caret ? UI_TEXT : UI_TEXT_MUTED), (const u8*)digits, (u64)n, x + v.gw - NUMBER_GAP - n * v.cw,
           by, n * v.cw + 2, v.k.font_size);
  }
  if (k == caret && !selection)
    p.fill(OPAQUE | (u32)editor_mix(p.palette[UI_INPUT_BG], p.palette[UI_SELECT_BG], 1), x + v.gw + 1, ry,
           v.cols * v.cw + 2, v.lh);
  const EditorLine* l = ed_line(m, k);
  if (selection && k >= ed_pos_line(s) && k <= ed_pos_line(e)) {
    u64 from = k == ed_pos_line(s) ? ed_pos_column(s) : 0;
    u64 to = k == ed_pos_line(e) ? ed_pos_column(e) : l->length;
    i64 a = (i64)ed_column_of(m, k, from);
    // Without the extra cell an empty line inside the selection would show nothing.
    i64 b = (i64)ed_column_of(m, k, to) + (k < ed_pos_line(e) ? 1 : 0);  // the line end as one cell
    // Clips to the visible columns: with left 10 and 80 columns, a selection from 5 to 12 becomes
    // 10 to 12 and fills two cells.
    a = max2(a, v.left);
    b = min2(b, v.left + v.cols);
    if (a < b) p.fill(p.entry(UI_SELECT_BG), tx + (a - v.left) * v.cw, ry, (b - a) * v.cw, v.lh);
  }
  u64 language = ed_get(m, EDITOR_LANGUAGE);
  // From here q counts bytes and c counts cells; both advance together, token by token.
  u64 q = ed_offset_of(m, k, (u64)v.left);
  i64 c = v.left, end = v.left + v.cols;
  while (q < l->length && c < end) {
    u64 tok = editor_token_in(l->text, l->length, q, language);
    u64 len = editor_token_length(tok);
    // The loop needs at least one byte of progress on each turn, and must not read past the line.
    if (len == 0) len = 1;
    if (len > l->length - q) len = l->length - q;
    // The drawn part: whole characters that end at or before the last
    // visible column.
    u64 drawn = 0;
    i64 col = c;
    for (u64 i = 0; i < len; ++i) {
      if (!ed_continuation(l->text[q + i])) {
        // Tested only at a character's first byte, so the last visible character keeps all its
        // continuation bytes.
        if (col >= end) break;
        ++col;
      }
      drawn = i + 1;
    }
    u32 colour = selection && ed_pos_selected(k, q, s, e)
                     ? p.entry(UI_SELECT_TEXT)
                     : OPAQUE | (u32)editor_token_colour(editor_token_kind(tok), p.palette);
    // Each character at its own cell: the font's advance need not be the
    // whole-pixel cell width, and the caret, the selection and the pointer
    // go by cells.
    for (u64 i = 0; i < drawn;) {
      // This e is a byte index within the token and hides the selection end of the same name.
      u64 e = i + 1;
      while (e < drawn && ed_continuation(l->text[q + e])) ++e;
      p.text(colour, l->text + q + i, e - i, tx + (c - v.left) * v.cw, by, 2 * v.cw, v.k.font_size);
      ++c;
      i = e;
    }
    // Characters that were not drawn are counted too, which keeps c in step with q.
    c += (i64)code_points(l->text + q + drawn, len - drawn);
    q += len;
  }
}

}  // namespace

u64 editor_token(u64 editor, u64 line, u64 offset) {
  EditorModel* m = editor_model(editor);
  if (!m) return 0;
  const EditorLine* l = ed_line(m, line);
  return editor_token_in(l->text, l->length, offset, ed_get(m, EDITOR_LANGUAGE));
}

u64 editor_token_colour(u64 kind, const u32* palette) {
  u64 text = palette[UI_TEXT] & 0xFFFFFF;
  switch (kind) {
    case EDITOR_TOKEN_KEYWORD: return palette[UI_ACCENT] & 0xFFFFFF;
    // Six eighths tint and two eighths text colour, so the result follows the theme: a text
    // channel of 32 and a tint of 48 give (64 + 288) >> 3 = 44.
    case EDITOR_TOKEN_STRING: return editor_mix(text, STRING_TINT, TINT_EIGHTHS);
    case EDITOR_TOKEN_COMMENT: return palette[UI_TEXT_MUTED] & 0xFFFFFF;
    case EDITOR_TOKEN_NUMBER: return editor_mix(text, NUMBER_TINT, TINT_EIGHTHS);
    default: return text;
  }
}

// Measures just the rows on screen, in characters, so the horizontal bar can appear, vanish or
// change its thumb as the text scrolls vertically.
u64 editor_longest_visible(u64 editor) {
  EditorModel* m = editor_model(editor);
  if (!m) return 0;
  View v = view_of(editor);
  u64 longest = 0;
  for (i64 k = v.top; k < v.top + v.rows && k < v.count; ++k) {
    u64 n = ed_column_of(m, (u64)k, ed_line_length(m, (u64)k));
    if (n > longest) longest = n;
  }
  return longest;
}

void editor_layout(u64 editor, i64 w, i64 h) {
  if (!editor_model(editor)) return;
  View v = view_of(editor);
  // The 4 pixels are the margins above and below the rows. A height of 104 with lines of 20 gives
  // 5 rows; a box too small still gets one.
  i64 rows = h > 4 && v.lh > 0 ? max2((h - 4) / v.lh, 1) : 1;
  // A width of 300 with a gutter of 40, a bar of 10 and cells of 8 leaves 246 pixels, so 30
  // columns. The bar's width is set aside even when no bar is drawn.
  i64 cols = v.gw + v.sb + 4 < w && v.cw > 0 ? max2((w - v.gw - v.sb - 4) / v.cw, 1) : 1;
  editor_set(editor, EDITOR_VISIBLE_ROWS, (u64)rows);
  editor_set(editor, EDITOR_VISIBLE_COLUMNS, (u64)cols);
}

void editor_paint(u64 editor, i64 x, i64 y, i64 w, i64 h, bool focused, bool caret_shown) {
  EditorModel* m = editor_model(editor);
  const EditorServices* sv = editor_services();
  PaintContext* pc = sv->paint_context ? sv->paint_context() : nullptr;
  UiTheme* theme = sv->theme ? sv->theme() : nullptr;
  if (!m || !pc || !theme || !paint_ctx_draw(pc)) return;
  View v = view_of(editor);
  Painter p{paint_ctx_draw(pc), uitheme_palette(theme)};
  p.fill(p.entry(UI_INPUT_BG), x, y, w, h, BOX_RADIUS);
  if (v.gw > 0) {
    p.fill(p.entry(UI_PANEL_BG), x + 1, y + 1, v.gw, h - 2);
    p.fill(p.entry(UI_DIVIDER), x + v.gw, y + 1, 1, h - 2);
  }
  // The font belongs to the draw context, not to the editor, so it is put back once the rows are
  // painted.
  Font* former = draw_font(p.dc);
  if (Font* mono = font_for_role(FONT_ROLE_MONO)) draw_set_font(p.dc, mono);
  bool selection = ed_has_selection(m);
  u64 s = ed_sel_start(m), e = ed_sel_end(m);
  for (i64 i = 0; i < v.rows && v.top + i < v.count; ++i)
    paint_line(v, p, (u64)(v.top + i), x, y + 2 + i * v.lh, selection, s, e);
  draw_set_font(p.dc, former);

  i64 tx = x + v.gw + 2, ty = y + 2;
  i64 caret = (i64)ed_get(m, EDITOR_CARET_LINE);
  // The caret is painted after the text so that it stays on top, and only when its line is among
  // the visible rows.
  if (focused && caret_shown && caret >= v.top && caret < v.top + v.rows) {
    i64 g = (i64)ed_column_of(m, (u64)caret, ed_get(m, EDITOR_CARET_COLUMN));
    // The right edge is included, so a caret behind the last visible character still shows.
    if (g >= v.left && g <= v.left + v.cols)
      p.fill(p.entry(UI_ACCENT), tx + (g - v.left) * v.cw, ty + (caret - v.top) * v.lh, 2, v.lh);
  }
  // A bar is left out when the box has no room for it (a box smaller than
  // the bars): no track length at or below 0, no bar outside the box.
  i64 o, t;
  // The track stops short of the bottom by the horizontal bar's height, so the two bars do not
  // overlap in the corner.
  if (v.rows < v.count && w >= v.sb + 2 && thumb(h - 2 - v.sb, v.top, v.rows, v.count, &o, &t)) {
    p.fill(p.entry(UI_WINDOW_BG), x + w - v.sb - 1, y + 1, v.sb, h - 2 - v.sb);
    p.fill(p.entry(UI_TEXT_MUTED), x + w - v.sb + 1, y + 1 + o, v.sb - 4, t, THUMB_RADIUS);
  }
  i64 longest = (i64)editor_longest_visible(editor);
  // The horizontal track runs from the gutter to the vertical bar's column.
  i64 k2 = w - v.gw - 2 - v.sb;
  if (v.cols < longest && h >= v.sb + 2 && thumb(k2, v.left, v.cols, longest, &o, &t)) {
    p.fill(p.entry(UI_WINDOW_BG), x + v.gw + 1, y + h - v.sb - 1, k2, v.sb);
    p.fill(p.entry(UI_TEXT_MUTED), x + v.gw + 1 + o, y + h - v.sb + 1, t, v.sb - 4, THUMB_RADIUS);
  }
  if (w > 0 && h > 0)
    draw_stroke_rrect(p.dc, p.entry(UI_BORDER), (double)x, (double)y, (double)w, (double)h, BOX_RADIUS, 1);
}

void editor_pointer_to_caret(u64 editor, i64 x, i64 y, i64 px, i64 py) {
  EditorModel* m = editor_model(editor);
  if (!m || m->field[EDITOR_LINE_COUNT] == 0) return;
  View v = view_of(editor);
  // A pointer above the first row picks the top line, and one below the text is brought back to
  // the last line.
  i64 line = py > y + 2 && v.lh > 0 ? v.top + (py - y - 2) / v.lh : v.top;
  line = min2(line, v.count - 1);
  i64 tx = x + v.gw + 2;
  // Adding half a cell picks the nearer gap between characters: with cells of 8, 11 pixels give
  // column 1 and 12 give column 2.
  i64 column = px > tx ? v.left + (px - tx + v.cw / 2) / v.cw : v.left;
  m->field[EDITOR_CARET_LINE] = (u64)line;
  // The pointer yields a character column but the caret is stored as a byte offset; a column past
  // the line's end lands on its end.
  m->field[EDITOR_CARET_COLUMN] = ed_offset_of(m, (u64)line, (u64)column);
  m->field[EDITOR_PREFERRED_COLUMN] = EDITOR_NO_COLUMN;
  ed_follow_caret(m);
}

void editor_click(u64 editor, i64 x, i64 y, i64 px, i64 py, bool extend) {
  EditorModel* m = editor_model(editor);
  if (!m) return;
  editor_pointer_to_caret(editor, x, y, px, py);
  // The anchor follows the caret unless the click extends; otherwise it stays and the selection
  // reaches to the new caret.
  if (!extend) ed_collapse(m);
}

// The anchor is left where the click put it, so moving the pointer stretches the selection.
void editor_drag(u64 editor, i64 x, i64 y, i64 px, i64 py) { editor_pointer_to_caret(editor, x, y, px, py); }

bool editor_bar_click(u64 editor, i64 x, i64 y, i64 w, i64 h, i64 px, i64 py) {
  EditorModel* m = editor_model(editor);
  if (!m) return false;
  View v = view_of(editor);
  // Accepts the bar's width plus the one pixel border at the right edge, and only when there are
  // more lines than rows.
  if (v.count <= v.rows || px + v.sb + 1 < x + w || px >= x + w) return false;
  i64 track = h - 2 - v.sb;
  if (track <= 0 || w < v.sb + 2) return false;  // no room for a bar, so none was drawn
  i64 o = min2(py > y + 1 ? py - y - 1 : 0, track);
  // Maps the pointer's place on the track to the top line: with a track of 200, 100 lines and 20
  // rows, 100 pixels give 100 * 80 / 200 = 40. The caret does not move.
  m->field[EDITOR_TOP_LINE] = (u64)min2(o * (v.count - v.rows) / track, v.count - v.rows);
  return true;
}
