#include "kernel/user/settings/list_widths.h"

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/layout.h"
#include "lib/qexapp/table.h"

namespace {

constexpr ListWidths DEFAULTS[] = {
    {ID_NET_PROGRAMS, {122, 80, 80, 80}, 4},
    {ID_NET_CONNECTIONS, {34, 124, 124, 76}, 4},
    {ID_SYSTEM_LIST, {180, 90, 80, 370}, 4},
    {ID_RIGHTS_RULES, {40, 60, 130, 230, 80, 180}, 6},
    {ID_RIGHTS_ACTIVITY, {170, 90, 90, 90, 90, 90}, 6},
    {ID_PROTOCOL_LIST, {70, 120, 70, 205, 110, 135}, 6},
};

u64 sum(std::span<const u64> w) {
  u64 all = 0;
  for (u64 c : w) all += c;
  return all;
}

}  // namespace

std::span<const u64> list_default_widths(i32 id) {
  for (const ListWidths& l : DEFAULTS)
    if (l.id == id) return {l.widths, l.columns};
  return {};
}

// Narrow columns (numbers, short words) keep their width; the wide ones give
// up what is past LIST_COLUMN_FLOOR, in proportion.
void list_widths_fit(std::span<const u64> defaults, u64 room, u64* out) {
  u64 all = sum(defaults), floors = 0;
  for (u64 w : defaults) floors += w < LIST_COLUMN_FLOOR ? w : LIST_COLUMN_FLOOR;
  for (u64 c = 0; c < defaults.size(); c++) {
    out[c] = defaults[c];
    if (room == 0 || all <= room || all == floors) continue;
    u64 floor = defaults[c] < LIST_COLUMN_FLOOR ? defaults[c] : LIST_COLUMN_FLOOR;
    u64 spare = room > floors ? room - floors : 0;
    out[c] = floor + (defaults[c] - floor) * spare / (all - floors);
  }
}

void list_default_widths_apply(i32 id, u64 room) {
  std::span<const u64> w = list_default_widths(id);
  u64 fitted[LIST_COLUMNS_MAX];
  list_widths_fit(w, room, fitted);
  list_column_widths_set((u64)id, fitted, w.size());
}

void list_message_widths_apply(i32 id, u64 room) {
  std::span<const u64> w = list_default_widths(id);
  list_column_widths_set((u64)id, w.data(), w.size());
  u64 all = sum(w);
  if (!w.empty()) table_set_column_width(id, 0, (i64)(room != 0 && room < all ? room : all));
}

u64 single_card_list_room() { return single_card_inner_width(); }
