// The popup menu and the tooltips.
#include "lib/qexapp/popup_menu.h"

#include "lib/base/text.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/paint/paint_ctx.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/ui_paint.h"
#include "lib/qexapp/ui_tree.h"
#include "lib/wlib/event_loop.h"

namespace {

// Keeps one popup menu and a table of tooltips, and turns input records and clock time into what
// is painted over the window. Opening the menu fills the popup record in the shared UI state;
// input then moves the highlight, or closes the menu and may leave a choice for the application to
// take. A tooltip starts with a hover that notes the element and the time, the timer shows it once
// the delay is over, and a change of element or a hide ends it. The paint functions just read this
// state.
constexpr i64 TOOLTIP_FONT = 13;
constexpr i64 TOOLTIP_HEIGHT = 28;
constexpr i64 TOOLTIP_PAD = 10;
constexpr i64 TOOLTIP_DX = 12, TOOLTIP_DY = 22, TOOLTIP_ABOVE_GAP = 6;

TooltipTable g_tips;

PopupMenu* menu() { return &ui_state()->popup; }

// Keeps a span inside the canvas: moved back from the far edge, or to 0 when wider.
i64 fit(i64 pos, i64 size, i64 limit) {
  // With a limit of 800, a span of 200 at 700 would end at 900, so it moves back to 600.
  if (pos + size <= limit) return pos;
  return size < limit ? limit - size : 0;
}

const char* item_text(u64 index) {
  const char* p = menu()->items;
  // The list has no index, so each step skips one text and its NUL; an index past the last item
  // would read beyond the list.
  for (u64 i = 0; i < index; ++i) p += str_len(p) + 1;
  return p;
}

void close_menu() {
  // Items, count and highlight stay as they were, which lets the Enter key read the highlight
  // after closing.
  menu()->open = 0;
  ui_request_repaint();
}

}  // namespace

// ---- Popup menu ---------------------------------------------------------------

i64 popup_menu_height() { return (i64)menu()->count * ui_scaled(POPUP_ROW) + ui_scaled(2 * POPUP_INSET); }

void popup_menu_open(i64 x, i64 y, i64 width, const char* items, u64 count) {
  PopupMenu* m = menu();
  m->open = 1;
  m->items = items;
  // The count must be stored before the vertical fit below, because popup_menu_height() reads it.
  m->count = count;
  m->width = width;
  m->x = fit(x, width, (i64)canvas_host_width());
  m->y = fit(y, popup_menu_height(), (i64)canvas_host_height());
  m->highlight = 0;
  // A choice left over from an earlier menu is dropped here, so it can't be taken as this menu's
  // answer.
  m->choice = 0;
  ui_request_repaint();
}

void popup_menu_highlight(u64 item) {
  PopupMenu* m = menu();
  if (m->open == 0 || item >= m->count) return;
  m->highlight = (i64)item;
  ui_request_repaint();
}

bool popup_menu_is_open() { return menu()->open != 0; }

u64 popup_menu_take_choice() {
  u64 choice = menu()->choice;
  // Clearing on read hands a choice out once; the next call gives 0 until another item is chosen.
  menu()->choice = 0;
  return choice;
}

i64 popup_menu_item_at(i64 px, i64 py) {
  const PopupMenu* m = menu();
  i64 top = m->y + ui_scaled(POPUP_INSET);
  i64 row = ui_scaled(POPUP_ROW);
  // Sideways the whole menu width counts, insets included, while the insets above and below the
  // rows belong to no item.
  if (px < m->x || px >= m->x + m->width) return -1;
  if (py < top || py >= top + (i64)m->count * row) return -1;
  // With rows 28 pixels high and top at 104, a pointer at y 165 gives 61 / 28, which is item 2.
  return (py - top) / row;
}

i64 popup_menu_input(const InputRecord& r) {
  PopupMenu* m = menu();
  switch (r.type) {
    case INPUT_MOVE: {
      i64 item = popup_menu_item_at(r.x, r.y);
      // Leaving the rows keeps the last highlight, and moving within one row asks for no repaint.
      if (item >= 0 && item != m->highlight) {
        m->highlight = item;
        ui_request_repaint();
      }
      return 0;
    }
    case INPUT_PRESS: {
      i64 item = popup_menu_item_at(r.x, r.y);
      // Any press closes the menu; one that hits no item leaves no choice and reports no step.
      close_menu();
      if (item < 0) return 0;
      popup_menu_choose((u64)item);
      return UI_STEP_POPUP_CHOICE;
    }
    case INPUT_KEY:
      if (r.key == UKEY_ESCAPE) {
        close_menu();
      } else if (r.key == UKEY_DOWN) {
        if (m->highlight + 1 < (i64)m->count) ++m->highlight;
        ui_request_repaint();
      } else if (r.key == UKEY_UP) {
        if (m->highlight > 0) --m->highlight;
        ui_request_repaint();
      } else if (r.key == UKEY_ENTER) {
        close_menu();
        m->choice = (u64)m->highlight + 1;
        return UI_STEP_POPUP_CHOICE;
      }
      return 0;
    default: return 0;
  }
}

// A closed menu counts as empty although its old count is still stored, so popup_menu_item_text()
// gives null then.
u64 popup_menu_count() { return menu()->open ? menu()->count : 0; }

const char* popup_menu_item_text(u64 item) { return item < popup_menu_count() ? item_text(item) : nullptr; }

void popup_menu_item_rect(u64 item, i64* x, i64* y, i64* w, i64* h) {
  const PopupMenu* m = menu();
  *x = m->x + ui_scaled(POPUP_INSET);
  *y = m->y + ui_scaled(POPUP_INSET) + (i64)item * ui_scaled(POPUP_ROW);
  *w = m->width - 2 * ui_scaled(POPUP_INSET);
  *h = ui_scaled(POPUP_ROW);
}

bool popup_menu_item_highlighted(u64 item) { return menu()->highlight == (i64)item; }

void popup_menu_choose(u64 item) {
  if (item >= menu()->count) return;
  close_menu();
  // Stored one higher than the item number because 0 means no choice: item 0 is kept as 1.
  menu()->choice = item + 1;
}

void popup_menu_paint() {
  const PopupMenu* m = menu();
  DrawContext* d = paint_ctx_draw(ui_paint_context());
  i64 s = (i64)ui_scale();
  i64 row = ui_scaled(POPUP_ROW);
  ui_popup_panel(m->x, m->y, m->width, popup_menu_height());
  u32* palette = uitheme_palette(ui_theme());
  for (u64 i = 0; i < m->count; ++i) {
    i64 rx = m->x + POPUP_INSET * s, ry = m->y + POPUP_INSET * s + (i64)i * row, rw = m->width - 2 * POPUP_INSET * s;
    u32 text = UI_TEXT;
    if ((i64)i == m->highlight) {
      draw_fill_rrect(d, ui_palette_colour(UI_SELECT_BG), (double)rx, (double)ry, (double)rw, (double)row,
                      ui_control_radius_f());
      // Where the theme selects with the accent colour itself, the bar would not show against the
      // row and is left out.
      if (palette[UI_SELECT_BG] != palette[UI_ACCENT]) {
        // The bar is 16 units high, or the row less 8 when the row is lower than 24; it is centred
        // in the row.
        i64 bar = row < 24 * s ? row - 8 * s : 16 * s;
        draw_fill_rrect(d, ui_palette_colour(UI_ACCENT), (double)(rx + s), (double)(ry + (row - bar) / 2),
                        (double)(3 * s), (double)bar, 1.5 * (double)s);
      }
      text = UI_SELECT_TEXT;
    }
    ui_draw_label_coloured(rx + 10 * s, ry + (row - 24 * s) / 2 - s, rw - 20 * s, item_text(i), text);
  }
}

// ---- Tooltips -----------------------------------------------------------------

bool tooltip_set(ElementId id, const char* text) {
  if (g_tips.count >= UI_TOOLTIPS) return false;
  // Ids and texts are parallel arrays joined by their index. Duplicates are not looked for, and
  // tooltip_text() returns the first match.
  g_tips.ids[g_tips.count] = id;
  g_tips.texts[g_tips.count] = text;
  ++g_tips.count;
  return true;
}

const char* tooltip_text(i64 id) {
  for (u64 i = 0; i < g_tips.count; ++i)
    if ((i64)(u32)g_tips.ids[i] == id) return g_tips.texts[i];
  return nullptr;
}

void tooltip_hover(i64 x, i64 y) {
  // The position is kept even when the element is the same, so the tooltip opens where the pointer
  // rests, not where it entered.
  g_tips.x = x;
  g_tips.y = y;
  i64 id = element_at_point(x, y);
  if (id == g_tips.hovered) return;
  g_tips.hovered = id;
  // The delay starts anew when the element changes; moves inside one element don't restart it.
  g_tips.hover_ms = ui_clock_ms();
  if (g_tips.shown) {
    g_tips.shown = 0;
    ui_request_repaint();
  }
}

void tooltip_hide() {
  if (g_tips.shown) {
    g_tips.shown = 0;
    ui_request_repaint();
  }
  // Forgetting the element makes the next hover over it count as new, with the full delay again.
  g_tips.hovered = 0;
}

void tooltip_timer() {
  UiState* s = ui_state();
  if (g_tips.hovered == 0 || g_tips.shown || s->frames_painted == 0 || s->popup.open || s->dialog.open) return;
  // Tested before the delay, so that an element without a text never asks the loop to wake.
  if (!tooltip_text(g_tips.hovered)) return;
  u64 waited = ui_clock_ms() - g_tips.hover_ms;
  // After 200 of the 450 ms, the loop is asked to wake within the other 250.
  if (waited < UI_TOOLTIP_DELAY_MS) {
    wlib_wake_within(UI_TOOLTIP_DELAY_MS - waited);  // an idle loop wakes to show it
    return;
  }
  g_tips.shown = 1;
  ui_request_repaint();
}

void tooltip_paint() {
  if (!g_tips.shown) return;
  const char* text = tooltip_text(g_tips.hovered);
  if (!text) return;
  i64 s = (i64)ui_scale();
  i64 f = TOOLTIP_FONT * s;
  i64 w = (i64)ui_text_width(text, (u64)f) + 2 * TOOLTIP_PAD * s;
  i64 h = TOOLTIP_HEIGHT * s;
  i64 cw = (i64)canvas_host_width(), ch = (i64)canvas_host_height();
  i64 x = fit(g_tips.x + TOOLTIP_DX * s, w, cw);
  i64 y = g_tips.y + TOOLTIP_DY * s;
  // A tooltip that would pass the bottom edge goes above the pointer. At scale 1 on a canvas 600
  // high, a pointer at 590 gives 612 + 28, past the edge, so y becomes 590 - 28 - 6 = 556.
  if (y + h > ch) {
    y = g_tips.y - h - TOOLTIP_ABOVE_GAP * s;
    if (y < 0) y = 0;
  }
  ui_popup_panel(x, y, w, h);
  // The clip width is 6 units more than the measured text, which leaves some slack before the text
  // is cut.
  ui_draw_text_clipped(x + TOOLTIP_PAD * s, ui_row_baseline(y, h, f), w - 14 * s, text, (u64)f, false,
                       ui_palette_colour(UI_TEXT));
}

bool tooltip_shown() { return g_tips.shown != 0; }

void tooltip_reset_for_tests() { g_tips = TooltipTable{}; }
