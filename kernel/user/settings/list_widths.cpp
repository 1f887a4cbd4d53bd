#include "kernel/user/settings/list_widths.h"

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/layout.h"
#include "lib/base/text.h"
#include "lib/qexapp/table.h"
#include "lib/qexapp/ui_state.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/text.h"

namespace {

constexpr ListWidths DEFAULTS[] = {
    {ID_NET_PROGRAMS, {122, 80, 80, 80}, 4},
    {ID_NET_CONNECTIONS, {34, 124, 124, 76}, 4},
    {ID_SYSTEM_LIST, {180, 90, 80, 370}, 4},
    {ID_RIGHTS_RULES, {40, 60, 130, 230, 80, 180}, 6},
    {ID_RIGHTS_ACTIVITY, {170, 90, 90, 90, 90, 90}, 6},
    {ID_PROTOCOL_LIST, {70, 120, 70, 205, 110, 135}, 6},
};

// A table's cell text starts CELL_INSET into its column and may run to
// CELL_TRIM before the column's end, or before the table's edge (logical
// pixels, as the table painter has them): the next column's text starts
// CELL_TRIM + CELL_INSET after the end of one that fills its column, and the
// columns keep CELL_INSET short of the edge so that the last one's text ends
// CELL_TRIM before it.
constexpr u64 CELL_INSET = 10;
constexpr u64 CELL_TRIM = 12;

u64 sum(std::span<const u64> w) {
  u64 all = 0;
  for (u64 c : w) all += c;
  return all;
}

// Shrinks widths past a room: what each holds beyond its floor (its width up
// to LIST_COLUMN_FLOOR) is given up in proportion.
void shrink_to(std::span<const u64> widths, u64 room, u64* out) {
  u64 all = sum(widths), floors = 0;
  for (u64 w : widths) floors += w < LIST_COLUMN_FLOOR ? w : LIST_COLUMN_FLOOR;
  for (u64 c = 0; c < widths.size(); c++) {
    out[c] = widths[c];
    if (room == 0 || all <= room || all == floors) continue;
    u64 floor = widths[c] < LIST_COLUMN_FLOOR ? widths[c] : LIST_COLUMN_FLOOR;
    u64 spare = room > floors ? room - floors : 0;
    out[c] = floor + (widths[c] - floor) * spare / (all - floors);
  }
}

// The width a text of a cell takes, in logical pixels, with the cell's insets.
u64 cell_need(const char* text) {
  u64 s = ui_scale();
  return wlib_text_width(0, wlib_font_px(), text, str_len(text)) / (s ? s : 1) + CELL_TRIM;
}

}  // namespace

std::span<const u64> list_default_widths(i32 id) {
  for (const ListWidths& l : DEFAULTS)
    if (l.id == id) return {l.widths, l.columns};
  return {};
}

// Narrow columns (numbers, short words) keep their width; the wide ones give
// up what is past LIST_COLUMN_FLOOR, in proportion.
void list_widths_fit(std::span<const u64> defaults, u64 room, u64* out) { shrink_to(defaults, room, out); }

void list_widths_fit_needs(std::span<const u64> defaults, std::span<const ColumnNeed> needs, u64 room, u64* out) {
  u64 n = defaults.size() < needs.size() ? defaults.size() : needs.size();
  if (n > LIST_COLUMNS_MAX) n = LIST_COLUMNS_MAX;
  for (u64 c = 0; c < defaults.size(); c++) out[c] = defaults[c];
  if (room == 0 || n == 0) return;
  u64 all = 0, titles = 0, short_of = 0;
  for (u64 c = 0; c < n; c++) {
    u64 need = needs[c].all > needs[c].title ? needs[c].all : needs[c].title;
    all += need;
    titles += needs[c].title;
    short_of += defaults[c] > need ? defaults[c] - need : 0;
  }
  if (all <= room) {
    // Every text fits; what is left brings the columns back towards their defaults.
    u64 spare = room - all < short_of ? room - all : short_of;
    for (u64 c = 0; c < n; c++) {
      u64 need = needs[c].all > needs[c].title ? needs[c].all : needs[c].title;
      u64 gap = defaults[c] > need ? defaults[c] - need : 0;
      out[c] = need + (short_of ? gap * spare / short_of : 0);
    }
  } else if (titles <= room) {
    // Every title fits. The columns share the room evenly, none below its
    // title: one that needs less than its share takes only its need and
    // leaves the rest to the others, so only the widest texts are cut.
    // One column is settled at a time, with the share of what is left. A
    // title wider than the share goes first: while every open title is
    // below the share, the room never runs short of them.
    bool fixed[LIST_COLUMNS_MAX] = {};
    u64 left = room;
    for (u64 open = n; open > 0; open--) {
      u64 share = left / open, pick = n, take = 0;
      for (u64 c = 0; c < n && pick == n; c++)
        if (!fixed[c] && needs[c].title >= share) pick = c, take = needs[c].title;
      for (u64 c = 0; c < n && pick == n; c++) {
        u64 need = needs[c].all > needs[c].title ? needs[c].all : needs[c].title;
        if (!fixed[c] && need <= share) pick = c, take = need;
      }
      if (pick == n) {
        for (u64 c = 0; c < n; c++)
          if (!fixed[c]) out[c] = share;
        break;
      }
      out[pick] = take;
      fixed[pick] = true;
      left -= take;
    }
  } else {
    u64 wanted[LIST_COLUMNS_MAX];
    for (u64 c = 0; c < n; c++) wanted[c] = needs[c].title;
    shrink_to({wanted, n}, room, out);
  }
}

void list_column_needs(i32 id, u64 columns, ColumnNeed* out) {
  if (columns > LIST_COLUMNS_MAX) columns = LIST_COLUMNS_MAX;
  for (u64 c = 0; c < columns; c++) out[c] = {0, 0};
  i64 slot = table_index(id);
  const TableSlot* t = slot == UI_NONE ? nullptr : table_slot((u64)slot);
  if (t == nullptr) return;
  for (u64 c = 0; c < columns && c < t->columns; c++) {
    if (t->header) out[c].title = cell_need(table_cell_text((u64)slot, -1, c));
    out[c].all = out[c].title;
    u64 bar = c + 1 == columns ? (u64)TABLE_BAR_STRIP : 0;
    for (u64 r = 0; r < t->rows; r++) {
      u64 need = cell_need(table_cell_text((u64)slot, (i64)r, c)) + bar;
      if (need > out[c].all) out[c].all = need;
    }
  }
}

void list_default_widths_apply(i32 id, u64 room) {
  std::span<const u64> w = list_default_widths(id);
  ColumnNeed needs[LIST_COLUMNS_MAX];
  list_column_needs(id, w.size(), needs);
  u64 fitted[LIST_COLUMNS_MAX];
  list_widths_fit_needs(w, {needs, w.size()}, room > CELL_INSET ? room - CELL_INSET : room, fitted);
  list_column_widths_set((u64)id, fitted, w.size());
}

void list_message_widths_apply(i32 id, u64 room) {
  std::span<const u64> w = list_default_widths(id);
  list_column_widths_set((u64)id, w.data(), w.size());
  u64 all = sum(w);
  if (!w.empty()) table_set_column_width(id, 0, (i64)(room != 0 && room < all ? room : all));
}

u64 single_card_list_room() { return single_card_inner_width(); }
