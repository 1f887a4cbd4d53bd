// Lists and tables. Index of this file:
//   selection bitmap
//   icons, images and columns
//   list painter
//   table painter
#include "lib/wlib/lists.h"

#include "lib/base/sys_abi.h"
#include "lib/base/sys_flags.h"
#include "lib/theme/palette.h"
#include "lib/theme/roles.h"
#include "lib/theme/shape.h"
#include "lib/wlib/anim.h"
#include "lib/wlib/bridge.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/icons.h"
#include "lib/wlib/painter.h"
#include "lib/wlib/pointer.h"
#include "lib/wlib/text.h"
#include "lib/wlib/trace_lines.h"
#include "lib/wlib/widgets.h"

// The bounds of the program's own image, from the linker: a row image word
// is taken as a PixelIcon record only when the whole record lies between them.
extern "C" const char __executable_start[];
extern "C" const char _end[];

namespace {

constexpr u64 FONT_UI = 0;
constexpr u64 FONT_BOLD = 3;
constexpr u64 SMALL_FONT_VARIANT = 0;
constexpr u64 ROW_TOP_GAP = 2;          // first row below the list's top edge
constexpr u64 LIST_V_PAD = 4;           // rows fit in the height less this
constexpr u64 SELECT_RIGHT_GAP = 16;    // the selection stops short of the scroll bar
constexpr u64 TEXT_LEFT_GAP = 6;        // after the icon column
constexpr u64 CUT_RIGHT_GAP = 27;       // text is cut this far from the right edge, the icon column aside
constexpr u64 BAR_FROM_RIGHT = 15;      // the scroll bar's left edge from the right edge
constexpr u64 IMAGE_LEFT = 5;           // row images and swatches from the left edge
constexpr u64 IMAGE_TOP_DEFAULT = 3;
constexpr u64 SWATCH_INITIAL_BOX = 14;  // the swatch's initial is centred in this width
constexpr u64 SWATCH_INITIAL_BASE = 12;
constexpr u64 HEADER_EXTRA = 4;         // a table's header is this much taller than a row
constexpr u64 HEADER_TEXT_TOP = 3;
constexpr u64 TABLE_ROWS_TOP = 5;       // rows start this far below the header row
constexpr u64 COLUMN_LEFT = 6;
constexpr u64 COLUMN_RULE_BACK = 4;     // a column rule stands this far left of the column's end
constexpr u64 CELL_RIGHT_GAP = 6;

u64 sat_sub(u64 a, u64 b) { return a > b ? a - b : 0; }
u64 min2(u64 a, u64 b) { return a < b ? a : b; }
u64 role(u64 r) { return theme_role_colour(r); }

// Null when the widget has no bitmap, so the selection functions test this before they touch a
// byte.
u8* bitmap(u64 widget) { return (u8*)wd_get(widget, WD_SEL_BITS); }
// Counted in rows, that is in bits, not in bytes.
u64 capacity(u64 widget) { return wd_get(widget, WD_SEL_CAP); }

// Does no range check of its own: callers have already compared the row with the capacity. Row 10
// is bit 2 of byte 1, so its mask is 4; the other seven bits of the byte keep their values.
void bit_put(u8* bits, u64 row, bool on) {
  u8 mask = (u8)(1u << (row % 8));
  if (on) bits[row / 8] |= mask;
  else bits[row / 8] &= (u8)~mask;
}

// Leaves repainting to the caller, since a range selection clears first and then sets new bits
// before it reports damage once.
void bits_clear(u64 widget) {
  u8* bits = bitmap(widget);
  // Rounded up so that a partly used last byte is cleared too: 20 rows take 3 bytes.
  u64 bytes = (capacity(widget) + 7) / 8;
  for (u64 i = 0; i < bytes; ++i) bits[i] = 0;
}

// A word of a per-row array (images, icons), 0 past the rows the widget has.
u64 row_word(u64 widget, u64 field, u64 row) {
  const u64* words = (const u64*)wd_get(widget, field);
  // The row count is the only bound on the array, so this test must come before the read. Tables
  // go through the same check for their row icons.
  if (!words || row >= wlib_list_row_count(widget)) return 0;
  return words[row];
}

// An icon as tall as its row or taller starts 2 pixels down, because rh - s would wrap below zero.
// Otherwise it is centred: a 16 pixel icon in a 24 pixel row starts 4 pixels down.
u64 icon_top(u64 ry, u64 rh, u64 s) { return s >= rh ? ry + 2 : ry + (rh - s) / 2; }

// A row image: a PixelIcon scaled up to fit the check-box side, or a colour
// swatch with the row text's first byte on it.
void paint_row_image(u64 widget, u64 word, u64 ry, u64 rh, const char* line, u64 len) {
  u64 x = wd_get(widget, WD_X);
  u64 b = wlib_checkbox_size();
  if (wlib_is_pixel_icon(word)) {
    const void* icon = (const void*)word;
    u64 iw = wlib_pixel_icon_width(icon), ih = wlib_pixel_icon_height(icon);
    // Zero sides would divide by zero in the scale below.
    if (iw == 0 || ih == 0) return;
    // The largest whole factor at which both sides still fit: with b = 20, an 8 by 10 icon gets
    // min(20 / 8, 20 / 10) = 2.
    u64 scale = min2(b / iw, b / ih);
    // An icon larger than the box comes out as factor 0 and is drawn at its own size instead.
    if (scale == 0) scale = 1;
    // Rows taller than the standard height centre the icon over the whole row. Standard rows
    // centre it within the check-box side and add the fixed top gap: b = 20 and a scaled height of
    // 16 give 2 + 3 = 5.
    u64 dy = rh > wlib_row_height() ? wlib_center_offset(rh, ih * scale) : sat_sub(b, ih * scale) / 2 + IMAGE_TOP_DEFAULT;
    wlib_pixel_icon_draw(icon, x + IMAGE_LEFT + sat_sub(b, iw * scale) / 2, ry + dy, scale);
    return;
  }
  // Any word that is not an icon record is taken as a colour, of which only the PIXEL_RGB bits
  // count.
  u64 colour = word & PIXEL_RGB;
  u64 top = ry + wlib_center_offset(rh, b);
  qexb_box(x + IMAGE_LEFT, top, b, b, wlib_radius_of_variant(RADIUS_INPUT), colour, role(ROLE_BORDER),
           theme_metric(METRIC_BORDER));
  // A row without text keeps a plain swatch.
  if (!line || len == 0) return;
  u64 px = wlib_font_px();
  u64 iw = wlib_text_width(FONT_UI, px, line, 1);
  // An initial wider than its 14 pixel box saturates to offset 0 and starts at the swatch's left
  // edge. Its colour is derived from the swatch colour, not from the row's text colour.
  wlib_text_draw(FONT_UI, px, (i64)(x + IMAGE_LEFT + sat_sub(SWATCH_INITIAL_BOX, iw) / 2),
                 (i64)(top + SWATCH_INITIAL_BASE), line, 1, (u32)theme_on_colour(colour));
}

}  // namespace

// ---------------------------------------------------------------------------
// Selection bitmap

bool wlib_row_selected(u64 widget, u64 row) {
  const u8* bits = bitmap(widget);
  // The null and capacity tests come first, since the byte may only be read once both hold. Row 10
  // reads byte 1 shifted right by 2.
  return bits && row < capacity(widget) && ((bits[row / 8] >> (row % 8)) & 1);
}

// Reports damage even when the bit already had the wanted value.
void wlib_row_select_set(u64 widget, u64 row, bool on) {
  u8* bits = bitmap(widget);
  if (!bits || row >= capacity(widget)) return;
  bit_put(bits, row, on);
  wlib_widget_damage(widget);
}

void wlib_row_select_clear(u64 widget) {
  if (!bitmap(widget)) return;
  bits_clear(widget);
  wlib_widget_damage(widget);
}

// Replaces the whole selection by the span between the anchor and the row, in either direction:
// anchor 7 and row 3 select rows 3 to 7. The anchor itself stays, so a further call spans from the
// same row again.
void wlib_row_select_range(u64 widget, u64 row) {
  u8* bits = bitmap(widget);
  if (!bits) return;
  // Cleared first, or rows of an earlier, longer range would stay selected.
  bits_clear(widget);
  u64 a = wlib_row_anchor(widget), b = row;
  if (a > b) {
    u64 t = a;
    a = b;
    b = t;
  }
  u64 cap = capacity(widget);
  // The capacity test keeps the writes inside the bitmap when the anchor or the row lies beyond
  // it, and also ends the loop for a very large b.
  for (u64 r = a; r <= b && r < cap; ++r) bit_put(bits, r, true);
  wlib_widget_damage(widget);
}

// The row is stored unchecked; the range function applies the capacity when it uses the anchor.
void wlib_row_anchor_set(u64 widget, u64 row) { wd_set(widget, WD_SEL_ANCHOR, row); }
u64 wlib_row_anchor(u64 widget) { return wd_get(widget, WD_SEL_ANCHOR); }

bool wlib_row_shown_selected(u64 widget, u64 row) {
  // The value row needs no bit, so this also works for widgets without a bitmap.
  return row == wd_get(widget, WD_VALUE) || wlib_row_selected(widget, row);
}

// ---------------------------------------------------------------------------
// Icons, images and columns

u64 wlib_table_column_width(u64 widget, u64 column) {
  const u64* widths = (const u64*)wd_get(widget, WD_AUX_D);
  // The kind matters because the same field holds row images in a list; reading those as widths
  // would give nonsense. Anything but a table therefore gets the default width.
  if (!widths || wd_get(widget, WD_KIND) != WK_TABLE) return WLIB_COLUMN_WIDTH_DEFAULT;
  // A column past the table's count has width 0, and the array is not read there.
  return column < wd_get(widget, WD_AUX_C) ? widths[column] : 0;
}

u64 wlib_row_icon(u64 widget, u64 row) {
  u64 word = row_word(widget, WD_ICON_COL, row);
  // The top bit marks an icon code. A word with that bit set and low bits 0x1234 gives 0x1234; a
  // word with the bit clear gives 0 and may still be drawn as something else.
  return (i64)word < 0 ? word & 0xFFFF : 0;
}

// Space is reserved for the whole list as soon as either array exists, so the texts line up even
// in rows that have no icon. With 16 pixel icons at scale 1 the column is 22 pixels.
u64 wlib_list_icon_column(u64 widget) {
  bool has = wd_get(widget, WD_AUX_D) || wd_get(widget, WD_ICON_COL);
  if (wd_get(widget, WD_KIND) != WK_LIST || !has) return 0;
  return wlib_icon_px() + 6 * display_scale();
}

// Only the row-icon array counts here, because a table's WD_AUX_D holds its column widths.
u64 wlib_table_icon_column(u64 widget) {
  if (wd_get(widget, WD_KIND) != WK_TABLE || !wd_get(widget, WD_ICON_COL)) return 0;
  return wlib_icon_px() + 4 * display_scale();
}

bool wlib_is_pixel_icon(u64 word) {
  u64 lo = (u64)__executable_start, hi = (u64)_end;
  // The header must fit before anything is read through the address. Since word < hi is already
  // known, hi - word cannot wrap.
  if (word < lo || word >= hi || hi - word < PIXEL_ICON_HEADER_BYTES) return false;
  const void* icon = (const void*)word;
  if (!wlib_pixel_icon_valid(icon)) return false;
  u64 w = wlib_pixel_icon_width(icon), h = wlib_pixel_icon_height(icon);
  // Bounding both sides before they are multiplied keeps the size computed below small.
  if (w == 0 || h == 0 || w > PIXEL_ICON_SIDE_MAX || h > PIXEL_ICON_SIDE_MAX) return false;
  // Each pixel takes 4 bytes, so a 16 by 16 icon needs 1024 bytes after its header.
  return hi - word >= PIXEL_ICON_HEADER_BYTES + 4 * w * h;
}

// ---------------------------------------------------------------------------
// List painter

void wlib_list_paint(u64 widget) {
  u64 x = wd_get(widget, WD_X), y = wd_get(widget, WD_Y), w = wd_get(widget, WD_W), h = wd_get(widget, WD_H);
  u64 window = wd_get(widget, WD_WINDOW);
  const char* data = (const char*)wd_get(widget, WD_DATA);
  u64 rows = wd_get(widget, WD_AUX_A), first = wd_get(widget, WD_AUX_B);
  bool tall = wd_get(widget, WD_TALL_ROWS) != 0;
  qexb_framed_box(x, y, w, h, wlib_radius(RADIUS_TYPE_LISTE, RADIUS_INPUT, w, h), theme_metric(METRIC_BORDER),
                  role(ROLE_BORDER), role(ROLE_INPUT_BG));
  u64 rh = wlib_list_row_height(widget);
  // Only whole rows are drawn: a height of 100 with 24 pixel rows gives 96 / 24 = 4. A row height
  // of 0 gives no rows instead of a division by zero.
  u64 n = rh ? sat_sub(h, LIST_V_PAD) / rh : 0;
  u64 ic = wlib_list_icon_column(widget);
  u64 tx = x + ic + TEXT_LEFT_GAP;
  u64 text_w = sat_sub(w, SELECT_RIGHT_GAP);
  // The width at which text gets its ellipsis, narrower than the selection bar: w = 200 with a 22
  // pixel icon column leaves 151, while the bar is 184 wide.
  u64 cw = sat_sub(w, ic + CUT_RIGHT_GAP);
  u64 px = wlib_font_px(), small = theme_font_px_variant(SMALL_FONT_VARIANT);
  for (u64 i = 0; i < n; ++i) {
    u64 k = first + i;
    if (k >= rows) continue;
    u64 ry = y + rh * i + ROW_TOP_GAP;
    const char* line = wlib_line_at(data, k);
    u64 len = wlib_line_length(line);
    u64 fg = role(ROLE_WINDOW_TEXT), bg = role(ROLE_INPUT_BG);
    bool selected = wlib_row_shown_selected(widget, k);
    if (selected) {
      // The background is kept in bg because the trace lines below report it along with the text
      // colour.
      bg = role(ROLE_SELECT_BG);
      qexb_fill_rect(x + 1, ry, text_w, rh, bg);
      fg = theme_selection_text_colour();
    }
    u64 icon = wlib_row_icon(widget, k);
    // An icon code wins over a row image; the image array is consulted only when the row has no
    // code.
    if (icon) {
      u64 s = wlib_icon_px();
      wlib_icon_draw((u32)icon, wlib_text_inset_x(widget), icon_top(ry, rh, s), s, (u32)fg);
    } else if (ic > 0) {
      u64 image = row_word(widget, WD_AUX_D, k);
      if (image) paint_row_image(widget, image, ry, rh, line, len);
    }
    // By now the selection and the icon are painted; a row without a line only lacks its text.
    if (!line) continue;
    // Two-line rows: the primary text before the first tab, the secondary after it.
    u64 plen = len;
    const char* second = nullptr;
    u64 slen = 0;
    if (tall) {
      // Field 1 starts behind the first tab and the secondary text runs to the end of the line,
      // later tabs included. "Name\tInfo" has length 9, which gives plen 4, a cell at offset 5 and
      // slen 4.
      const char* cell = wlib_tab_field(line, len, 1);
      plen = wlib_tab_field_length(line, len);
      if (cell) {
        second = cell;
        slen = len - (u64)(cell - line);
      }
    }
    // A line that ends in its tab counts as having no secondary text, so its primary text is not
    // bold.
    bool has_second = slen > 0;
    u64 font = has_second ? FONT_BOLD : FONT_UI;
    // A result of 0 means the text fits and is drawn from the line itself; otherwise it is the
    // length of the shortened copy in the shared buffer.
    u64 cut = wlib_text_ellipsis(font, px, line, plen, cw);
    const char* shown = cut ? wlib_ellipsis_buffer() : line;
    u64 shown_len = cut ? cut : plen;
    // In a list with two-line rows the primary text stays in the upper half even when its row has
    // no secondary text.
    u64 base = tall || has_second ? wlib_text_baseline(ry, rh / 2) : wlib_text_baseline(ry, rh);
    wlib_text_draw_aligned(font, px, tx, base, text_w, shown, shown_len, fg, ALIGN_LEFT);
    if (has_second) {
      // The muted colour is for unselected rows; on the selection bar both lines use the
      // selection's text colour.
      u64 sfg = selected ? fg : role(ROLE_TEXT_MUTED);
      // May overwrite the shared ellipsis buffer, which is fine for drawing because the primary
      // text has been drawn already.
      u64 scut = wlib_text_ellipsis(FONT_UI, small, second, slen, cw);
      const char* s = scut ? wlib_ellipsis_buffer() : second;
      u64 sn = scut ? scut : slen;
      u64 sbase = wlib_text_baseline(ry + rh / 2, rh / 2);
      wlib_text_draw_aligned(FONT_UI, small, tx, sbase, text_w, s, sn, sfg, ALIGN_LEFT);
      wlib_trace_text_line(window, WK_LIST, sbase, sfg, bg, s, sn, sn, slen, small, true);
    }
    // The ellipsis buffer may have been reused for the secondary line.
    if (cut) cut = wlib_text_ellipsis(font, px, line, plen, cw);
    wlib_trace_text_line(window, WK_LIST, base, fg, bg, cut ? wlib_ellipsis_buffer() : line, shown_len, shown_len,
                         shown_len, px, false);
  }
  wlib_scrollbar_paint(sat_sub(x + w, BAR_FROM_RIGHT), y + 1, sat_sub(h, 2), first, n, rows);
  wlib_focus_ring(widget);
}

// ---------------------------------------------------------------------------
// Table painter

void wlib_table_paint(u64 widget) {
  u64 x = wd_get(widget, WD_X), y = wd_get(widget, WD_Y), w = wd_get(widget, WD_W), h = wd_get(widget, WD_H);
  u64 window = wd_get(widget, WD_WINDOW);
  const char* data = (const char*)wd_get(widget, WD_DATA);
  u64 lines = wd_get(widget, WD_AUX_A), first = wd_get(widget, WD_AUX_B), columns = wd_get(widget, WD_AUX_C);
  u64 rh = wlib_row_height(), hh = rh + HEADER_EXTRA;
  // Border space and header are taken off one after the other, each stopping at 0. With h = 150
  // and rh = 24 that is 146 - 28 = 118, so 4 rows fit.
  u64 n = rh ? sat_sub(sat_sub(h, LIST_V_PAD), hh) / rh : 0;
  u64 px = wlib_font_px();
  // Filled without a border; the frame is drawn after the rows.
  qexb_box(x, y, w, h, wlib_radius(RADIUS_TYPE_TABELLE, RADIUS_INPUT, w, h), role(ROLE_INPUT_BG), 0, 0);
  qexb_fill_rect(x + 1, y + 1, sat_sub(w, 2), hh, role(ROLE_HEADER_BG));
  u64 icon_col = wlib_table_icon_column(widget);

  const char* header = wlib_line_at(data, 0);
  u64 header_len = wlib_line_length(header);
  u64 hbase = y + HEADER_TEXT_TOP + wlib_font_ascent(FONT_UI, px);
  u64 colx = x + COLUMN_LEFT;
  for (u64 k = 0; k < columns; ++k) {
    u64 cw = wlib_table_column_width(widget, k);
    // Only the first column's text moves right for the icons. Its rule and the next column keep
    // their places, so the icon column comes out of the first column's width.
    u64 cx = k == 0 ? colx + icon_col : colx;
    const char* cell = wlib_tab_field(header, header_len, k);
    if (cell) {
      // The length passed is what remains of the line from this cell on: in "Name\tSize" cell 1
      // starts at 5, leaving 9 - 5 = 4.
      u64 clen = wlib_tab_field_length(cell, header_len - (u64)(cell - header));
      wlib_text_draw_aligned(FONT_UI, px, cx, hbase, cw, cell, clen, role(ROLE_WINDOW_TEXT), ALIGN_LEFT);
      wlib_trace_text(window, WK_TABLE, hbase, role(ROLE_WINDOW_TEXT), role(ROLE_HEADER_BG), cell, clen);
    }
    // Rules stand between columns only, so the last column gets none.
    if (k + 1 < columns) qexb_vline(sat_sub(colx + cw, COLUMN_RULE_BACK), y + 1, hh, role(ROLE_BORDER));
    // Advances even when the header has no such cell, which keeps later columns in place.
    colx += cw;
  }
  qexb_hline(x + 1, y + hh, sat_sub(w, 2), role(ROLE_BORDER));

  // The header line is not a row; empty data saturates to 0 rows.
  u64 rows = sat_sub(lines, 1);
  for (u64 j = 0; j < n; ++j) {
    u64 k = first + j;
    if (k >= rows) continue;
    // The first row starts right under the header: its fill covers y + 1 up to y + rh + 4, and row
    // 0 begins at y + rh + 5.
    u64 ry = y + rh + rh * j + TABLE_ROWS_TOP;
    u64 fg = role(ROLE_WINDOW_TEXT);
    if (wlib_row_shown_selected(widget, k)) {
      qexb_fill_rect(x + 1, ry, sat_sub(w, SELECT_RIGHT_GAP), rh, role(ROLE_SELECT_BG));
      fg = theme_selection_text_colour();
    }
    u64 icon = wlib_row_icon(widget, k);
    if (icon) {
      u64 s = wlib_icon_px();
      wlib_icon_draw((u32)icon, x + COLUMN_LEFT, icon_top(ry, rh, s), s, (u32)fg);
    }
    // Row numbers leave out the header, so row k is line k + 1 of the data.
    const char* line = wlib_line_at(data, k + 1);
    if (!line) continue;
    u64 len = wlib_line_length(line);
    u64 base = wlib_text_baseline(ry, rh);
    bool value_row = k == wd_get(widget, WD_VALUE);
    colx = x + COLUMN_LEFT;
    for (u64 c = 0; c < columns; ++c) {
      u64 cw = wlib_table_column_width(widget, c);
      const char* cell = wlib_tab_field(line, len, c);
      if (cell) {
        u64 clen = wlib_tab_field_length(cell, len - (u64)(cell - line));
        // Cells are shortened by drawing fewer bytes, without an ellipsis, so the shared buffer is
        // not involved.
        u64 keep = wlib_text_index_at(FONT_UI, px, cell, clen, sat_sub(cw, CELL_RIGHT_GAP));
        // The first column and all cells of the value row use the row's text colour; other cells
        // are muted, also in rows selected only by their bit.
        u64 colour = c == 0 || value_row ? fg : role(ROLE_TEXT_MUTED);
        wlib_text_draw_aligned(FONT_UI, px, c == 0 ? colx + icon_col : colx, base, cw, cell, keep, colour,
                               ALIGN_LEFT);
      }
      colx += cw;
    }
  }
  qexb_frame_rect(x, y, w, h, role(ROLE_BORDER));
  // The bar runs beside the rows only, starting where row 0 starts, and its total leaves out the
  // header.
  wlib_scrollbar_paint(sat_sub(x + w, BAR_FROM_RIGHT), y + rh + TABLE_ROWS_TOP, sat_sub(h, hh + 2), first, n, rows);
  wlib_focus_ring(widget);
}
