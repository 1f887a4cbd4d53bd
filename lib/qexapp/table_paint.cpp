// The table painter: background, header band and captions, the visible rows
// with selection, hover, section captions, icons and cell texts, the drop
// target, the scroll thumb and the outline; and the text trace lines of
// captions and subtitles.
#include "lib/base/print.h"
#include "lib/base/text.h"
#include "lib/base/utf8.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/paint/paint_ctx.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/qex/scene/input/scroll_view.h"
#include "lib/qex/scene/tree/widget.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/table.h"
#include "lib/qexapp/traces.h"
#include "lib/qexapp/ui_paint.h"
#include "lib/wlib/bridge.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/icons.h"
#include "lib/wlib/text.h"
#include "lib/wlib/window.h"

namespace {

// Palette entries of the painter.
constexpr u32 P_FACE = 3, P_HOVER = 4, P_INPUT = 6, P_BORDER = 8, P_TEXT = 10, P_MUTED = 11, P_TITLE = 13,
              P_ACCENT = 14, P_SELECT_BG = 15, P_SELECT_TEXT = 16;
// Lengths, times the UI scale.
constexpr i64 LABEL_H = 24, TEXT_SIZE = 15, SECTION_SIZE = 13, SUB_SIZE = 12, CELL_INSET = 10, CELL_TRIM = 12,
              RIGHT_INSET = 14, ROW_INSET = 4, BAR_X = 5, BAR_W = 3, BAR_H = 16, BAR_SHORT_ROW = 24, ICON_BOX = 22,
              ICON_BOX_TALL = 32, ICON_X = 8, DROP_LINE = 2, TITLE_BASE = 20, SUB_BASE = 46, SECTION_X = 12,
              SECTION_DROP = 8;
// 0x99 is 153 of 255, about 60 per cent opacity. table_paint shifts it into the top byte of the
// scroll thumb's colour.
constexpr u32 BAR_ALPHA = 0x99;
// The top bit marks an icon word as a glyph, whose code is in the low 16 bits. paint_icon tests it
// before it considers an address or a swatch.
constexpr u64 ICON_GLYPH = 1ull << 63;
// Only looked at in glyph words: when set, the word carries its own colour; when clear, the glyph
// takes the row's text colour.
constexpr u64 ICON_OWN_COLOUR = 1ull << 56;
// The 24 colour bits. They mask both a swatch word and the value of a fully opaque icon pixel.
constexpr u64 SWATCH_BITS = 0xFFFFFF;
// The window frame's border and title bar: the canvas origin on screen.
constexpr u64 FRAME_X = 2, FRAME_Y = 22;
constexpr u64 TRACE_KIND_TABLE = 5;
// The buffer is a little larger than the limit. Text copying stops once n is 317, so the line feed
// lands at index 317 and the line has at most 318 bytes. No NUL is stored, because print_bytes
// gets the length.
constexpr u64 TRACE_LINE = 320;
constexpr u64 TRACE_LIMIT = 318;  // lines stay below this

// What one paint pass works with, filled once in table_paint and passed by reference to the
// helpers. Positions and sizes are whole canvas pixels, s is the UI scale as an integer, and slot
// is the index of the table that t points to.
struct Frame {
  PaintContext* pc;
  DrawContext* dc;
  const u32* palette;
  i64 s;
  u64 slot;
  const TableSlot* t;
  i64 x, y, w, h;
};

// Sets the alpha byte to 255 whatever the palette entry holds there, so the colour covers what
// lies below it.
Colour opaque(const Frame& f, u32 entry) { return 0xFF000000u | f.palette[entry]; }
i64 sc(const Frame& f, i64 v) { return v * f.s; }

// fg and bg are palette indexes, not colours. x and base are canvas positions; the ax and ay
// fields give the canvas origin on screen, so adding them yields screen positions.
void trace_text_line(const Frame& f, i64 x, i64 base, u32 fg, u32 bg, u64 size, const char* text) {
  char line[TRACE_LINE];
  u64 n = text_append(line, 0, "wlib: text2 win=");
  n = text_append_decimal(line, n, (u64)ui_window());
  n = text_append_decimal(line, text_append(line, n, " kind="), TRACE_KIND_TABLE);
  n = text_append_int_bounded(line, text_append(line, n, " x="), TRACE_LINE, x);
  n = text_append_int_bounded(line, text_append(line, n, " base="), TRACE_LINE, base);
  // Palette entries have red and blue in the opposite order to the trace, so both colours are
  // swapped before they are written.
  n = text_append_decimal(line, text_append(line, n, " fg="), qexb_swap_rb(f.palette[fg]));
  n = text_append_decimal(line, text_append(line, n, " bg="), qexb_swap_rb(f.palette[bg]));
  // The width of the whole text, even where the painter clips it.
  n = text_append_decimal(line, text_append(line, n, " tw="), wlib_text_width(0, size, text, str_len(text)));
  n = text_append_decimal(line, text_append(line, n, " ax="), wlib_window_x((u64)ui_window()) + FRAME_X);
  n = text_append_decimal(line, text_append(line, n, " ay="), wlib_window_y((u64)ui_window()) + FRAME_Y);
  n = text_append_decimal(line, text_append(line, n, " px="), size);
  n = text_append(line, n, " t=");
  for (const char* p = text; *p && n + 1 < TRACE_LIMIT; ++p) line[n++] = *p;
  line[n++] = '\n';
  print_bytes(line, n);
}

// Whether a text of that width goes against the column's right edge: the
// column asks for it and the text fits.
bool right_aligned(const Frame& f, u64 column, i64 cw, i64 o, i64 text_w) {
  // Bit j of the mask belongs to column j. The comparison is strict: at scale 1 with no indent, a
  // 100-pixel column takes a text of 85 on the right (85 + 14 = 99) but leaves one of 86 on the
  // left.
  return f.t->toolkit_text && (f.t->right_aligned >> column & 1) && text_w + sc(f, RIGHT_INSET) + o < cw;
}

// At scale 1, a 30-pixel text in a 100-pixel column at cx 0 starts at 100 - 14 - 30 = 56 when
// right aligned, and at 10 plus the icon offset o otherwise.
i64 text_left(const Frame& f, bool right, i64 cx, i64 cw, i64 o, i64 text_w) {
  return right ? cx + cw - sc(f, RIGHT_INSET) - text_w : cx + sc(f, CELL_INSET) + o;
}

// At least 1 even in a column narrower than its trim, because 0 is kept for available_within to
// mean that the column starts past the edge.
i64 available(const Frame& f, i64 cw, i64 o) {
  i64 a = cw - sc(f, CELL_TRIM) - o;
  return a > 0 ? a : 1;
}

// A column that starts at cx: the width its text may take, within the column
// and within the table (columns wider than the table are cut at its edge, never
// painted past it); 0 for a column that starts past the edge.
i64 available_within(const Frame& f, i64 cx, i64 cw, i64 o) {
  // At scale 1, a table at x 0 and 200 wide has its edge at 188. A 100-pixel column at 150 starts
  // its text at 160; the column alone would allow 88, the table leaves 28, and 28 is returned.
  i64 edge = f.x + f.w - sc(f, CELL_TRIM);
  i64 from = cx + sc(f, CELL_INSET) + o;
  if (from >= edge) return 0;
  i64 a = available(f, cw, o);
  return a < edge - from ? a : edge - from;
}

// Walks the columns as paint_cells does, with the same widths and offsets, so each caption stands
// over its cells.
void paint_captions(const Frame& f) {
  i64 cx = f.x;
  u64 size = (u64)sc(f, TEXT_SIZE);
  for (u64 j = 0; j < f.t->columns; ++j) {
    i64 cw = table_column_width(f.slot, j);
    i64 o = j == 0 && f.t->icons ? table_icon_width(f.slot, UI_TABLE_MARK_ROWS) : 0;  // no row: no indent
    i64 avail = available_within(f, cx, cw, o);
    // Columns run left to right, so once one starts past the edge the following ones are not tried
    // either.
    if (avail == 0) break;
    // Row -1 asks for the column's caption instead of a cell.
    const char* caption = table_cell_text(f.slot, -1, j);
    i64 tx, base;
    if (f.t->toolkit_text) {
      i64 text_w = (i64)wlib_text_width(0, size, caption, str_len(caption));
      // The full caption is measured here, not a shortened one. One too wide for the column fails
      // the fit test, starts at the left inset and is clipped at avail.
      tx = text_left(f, right_aligned(f, j, cw, o, text_w), cx, cw, o, text_w);
      base = ui_row_baseline(f.y, sc(f, TABLE_HEADER_HEIGHT), (i64)size);
      ui_draw_text_clipped(tx, base, avail, caption, size, false, opaque(f, P_MUTED));
    } else {
      tx = cx + sc(f, CELL_INSET) + o;
      // The label box, 24 units high, is centred in the header band.
      i64 top = f.y + (sc(f, TABLE_HEADER_HEIGHT) - sc(f, LABEL_H)) / 2;
      ui_draw_label_coloured(tx, top - sc(f, 1), avail, caption, P_MUTED);
      // In this branch base serves only the trace line; the label call positions its text from the
      // top of its box.
      base = top + (sc(f, LABEL_H) + (i64)wlib_font_ascent(0, wlib_font_px())) / 2;
    }
    if (ui_trace_mode()) trace_text_line(f, tx, base, P_MUTED, P_FACE, wlib_font_px(), caption);
    cx += cw;
  }
}

// A pixel icon drawn into the canvas: each icon pixel a block of kx x ky.
void paint_pixel_icon(const Frame& f, const void* icon, double x, double y, double kx, double ky) {
  u64 w = wlib_pixel_icon_width(icon), h = wlib_pixel_icon_height(icon);
  // Pixels follow the header row by row without padding, four bytes each with the lowest byte
  // first.
  const u8* px = (const u8*)icon + PIXEL_ICON_HEADER_BYTES;
  for (u64 r = 0; r < h; ++r) {
    for (u64 c = 0; c < w; ++c) {
      const u8* p = px + (r * w + c) * 4;
      u32 v = (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
      // The top byte selects the pixel's source: 0 leaves the canvas as it is, 255 uses the
      // pixel's own 24 colour bits, and any other value is looked up as a tone.
      u32 tone = v >> 24;
      if (tone == 0) continue;
      u32 rgb = tone == 255 ? (v & SWATCH_BITS) : wlib_icon_tone_colour(tone);
      // Positions and block sizes are doubles, so an icon may be scaled by a fraction. Red and
      // blue are swapped into the order the drawing calls take.
      draw_fill_rect(f.dc, 0xFF000000u | qexb_swap_rb(rgb), x + (double)c * kx, y + (double)r * ky, kx, ky);
    }
  }
}

// One word per row holds one of three icon kinds, tested in this order: a glyph, the address of a
// pixel icon, or a swatch colour. Zero means no icon. The order matters, since a glyph word also
// exceeds the swatch range.
void paint_icon(const Frame& f, u64 row, i64 ry, bool selected) {
  u64 word = f.t->icons[row];
  if (word == 0) return;
  i64 rh = (i64)f.t->row_height;
  // The icon box never exceeds the row: at scale 1 a 20-pixel row gets a box of 20 instead of 22.
  // Tall rows use 32 units under the same limit.
  i64 size = rh < sc(f, ICON_BOX) ? rh : sc(f, ICON_BOX);
  if (rh >= sc(f, TABLE_TALL_ROW)) size = rh < sc(f, ICON_BOX_TALL) ? rh : sc(f, ICON_BOX_TALL);
  // The indent array is read only below UI_TABLE_MARK_ROWS; later rows count as level 0.
  u64 level = f.t->indents && row < UI_TABLE_MARK_ROWS ? f.t->indents[row] : 0;
  i64 bx = f.x + sc(f, ICON_X) + (i64)level * sc(f, TABLE_INDENT);
  i64 by = ry + (rh - size) / 2;
  if (word & ICON_GLYPH) {
    u32 colour = (word & ICON_OWN_COLOUR) ? ui_colour_from_packed(word) : opaque(f, selected ? P_SELECT_TEXT : P_TEXT);
    ui_draw_icon((u32)(word & 0xFFFF), bx + sc(f, 1), by, (u64)size, colour);
    return;
  }
  // Only a word beyond the 24 swatch bits can be the address of a pixel icon;
  // a swatch colour is never read as memory.
  const void* icon = (const void*)(uintptr_t)word;
  if (word > SWATCH_BITS && wlib_pixel_icon_valid(icon)) {
    u64 iw = wlib_pixel_icon_width(icon), ih = wlib_pixel_icon_height(icon);
    // An icon with an empty or oversized side leaves the place blank rather than falling back to a
    // swatch. The zero test also protects the divisions below.
    if (iw == 0 || ih == 0 || iw > PIXEL_ICON_SIDE_MAX || ih > PIXEL_ICON_SIDE_MAX) return;
    // Large icons are stretched to fill the box exactly, each axis by its own factor: a 48 x 32
    // icon in a box of 32 is scaled by 2/3 across and 1 down.
    if (iw >= 32 && ih >= 32) {
      paint_pixel_icon(f, icon, (double)(bx + sc(f, 4)), (double)by, (double)size / (double)iw,
                       (double)size / (double)ih);
      return;
    }
    // Smaller icons grow only by whole factors, to keep their pixels even, and the rest is split
    // into margins. A 16 x 16 icon gets factor 2 in a box of 32, but factor 1 in a box of 22 with
    // 3 pixels on each side.
    u64 k = (u64)size / iw < (u64)size / ih ? (u64)size / iw : (u64)size / ih;
    // An icon wider or higher than the box divides to 0; it is drawn at its own size and overhangs
    // the box evenly.
    if (k < 1) k = 1;
    double ox = (double)(bx + 1) + ((double)size - (double)(iw * k)) / 2;
    double oy = (double)by + ((double)size - (double)(ih * k)) / 2;
    paint_pixel_icon(f, icon, ox, oy, (double)k, (double)k);
    return;
  }
  Colour swatch = 0xFF000000u | qexb_swap_rb(word & SWATCH_BITS);
  draw_fill_rrect(f.dc, swatch, (double)(bx + 1), (double)by, (double)size, (double)size, ui_control_radius_f());
  // The swatch carries an initial taken from the row's first cell; an empty cell leaves it plain.
  const char* first = table_cell_text(f.slot, (i64)row, 0);
  if (first[0]) {
    char initial[2] = {first[0], 0};
    ui_draw_label_coloured(bx + sc(f, 8), by - 1, sc(f, 16), initial, P_TITLE);
  }
}

void paint_cells(const Frame& f, u64 row, i64 ry, bool selected) {
  i64 rh = (i64)f.t->row_height;
  i64 iw = table_icon_width(f.slot, row);
  // Two-line rows show columns 0 and 1 as title and subtitle across the whole table and ignore the
  // column widths.
  if (f.t->two_line) {
    i64 tx = f.x + sc(f, CELL_INSET) + iw;
    u32 title = selected ? P_SELECT_TEXT : P_TEXT, sub = selected ? P_SELECT_TEXT : P_MUTED;
    // 22 is the left inset of 10 plus the trim of 12, so the text ends at the same right edge that
    // available_within uses.
    i64 clip = f.w - sc(f, 22) - iw;
    ui_draw_text_clipped(tx, ry + sc(f, TITLE_BASE), clip, table_cell_text(f.slot, (i64)row, 0),
                         (u64)sc(f, TEXT_SIZE), true, opaque(f, title));
    const char* subtitle = table_cell_text(f.slot, (i64)row, 1);
    ui_draw_text_clipped(tx, ry + sc(f, SUB_BASE), clip, subtitle, (u64)sc(f, SUB_SIZE), false, opaque(f, sub));
    if (ui_trace_mode())
      trace_text_line(f, tx, ry + sc(f, SUB_BASE), sub, selected ? P_SELECT_BG : P_INPUT, (u64)sc(f, SUB_SIZE),
                      subtitle);
    return;
  }
  i64 cx = f.x;
  u64 size = (u64)sc(f, TEXT_SIZE);
  for (u64 j = 0; j < f.t->columns; ++j) {
    i64 cw = table_column_width(f.slot, j);
    i64 o = j == 0 ? iw : 0;
    const char* cell = table_cell_text(f.slot, (i64)row, j);
    i64 avail = available_within(f, cx, cw, o);
    if (avail == 0) break;
    if (!f.t->toolkit_text) {
      // A row lower than the label would give a negative offset, as (20 - 24) / 2 = -2 does at
      // scale 1; the label then starts at the row's top.
      i64 top = ry + ((rh - sc(f, LABEL_H)) / 2 > 0 ? (rh - sc(f, LABEL_H)) / 2 : 0);
      ui_draw_label_coloured(cx + sc(f, CELL_INSET) + o, top - sc(f, 1), avail, cell,
                             selected ? P_SELECT_TEXT : P_TEXT);
    } else {
      u32 colour = selected ? P_SELECT_TEXT : j == 0 ? P_TEXT : P_MUTED;
      // The cell is shortened before it is measured, so alignment and clip work with the width of
      // what is really drawn.
      const char* shown = table_ellipsize(cell, avail, size);
      i64 text_w = (i64)wlib_text_width(0, size, shown, str_len(shown));
      bool right = right_aligned(f, j, cw, o, text_w);
      i64 tx = text_left(f, right, cx, cw, o, text_w);
      // For right-aligned text the clip reaches exactly to the column's right edge: tx + text_w +
      // inset equals cx + cw.
      i64 clip = right ? text_w + sc(f, RIGHT_INSET) : avail;
      ui_draw_text_clipped(tx, ui_row_baseline(ry, rh, (i64)size), clip, shown, size, false, opaque(f, colour));
    }
    cx += cw;
  }
}

void paint_rows(const Frame& f) {
  const UiTableState& ts = ui_state()->tables;
  i64 top = table_rows_top(f.slot);
  i64 rh = table_row_step(f.slot);
  u64 v = table_visible_rows(f.slot);
  // As soon as one row of a multi-select table is marked, the marks alone decide which rows look
  // selected and the single selected index is ignored.
  bool by_marks = f.t->multi_select && table_marks_count(f.slot) > 0;
  for (u64 i = 0; i < v && f.t->first + i < f.t->rows; ++i) {
    u64 r = f.t->first + i;
    i64 ry = top + (i64)i * rh;
    // Section rows show only their caption: no selection, hover or icon.
    if (table_is_section_row(f.slot, r)) {
      ui_draw_text_clipped(f.x + sc(f, SECTION_X), ui_row_baseline(ry + sc(f, SECTION_DROP), rh - sc(f, SECTION_DROP),
                                                                    sc(f, SECTION_SIZE)),
                           f.w - 2 * sc(f, SECTION_X), table_cell_text(f.slot, (i64)r, 0), (u64)sc(f, SECTION_SIZE),
                           true, opaque(f, P_MUTED));
      continue;
    }
    // Compared as signed numbers, so a negative selected index matches no row.
    bool selected = by_marks ? table_row_marked(f.slot, r) : (i64)r == f.t->selected;
    double bx = (double)(f.x + sc(f, ROW_INSET)), bw = (double)(f.w - 2 * sc(f, ROW_INSET));
    if (selected) {
      draw_fill_rrect(f.dc, opaque(f, P_SELECT_BG), bx, (double)ry, bw, (double)rh, ui_control_radius_f());
      // The accent bar is left out where it would have the same colour as the selection behind it.
      if (f.palette[P_SELECT_BG] != f.palette[P_ACCENT]) {
        // At scale 1 a row of 20 gets a bar of 12, and rows from 24 up get 16. Both formulas give
        // 16 at 24, so the height does not jump.
        i64 d = rh < sc(f, BAR_SHORT_ROW) ? rh - sc(f, 8) : sc(f, BAR_H);
        draw_fill_rrect(f.dc, opaque(f, P_ACCENT), (double)(f.x + sc(f, BAR_X)), (double)(ry + (rh - d) / 2),
                        (double)sc(f, BAR_W), (double)d, 1.5 * (double)f.s);
      }
    } else if (ts.hover_slot == f.slot + 1 && ts.hover_row == r + 1) {
      // The hover slot and row are stored plus one, so zero in either means that nothing is
      // hovered.
      draw_fill_rrect(f.dc, opaque(f, P_HOVER), bx, (double)ry, bw, (double)rh, ui_control_radius_f());
    }
    if (f.t->icons) paint_icon(f, r, ry, selected);
    paint_cells(f, r, ry, selected);
  }
}

}  // namespace

const char* table_ellipsize(const char* text, i64 width, u64 size) { return ui_text_ellipsize(text, width, size); }

// Paints from back to front: box, header band, rows, drop target, scroll thumb, border. Later
// steps cover earlier ones, so the order matters. A widget that has a negative position or belongs
// to no table draws nothing.
void table_paint(PaintContext* pc, WidgetNode* w) {
  if (!pc || !w || w->x < 0 || w->y < 0) return;
  u64 node = scene_index_of_widget(ui_scene(), w);
  i64 slot = node == SCENE_NONE ? UI_NONE : table_index_of_node((i64)node);
  if (slot == UI_NONE) return;
  Frame f{pc, paint_ctx_draw(pc), uitheme_palette(paint_ctx_theme(pc)), (i64)ui_scale(), (u64)slot,
          table_slot((u64)slot), (i64)w->x, (i64)w->y, (i64)w->width, (i64)w->height};
  if (!f.dc) return;
  const i64* m = uitheme_metrics(paint_ctx_theme(pc));
  double radius = (double)(m[UI_RADIUS_INPUT] * f.s);
  draw_fill_rrect(f.dc, opaque(f, P_INPUT), (double)f.x, (double)f.y, (double)f.w, (double)f.h, radius);
  if (f.t->header) {
    // The band lies one pixel inside the box, so its corner radius is one pixel smaller, but not
    // below 0.
    i64 r = m[UI_RADIUS_PANEL] * f.s - 1;
    draw_fill_rrect(f.dc, opaque(f, P_FACE), (double)(f.x + 1), (double)(f.y + 1), (double)(f.w - 2),
                    (double)sc(f, TABLE_HEADER_HEIGHT), (double)(r > 0 ? r : 0));
    paint_captions(f);
  }
  paint_rows(f);

  const UiState* st = ui_state();
  i64 top = table_rows_top(f.slot);
  i64 rh = table_row_step(f.slot);
  u64 v = table_visible_rows(f.slot);
  const UiTableState& ts = st->tables;
  // drop_slot and bar_drag hold the plain slot index, unlike hover_slot, which is one higher. A
  // target row scrolled out of view gets no outline.
  if (ts.drop_slot == slot && ts.drop_row >= (i64)f.t->first && ts.drop_row < (i64)(f.t->first + v)) {
    draw_stroke_rrect(f.dc, opaque(f, P_ACCENT), (double)(f.x + sc(f, ROW_INSET)),
                      (double)(top + (ts.drop_row - (i64)f.t->first) * rh), (double)(f.w - 2 * sc(f, ROW_INSET)),
                      (double)rh, ui_control_radius_f(), (double)sc(f, DROP_LINE));
  }
  // No thumb when all rows fit or none is visible.
  if (v > 0 && v < f.t->rows) {
    // The thumb stays lit during a drag even when the pointer has left the rows.
    bool lit = ts.bar_drag == slot || table_row_at_point(f.t->id, st->pointer_x, st->pointer_y) != UI_NONE;
    Colour bar = (BAR_ALPHA << 24) | f.palette[P_MUTED];
    scroll_paint_list_bar(f.dc, f.t->rows, v, f.t->first, bar, lit, (double)f.x, (double)top, (double)f.w,
                          (double)((i64)v * rh), (double)f.s);
  }
  // Drawn last so that fills reaching the edge do not cover the border.
  draw_stroke_rrect(f.dc, opaque(f, P_BORDER), (double)f.x, (double)f.y, (double)f.w, (double)f.h, radius, 1);
}
