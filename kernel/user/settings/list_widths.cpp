#include "kernel/user/settings/list_widths.h"

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/element_ids.h"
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

}  // namespace

std::span<const u64> list_default_widths(i32 id) {
  for (const ListWidths& l : DEFAULTS)
    if (l.id == id) return {l.widths, l.columns};
  return {};
}

void list_default_widths_apply(i32 id) {
  std::span<const u64> w = list_default_widths(id);
  list_column_widths_set((u64)id, w.data(), w.size());
}

void list_message_widths_apply(i32 id) {
  std::span<const u64> w = list_default_widths(id);
  list_column_widths_set((u64)id, w.data(), w.size());
  u64 all = 0;
  for (u64 c : w) all += c;
  if (!w.empty()) table_set_column_width(id, 0, (i64)all);
}
