/*
 * Holds the window library's shared state in one static table set: widgets, containers, focus,
 * damage rectangles, canvas events and the last result. Registering a widget fills the next row
 * with the current window and container, then places it at the container's cursor, so containers
 * are opened before their widgets are registered. wlib_relayout repeats those placements in
 * registration order after rewinding the cursors. Changes to a widget's look go through the damage
 * functions, which keep a short list of rectangles per window. Canvas input waits in one ring for
 * all canvases, from which each takes its own events.
 */
#include "lib/wlib/widgets.h"

#include "lib/base/print.h"
#include "lib/wlib/controls.h"
#include "lib/wlib/tabs.h"
#include "lib/wlib/window.h"

namespace {

struct WidgetTables {
  u64 wd[WD_TABLE_WORDS];
  // Rows 0 to count - 1 are in use. Widgets are hidden rather than removed, so an index stays
  // valid until the tables are reset.
  u64 count;
  u64 containers[WLIB_CONTAINERS][CONTAINER_FIELDS];
  u64 container_count;
  u64 current_container;  // WLIB_NO_CONTAINER = none
  // A size for the next registration only; 0 leaves that dimension to the caller's arguments.
  u64 next_w, next_h;
  u64 focus;  // widget + 1
  // Each rectangle is x0, y0, x1, y1 with the right and bottom edges exclusive. How many are in
  // use is kept in the window's WF_DAMAGE_COUNT.
  u64 damage[WLIB_WINDOWS][WLIB_DAMAGE_RECTS][4];
  CanvasEvent ring[WLIB_CANVAS_RING];
  // head is the next slot to write and tail the oldest event. Equal values mean empty, so one slot
  // stays free and the ring holds WLIB_CANVAS_RING - 1 events.
  u64 head, tail;
  WlibResult result;
};

WidgetTables fresh_tables() {
  WidgetTables t{};
  // Zero would name the first container, so the empty state has to be set explicitly.
  t.current_container = WLIB_NO_CONTAINER;
  return t;
}

WidgetTables g_wd = fresh_tables();

// Layout works on multiples of 4: up4(13) is 16 and down4(13) is 12.
u64 up4(u64 v) { return (v + 3) & ~(u64)3; }
u64 down4(u64 v) { return v & ~(u64)3; }
u64 sat_sub(u64 a, u64 b) { return a > b ? a - b : 0; }
// Does no range check; callers test the index first.
u64* row(u64 widget) { return &g_wd.wd[widget * WD_FIELDS]; }

u64 area(const u64 r[4]) { return (r[2] - r[0]) * (r[3] - r[1]); }

void rect_union(const u64 a[4], const u64 b[4], u64 out[4]) {
  out[0] = a[0] < b[0] ? a[0] : b[0];
  out[1] = a[1] < b[1] ? a[1] : b[1];
  out[2] = a[2] > b[2] ? a[2] : b[2];
  out[3] = a[3] > b[3] ? a[3] : b[3];
}

void rect_copy(u64 dst[4], const u64 src[4]) {
  for (u64 i = 0; i < 4; ++i) dst[i] = src[i];
}

u64 ring_next(u64 i) { return (i + 1) % WLIB_CANVAS_RING; }
u64 ring_prev(u64 i) { return (i + WLIB_CANVAS_RING - 1) % WLIB_CANVAS_RING; }

// The height of a tab strip or a wrapping label follows its width.
using HeightFn = u64 (*)(u64 widget, u64 width);
constexpr HeightFn TAB_STRIP_HEIGHT = wlib_tabs_height_for;
constexpr HeightFn WRAP_LABEL_HEIGHT = wlib_label_height;

// Needs the final width, because narrower tabs or wrapped text may take more height. Other kinds
// keep the height they were given.
u64 placed_height(u64 widget, u64 width, u64 height) {
  u64 kind = wd_get(widget, WD_KIND);
  HeightFn fn = nullptr;
  if (kind == WK_TABS) fn = TAB_STRIP_HEIGHT;
  if (kind == WK_LABEL && (wd_get(widget, WD_FLAGS) & WDF_WRAP)) fn = WRAP_LABEL_HEIGHT;
  return fn ? up4(fn(widget, width)) : height;
}

void set_rect(u64 widget, u64 x, u64 y, u64 w, u64 h) {
  u64* r = row(widget);
  r[WD_X] = x;
  r[WD_Y] = y;
  r[WD_W] = w;
  r[WD_H] = h;
}

}  // namespace

u64 wd_get(u64 widget, u64 field) {
  if (widget >= WLIB_WIDGETS || widget * WD_FIELDS + field >= WD_TABLE_WORDS) return 0;
  return g_wd.wd[widget * WD_FIELDS + field];
}

void wd_set(u64 widget, u64 field, u64 value) {
  if (widget >= WLIB_WIDGETS || widget * WD_FIELDS + field >= WD_TABLE_WORDS) return;
  g_wd.wd[widget * WD_FIELDS + field] = value;
}

u64 wlib_widget_count() { return g_wd.count; }
bool wlib_widget_exists(u64 widget) { return widget < g_wd.count; }

void wlib_result_set(u64 widget, u64 code, u64 value, u64 window) {
  // Stored as widget + 1, so that 0, as wlib_result_clear writes it, means no result.
  g_wd.result = WlibResult{widget + 1, code, value, window};
}
// Leaves the window of the last result in place.
void wlib_result_clear() {
  g_wd.result.widget = 0;
  g_wd.result.code = 0;
  g_wd.result.value = 0;
}
const WlibResult* wlib_result() { return &g_wd.result; }

u64 wlib_focus_word() { return g_wd.focus; }
void wlib_focus_word_set(u64 word) { g_wd.focus = word; }

// ---------------------------------------------------------------------------
// Registration

u64 wlib_widget_register(u64 kind, u64 data, u64 w, u64 h, bool focusable) {
  if (g_wd.count >= WLIB_WIDGETS) {
    print_str("wlib: WIDGETTAFEL VOLL -- MAXWD erreicht");
    print_newline();
    return WLIB_NO_WIDGET;
  }
  u64 widget = g_wd.count++;
  u64* r = row(widget);
  r[WD_KIND] = kind;
  r[WD_DATA] = data;
  r[WD_WINDOW] = wlib_current_window();
  r[WD_CONTAINER] = g_wd.current_container;
  // Width and height are replaced separately: a pending size of 0 by 40 changes only the height.
  r[WD_REQ_W] = g_wd.next_w ? g_wd.next_w : w;
  r[WD_REQ_H] = g_wd.next_h ? g_wd.next_h : h;
  g_wd.next_w = g_wd.next_h = 0;
  r[WD_FLAGS] = focusable ? (u64)WDF_FOCUSABLE : 0;
  // Comes after the fields above because placement reads the kind, flags, container and requested
  // size. A wrap flag set later affects the height only at the next placement.
  wlib_widget_place(widget);
  // The first focusable widget takes the focus if nothing holds it yet.
  if (g_wd.focus == 0 && focusable) g_wd.focus = widget + 1;
  return widget;
}

u64 wlib_widget_register_at(u64 kind, const void* data, u64 x, u64 y, u64 w, u64 h, bool focusable) {
  u64 widget = wlib_widget_register(kind, (u64)data, w, h, focusable);
  if (widget >= WLIB_WIDGETS) return WLIB_NO_WIDGET;
  // Overrides what placement chose. If a container is open, the widget still uses up a place in
  // it, and wlib_relayout moves it back there.
  wd_set(widget, WD_X, x);
  wd_set(widget, WD_Y, y);
  wd_set(widget, WD_W, w);
  wd_set(widget, WD_H, h);
  return widget;
}

u64 wlib_canvas_create(u32* pixels, u64 w, u64 h) {
  u64 widget = wlib_widget_register(WK_CANVAS, (u64)pixels, w, h, true);
  if (widget >= WLIB_WIDGETS) return WLIB_NO_WIDGET;
  u64* r = row(widget);
  r[WD_AUX_A] = w;
  r[WD_AUX_B] = h;
  // The row stride in pixels; a fresh canvas has no padding between its rows.
  r[WD_AUX_C] = w;
  return widget;
}

void wlib_canvas_set_pixels(u64 widget, u32* pixels, u64 w, u64 h, u64 stride) {
  // Other kinds use the same aux words differently, a tile for its record address for instance, so
  // writing them there would corrupt that widget.
  if (!wlib_widget_exists(widget) || wd_get(widget, WD_KIND) != WK_CANVAS) return;
  u64* r = row(widget);
  r[WD_DATA] = (u64)pixels;
  r[WD_AUX_A] = w;
  r[WD_AUX_B] = h;
  r[WD_AUX_C] = stride;
  wlib_widget_damage(widget);
}

void wlib_next_widget_size(u64 w, u64 h) {
  g_wd.next_w = w;
  g_wd.next_h = h;
}

void wlib_widget_request_size(u64 widget, u64 w, u64 h) {
  if (!wlib_widget_exists(widget)) return;
  // Only stored; the rectangle changes at the next placement.
  row(widget)[WD_REQ_W] = w;
  row(widget)[WD_REQ_H] = h;
}

void wlib_widgets_hide_window(u64 window) {
  // Hidden widgets are skipped by wlib_relayout and so give up their space in the container.
  for (u64 i = 0; i < g_wd.count; ++i)
    if (row(i)[WD_WINDOW] == window) row(i)[WD_FLAGS] |= WDF_HIDDEN;
}

// ---------------------------------------------------------------------------
// Containers

u64 wlib_container_get(u64 container, u64 field) {
  if (container >= WLIB_CONTAINERS || field >= CONTAINER_FIELDS) return 0;
  return g_wd.containers[container][field];
}

void wlib_container_set(u64 container, u64 field, u64 value) {
  if (container >= WLIB_CONTAINERS || field >= CONTAINER_FIELDS) return;
  g_wd.containers[container][field] = value;
}

u64 wlib_container_open(u64 window, u64 kind, u64 x, u64 y, u64 w, u64 h, u64 inset, u64 gap, u64 columns) {
  // With a full table nothing changes: the container and window that were current stay so.
  if (g_wd.container_count >= WLIB_CONTAINERS) return WLIB_NO_CONTAINER;
  u64 c = g_wd.container_count++;
  u64* k = g_wd.containers[c];
  for (u64 f = 0; f < CONTAINER_FIELDS; ++f) k[f] = 0;
  k[CF_KIND] = kind;
  k[CF_X] = up4(x);
  k[CF_Y] = up4(y);
  k[CF_W] = w;
  k[CF_H] = h;
  k[CF_INSET] = inset;
  k[CF_GAP] = gap;
  k[CF_COLUMNS] = columns;
  k[CF_WINDOW] = window;
  wlib_container_rewind(c);
  // Later widgets join this container and window until wlib_container_close or another open. There
  // is no nesting: closing leaves no container current, not the earlier one.
  g_wd.current_container = c;
  wlib_current_window_set(window);
  return c;
}

u64 wlib_column_open(u64 window, u64 x, u64 y, u64 w, u64 h, u64 inset, u64 gap) {
  return wlib_container_open(window, CONTAINER_COLUMN, x, y, w, h, inset, gap, 1);
}

void wlib_container_close() { g_wd.current_container = WLIB_NO_CONTAINER; }

void wlib_container_set_rect(u64 container, u64 x, u64 y, u64 w, u64 h) {
  if (container >= g_wd.container_count) return;
  u64* k = g_wd.containers[container];
  k[CF_X] = up4(x);
  k[CF_Y] = up4(y);
  k[CF_W] = w;
  k[CF_H] = h;
  // Resets the cursor but moves no widgets; wlib_relayout does that.
  wlib_container_rewind(container);
}

void wlib_container_rewind(u64 container) {
  if (container >= WLIB_CONTAINERS) return;
  u64* k = g_wd.containers[container];
  k[CF_CURSOR_X] = k[CF_X] + k[CF_INSET];
  k[CF_CURSOR_Y] = k[CF_Y] + k[CF_INSET];
  k[CF_GRID_COL] = 0;
  k[CF_GRID_ROW_H] = 0;
}

// Takes the next free place and moves the container's cursor past it. A second call for the same
// widget would therefore use up another place, so repeated layouts rewind first and go in
// registration order.
void wlib_widget_place(u64 widget) {
  if (widget >= WLIB_WIDGETS) return;
  u64 c = row(widget)[WD_CONTAINER];
  if (c >= WLIB_CONTAINERS) return;
  u64* k = g_wd.containers[c];
  u64 inset = k[CF_INSET];
  u64 gap = k[CF_GAP];
  u64 inner_w = sat_sub(k[CF_W], 2 * inset);
  u64 req_w = row(widget)[WD_REQ_W];
  u64 req_h = row(widget)[WD_REQ_H];
  u64 height = req_h ? up4(req_h) : WLIB_DEFAULT_HEIGHT;
  u64 x = k[CF_CURSOR_X];
  u64 y = k[CF_CURSOR_Y];
  if (k[CF_KIND] == CONTAINER_COLUMN) {
    // Without a requested width the widget fills the column: w 203 and inset 10 leave 183, rounded
    // down to 180. A request of 50 becomes 52, and one wider than the column is cut to it.
    u64 width = down4(inner_w);
    if (req_w && up4(req_w) < width) width = up4(req_w);
    height = placed_height(widget, width, height);
    set_rect(widget, x, y, width, height);
    k[CF_CURSOR_Y] += height + gap;
  } else if (k[CF_KIND] == CONTAINER_ROW) {
    // What is left up to the right inset: a row at 0, 200 wide, with inset 8 and the cursor at 120
    // has 72 left. A request of 90 is cut to 72; no request takes all of it.
    u64 room = sat_sub(k[CF_X] + k[CF_W], inset + x);
    u64 width = req_w ? up4(req_w) : down4(room);
    if (room < width) width = down4(room);
    u64 inner_h = sat_sub(k[CF_H], 2 * inset);
    // Without a requested height the widget fills the row's inner height, if the row has one.
    if (!req_h && inner_h) height = down4(inner_h);
    set_rect(widget, x, y, width, height);
    k[CF_CURSOR_X] += width + gap;
  } else {
    u64 cols = k[CF_COLUMNS];
    u64 cell = 40;
    if (cols) {
      // Adding one gap first makes up for the last column, which has none after it. An inner width
      // of 200, gap 8 and 3 columns give 69 - 8 = 61, rounded down to 60, so the row takes 196.
      cell = (inner_w + gap) / cols;
      if (cell > gap) cell -= gap;
      cell = down4(cell);
    }
    set_rect(widget, x, y, cell, height);
    // The tallest cell so far sets how far the cursor drops when the row is full. With 0 columns
    // each widget gets a row of its own.
    if (height > k[CF_GRID_ROW_H]) k[CF_GRID_ROW_H] = height;
    ++k[CF_GRID_COL];
    if (k[CF_GRID_COL] < cols) {
      k[CF_CURSOR_X] += cell + gap;
    } else {
      k[CF_GRID_COL] = 0;
      k[CF_CURSOR_X] = k[CF_X] + inset;
      k[CF_CURSOR_Y] += k[CF_GRID_ROW_H] + gap;
      k[CF_GRID_ROW_H] = 0;
    }
  }
}

void wlib_relayout() {
  for (u64 c = 0; c < g_wd.container_count; ++c) {
    u64* k = g_wd.containers[c];
    // A container opened with width 0 takes its window's width.
    if (k[CF_W] == 0) k[CF_W] = wlib_window_width(k[CF_WINDOW]);
    wlib_container_rewind(c);
  }
  for (u64 i = 0; i < g_wd.count; ++i)
    if (!(row(i)[WD_FLAGS] & WDF_HIDDEN)) wlib_widget_place(i);
}

// ---------------------------------------------------------------------------
// Damage

void wlib_damage_add(u64 window, u64 x0, u64 y0, u64 x1, u64 y1) {
  if (!wlib_window_open_slot(window) || x0 >= x1 || y0 >= y1) return;
  u64 w = wlib_window_width(window);
  u64 h = wlib_window_height(window);
  // Clipped to the window first; a rectangle wholly outside is then empty and dropped.
  if (x1 > w) x1 = w;
  if (y1 > h) y1 = h;
  if (x0 >= x1 || y0 >= y1) return;
  u64 fresh[4] = {x0, y0, x1, y1};
  u64 n = wlib_win_get(window, WF_DAMAGE_COUNT);
  if (n > WLIB_DAMAGE_RECTS) n = WLIB_DAMAGE_RECTS;
  u64 (*list)[4] = g_wd.damage[window];
  u64 best = WLIB_DAMAGE_RECTS, best_cost = 0;
  for (u64 i = 0; i < n; ++i) {
    u64 u[4];
    rect_union(list[i], fresh, u);
    // Two rectangles merge only if their union covers at most 4/3 of their summed areas. Two 10 by
    // 10 squares side by side with a gap of 2 give 660 <= 800 and merge; with a gap of 10, 900 >
    // 800 keeps them apart.
    if (3 * area(u) > 4 * (area(list[i]) + area(fresh))) continue;
    // Of the suitable entries the one that grows least wins; one that already contains the new
    // rectangle costs 0.
    u64 cost = area(u) - area(list[i]);
    if (best == WLIB_DAMAGE_RECTS || cost < best_cost) {
      best = i;
      best_cost = cost;
    }
  }
  if (best < WLIB_DAMAGE_RECTS) {
    rect_union(list[best], fresh, list[best]);
    return;
  }
  if (n < WLIB_DAMAGE_RECTS) {
    rect_copy(list[n], fresh);
    wlib_win_set(window, WF_DAMAGE_COUNT, n + 1);
    return;
  }
  // Unsigned waste: an overlapping pair wraps to a huge value and comes last.
  u64 bi = 0, bj = 1, least = 0;
  bool found = false;
  for (u64 i = 0; i < n; ++i)
    for (u64 j = i + 1; j < n; ++j) {
      u64 u[4];
      rect_union(list[i], list[j], u);
      u64 waste = area(u) - area(list[i]) - area(list[j]);
      if (!found || waste < least) {
        found = true;
        least = waste;
        bi = i;
        bj = j;
      }
    }
  // The list is full, so the cheapest pair shares one slot and the new rectangle takes the other.
  // The count stays the same and no damage is lost, though entries may now overlap.
  rect_union(list[bi], list[bj], list[bi]);
  rect_copy(list[bj], fresh);
}

void wlib_damage_reset(u64 window) {
  if (window >= WLIB_WINDOWS) return;
  // Despite the word reset, this marks the whole window as damaged with a single rectangle.
  u64 whole[4] = {0, 0, wlib_window_width(window), wlib_window_height(window)};
  rect_copy(g_wd.damage[window][0], whole);
  wlib_win_set(window, WF_DAMAGE_COUNT, 1);
}

bool wlib_damage_rect(u64 window, u64 i, u64 out[4]) {
  // False past the last entry, so a caller can count i up until it fails.
  if (window >= WLIB_WINDOWS || i >= wlib_win_get(window, WF_DAMAGE_COUNT) || i >= WLIB_DAMAGE_RECTS) return false;
  rect_copy(out, g_wd.damage[window][i]);
  return true;
}

void wlib_widget_damage(u64 widget) {
  u64 x = wd_get(widget, WD_X), y = wd_get(widget, WD_Y);
  wlib_damage_add(wd_get(widget, WD_WINDOW), x, y, x + wd_get(widget, WD_W), y + wd_get(widget, WD_H));
}

void wlib_widget_invalidate(u64 widget) {
  if (wlib_widget_exists(widget)) wlib_widget_damage(widget);
}

void wlib_widget_invalidate_rect(u64 widget, u64 x0, u64 y0, u64 x1, u64 y1) {
  if (!wlib_widget_exists(widget)) return;
  u64 w = wd_get(widget, WD_W), h = wd_get(widget, WD_H);
  if (x1 > w) x1 = w;
  if (y1 > h) y1 = h;
  u64 x = wd_get(widget, WD_X), y = wd_get(widget, WD_Y);
  // Turns widget coordinates into window ones: at x 50 and 100 wide, 90..130 is clipped to 90..100
  // and becomes 140..150. A start beyond the widget leaves an empty range, which wlib_damage_add
  // drops.
  wlib_damage_add(wd_get(widget, WD_WINDOW), x + x0, y + y0, x + x1, y + y1);
}

// ---------------------------------------------------------------------------
// Canvas event ring

void wlib_canvas_queue_push(u64 widget, u64 type, u64 a, u64 b) {
  // Successive moves on one canvas collapse into the newest position, so they cannot flood the
  // ring. Only the very last event is considered, so a move never jumps over an event queued in
  // between.
  if (type == CANVAS_MOVE && g_wd.head != g_wd.tail) {
    CanvasEvent& newest = g_wd.ring[ring_prev(g_wd.head)];
    if (newest.type == CANVAS_MOVE && newest.widget == widget) {
      newest.a = a;
      newest.b = b;
      return;
    }
  }
  // A full ring drops its oldest event, whichever canvas it belongs to.
  if (ring_next(g_wd.head) == g_wd.tail) g_wd.tail = ring_next(g_wd.tail);
  g_wd.ring[g_wd.head] = CanvasEvent{widget, type, a, b};
  g_wd.head = ring_next(g_wd.head);
}

u64 wlib_canvas_queue_count(u64 widget) {
  u64 n = 0;
  for (u64 i = g_wd.tail; i != g_wd.head; i = ring_next(i)) n += g_wd.ring[i].widget == widget;
  return n;
}

bool wlib_canvas_queue_take(u64 widget, CanvasEvent* out) {
  // Finds this widget's oldest event; those of other canvases stay queued in their order.
  u64 i = g_wd.tail;
  while (i != g_wd.head && g_wd.ring[i].widget != widget) i = ring_next(i);
  if (i == g_wd.head) return false;
  *out = g_wd.ring[i];
  // Close the gap: every older entry moves one slot towards the newer end.
  while (i != g_wd.tail) {
    // Taking B from A, B, C copies A into B's slot; the tail then steps forward and leaves A, C.
    u64 p = ring_prev(i);
    g_wd.ring[i] = g_wd.ring[p];
    i = p;
  }
  g_wd.tail = ring_next(g_wd.tail);
  return true;
}

void wlib_widgets_reset_for_tests() { g_wd = fresh_tables(); }
