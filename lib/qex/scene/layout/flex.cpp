// The flex layout engine: line breaking, resolving flexible lengths, justify,
// line placement and arranging.
#include "lib/qex/scene/layout/flex.h"

// ---- Set-up -----------------------------------------------------------------

FlexContainer* flex_container_init(FlexContainer* c, i32 direction) {
  *c = FlexContainer{};
  c->direction = direction;
  c->justify = FLEX_JUSTIFY_START;
  c->align_items = FLEX_ALIGN_STRETCH;
  c->align_content = FLEX_CONTENT_STRETCH;
  c->wrap = FLEX_NO_WRAP;
  return c;
}

void flex_set_justify(FlexContainer* c, i32 justify) { c->justify = justify; }
void flex_set_align_items(FlexContainer* c, i32 align) { c->align_items = align; }

void flex_set_gap(FlexContainer* c, i64 main, i64 cross) {
  c->gap_main = main;
  c->gap_cross = cross;
}

void flex_set_padding(FlexContainer* c, i64 left, i64 top, i64 right, i64 bottom) {
  c->padding_left = left;
  c->padding_top = top;
  c->padding_right = right;
  c->padding_bottom = bottom;
}

bool flex_is_row(const FlexContainer* c) { return c->direction == FLEX_ROW || c->direction == FLEX_ROW_REVERSE; }

bool flex_is_reverse(const FlexContainer* c) {
  return c->direction == FLEX_ROW_REVERSE || c->direction == FLEX_COLUMN_REVERSE;
}

FlexItem* flex_item_init(FlexItem* item, i64 main, i64 cross) {
  *item = FlexItem{};
  item->main = main;
  item->cross = cross;
  item->shrink = 1000;
  return item;
}

FlexItem flex_item_from_size(bool is_row, double width, double height) {
  FlexItem item;
  flex_item_init(&item, flex_ceil(is_row ? width : height), flex_ceil(is_row ? height : width));
  item.min = item.main;
  return item;
}

void flex_item_set_flex(FlexItem* item, i64 grow, i64 shrink, i64 basis) {
  item->grow = grow;
  item->shrink = shrink;
  item->main = basis;
}

void flex_item_set_limits(FlexItem* item, i64 min, i64 max) {
  item->min = min;
  item->max = max;
}

void flex_item_set_align(FlexItem* item, i32 align_self) { item->align_self = align_self; }

i64 flex_ceil(double x) {
  if (!(x > 0)) return 0;  // also NaN
  if (x >= 9.0e18) return INT64_MAX;
  i64 whole = static_cast<i64>(x);
  return static_cast<double>(whole) < x ? whole + 1 : whole;
}

i64 flex_item_clamp(const FlexItem* item, i64 length) {
  i64 v = length;
  if (v < item->min) v = item->min;
  if (item->max > 0 && v > item->max) v = item->max;
  return v < 0 ? 0 : v;
}

// ---- Measuring --------------------------------------------------------------

static u64 flex_count(u64 n) { return n < FLEX_MAX_ITEMS ? n : FLEX_MAX_ITEMS; }

static i64 flex_main_padding(const FlexContainer* c) {
  return flex_is_row(c) ? c->padding_left + c->padding_right : c->padding_top + c->padding_bottom;
}

static i64 flex_cross_padding(const FlexContainer* c) {
  return flex_is_row(c) ? c->padding_top + c->padding_bottom : c->padding_left + c->padding_right;
}

static i64 flex_gaps(i64 gap, u64 count) { return count > 1 ? gap * static_cast<i64>(count - 1) : 0; }

i64 flex_measure_main(const FlexContainer* c, const FlexItem* items, u64 n) {
  n = flex_count(n);
  i64 sum = 0;
  for (u64 i = 0; i < n; ++i) sum += flex_item_clamp(&items[i], items[i].main);
  return sum + flex_gaps(c->gap_main, n) + flex_main_padding(c);
}

i64 flex_measure_cross(const FlexContainer* c, const FlexItem* items, u64 n) {
  n = flex_count(n);
  i64 largest = 0;
  for (u64 i = 0; i < n; ++i) {
    if (items[i].cross > largest) largest = items[i].cross;
  }
  return largest + flex_cross_padding(c);
}

i64 flex_inner_main(const FlexContainer* c, Rect r) {
  return flex_is_row(c) ? r.w - c->padding_left - c->padding_right : r.h - c->padding_top - c->padding_bottom;
}

// Lines of one container: first item and item count of each, and its cross.
struct FlexLines {
  u64 first[FLEX_MAX_ITEMS];
  u64 count[FLEX_MAX_ITEMS];
  i64 cross[FLEX_MAX_ITEMS];
  u64 n;
};

// Breaks the items into lines within the available main length. The first
// item of a line never moves, so an item longer than the line sits alone.
static void flex_break_lines(const FlexContainer* c, const FlexItem* items, u64 n, i64 available,
                             FlexLines* lines) {
  lines->n = 0;
  i64 current = 0;
  for (u64 i = 0; i < n; ++i) {
    i64 m = flex_item_clamp(&items[i], items[i].main);
    i64 sum = current + m + (current > 0 ? c->gap_main : 0);
    if (lines->n == 0 || (current > 0 && sum > available)) {
      u64 k = lines->n++;
      lines->first[k] = i;
      lines->count[k] = 0;
      lines->cross[k] = 0;
      current = m;
    } else {
      current = sum;
    }
    u64 k = lines->n - 1;
    lines->count[k]++;
    if (items[i].cross > lines->cross[k]) lines->cross[k] = items[i].cross;
  }
}

i64 flex_measure_cross_wrapped(const FlexContainer* c, const FlexItem* items, u64 n, i64 outer_main) {
  n = flex_count(n);
  if (c->wrap == FLEX_NO_WRAP || n == 0) return flex_measure_cross(c, items, n);
  FlexLines lines;
  flex_break_lines(c, items, n, outer_main - flex_main_padding(c), &lines);
  i64 sum = 0;
  for (u64 k = 0; k < lines.n; ++k) sum += lines.cross[k];
  return sum + flex_gaps(c->gap_cross, lines.n) + flex_cross_padding(c);
}

// ---- Resolving flexible lengths ---------------------------------------------
//
// As CSS flexbox resolves them: the line grows when the clamped sizes leave
// room, else it shrinks. An item is inflexible (frozen at its clamped size)
// when its weight for that direction is 0, or when its basis lies beyond a
// bound in the direction of the change (above max while growing, below min
// while shrinking). Every pass shares the free space left after the frozen
// sizes and the bases of the others, clamps the results and freezes the
// items that broke a bound on the side where the total violation lies. An
// item whose basis is below its min (a weighted item with basis 0 and wider
// content) therefore still takes its share of the room.

static i64 flex_weight(const FlexItem* item, bool growing) {
  if (growing) return item->grow > 0 ? item->grow : 0;
  i64 w = item->shrink * item->main;
  return w > 0 ? w : 0;
}

void flex_resolve_line(const FlexContainer* c, const FlexItem* items, u64 first, u64 count, i64 available,
                       i64* sizes, i64* frozen) {
  const FlexItem* line = items + first;
  i64 target = available - flex_gaps(c->gap_main, count);
  i64 hypothetical = 0;
  for (u64 i = 0; i < count; ++i) hypothetical += flex_item_clamp(&line[i], line[i].main);
  bool growing = hypothetical < target;
  for (u64 i = 0; i < count; ++i) {
    i64 clamped = flex_item_clamp(&line[i], line[i].main);
    sizes[i] = clamped;
    bool beyond = growing ? line[i].main > clamped : line[i].main < clamped;
    frozen[i] = flex_weight(&line[i], growing) == 0 || beyond ? 1 : 0;
  }
  for (u64 pass = 0; pass <= count; ++pass) {
    i64 free = target;
    i64 total = 0;
    u64 last = count;
    for (u64 i = 0; i < count; ++i) {
      if (frozen[i]) {
        free -= sizes[i];
      } else {
        free -= line[i].main;
        total += flex_weight(&line[i], growing);
        last = i;
      }
    }
    if (last == count) return;  // everything frozen
    // Integer shares (total > 0: an unfrozen item has a weight). An item
    // that broke a bound is marked 2 (raised to min) or 3 (cut to max).
    i64 shared = 0, violation = 0;
    for (u64 i = 0; i < count; ++i) {
      if (frozen[i]) continue;
      i64 share = free * flex_weight(&line[i], growing) / total;
      i64 wanted = line[i].main + share;
      sizes[i] = flex_item_clamp(&line[i], wanted);
      if (sizes[i] != wanted) frozen[i] = sizes[i] > wanted ? 2 : 3;
      violation += sizes[i] - wanted;
      shared += share;
    }
    if (violation == 0) {
      // What truncation lost goes to the last item that kept its share.
      u64 taker = count;
      for (u64 i = 0; i < count; ++i) {
        if (frozen[i] == 0) taker = i;
        frozen[i] = frozen[i] ? 1 : 0;
      }
      if (taker < count) sizes[taker] = flex_item_clamp(&line[taker], sizes[taker] + (free - shared));
      return;
    }
    // Freeze the breakers on the side of the total violation (min when it is
    // positive, max when negative); the others share again from their bases.
    i64 keep = violation > 0 ? 2 : 3;
    for (u64 i = 0; i < count; ++i) {
      if (frozen[i] == 1) continue;
      frozen[i] = frozen[i] == keep ? 1 : 0;
    }
  }
}

// ---- Justify and line placement ---------------------------------------------

i64 flex_justify_offset(i32 justify, i64 free, u64 count) {
  if (free <= 0) return 0;
  switch (justify) {
    case FLEX_JUSTIFY_END: return free;
    case FLEX_JUSTIFY_CENTER: return free / 2;
    case FLEX_JUSTIFY_SPACE_AROUND: return count > 0 ? free / (2 * static_cast<i64>(count)) : 0;
    case FLEX_JUSTIFY_SPACE_EVENLY: return free / (static_cast<i64>(count) + 1);
    default: return 0;
  }
}

i64 flex_justify_spacing(i32 justify, i64 free, u64 count) {
  if (free <= 0 || count == 0) return 0;
  i64 n = static_cast<i64>(count);
  switch (justify) {
    case FLEX_JUSTIFY_SPACE_BETWEEN: return n >= 2 ? free / (n - 1) : 0;
    case FLEX_JUSTIFY_SPACE_AROUND: return free / n;
    case FLEX_JUSTIFY_SPACE_EVENLY: return free / (n + 1);
    default: return 0;
  }
}

void flex_align_content(i32 mode, u64 lines, i64 free, i64* line_cross, i64* leading, i64* between) {
  *leading = 0;
  *between = 0;
  if (lines == 0 || free <= 0) return;
  i64 l = static_cast<i64>(lines);
  switch (mode) {
    case FLEX_CONTENT_END: *leading = free; break;
    case FLEX_CONTENT_CENTER: *leading = free / 2; break;
    case FLEX_CONTENT_STRETCH:
      for (u64 k = 0; k < lines; ++k) line_cross[k] += free / l;
      line_cross[lines - 1] += free - l * (free / l);
      break;
    case FLEX_CONTENT_SPACE_BETWEEN:
      if (l > 1) *between = free / (l - 1);
      break;
    case FLEX_CONTENT_SPACE_AROUND:
      *leading = (free / l) / 2;
      *between = free / l;
      break;
    case FLEX_CONTENT_SPACE_EVENLY:
      *leading = free / (l + 1);
      *between = free / (l + 1);
      break;
    default: break;
  }
}

// ---- Arranging --------------------------------------------------------------

static i32 flex_item_align(const FlexContainer* c, const FlexItem* item) {
  return item->align_self != FLEX_ALIGN_AUTO ? item->align_self : c->align_items;
}

void flex_arrange(const FlexContainer* c, const FlexItem* items, u64 n, Rect r, Rect* out, i64* sizes,
                  i64* frozen) {
  n = flex_count(n);
  if (n == 0) return;
  bool row = flex_is_row(c);
  Rect inner = rect_inset(r, c->padding_left, c->padding_top, c->padding_right, c->padding_bottom);
  i64 available = flex_inner_main(c, r);
  i64 cross_space = row ? inner.h : inner.w;

  FlexLines lines;
  i64 free_cross = 0;
  if (c->wrap != FLEX_NO_WRAP) {
    flex_break_lines(c, items, n, available, &lines);
    free_cross = cross_space - flex_gaps(c->gap_cross, lines.n);
    for (u64 k = 0; k < lines.n; ++k) free_cross -= lines.cross[k];
    if (free_cross < 0) free_cross = 0;
  } else {
    lines.n = 1;
    lines.first[0] = 0;
    lines.count[0] = n;
    lines.cross[0] = cross_space;
  }
  i64 leading = 0;
  i64 between = 0;
  flex_align_content(c->align_content, lines.n, free_cross, lines.cross, &leading, &between);

  i64 main_start = row ? inner.x : inner.y;
  i64 main_end = main_start + available;
  i64 cross_pos = (row ? inner.y : inner.x) + leading;
  for (u64 visit = 0; visit < lines.n; ++visit) {
    u64 k = c->wrap == FLEX_WRAP_REVERSE ? lines.n - 1 - visit : visit;
    u64 first = lines.first[k];
    u64 count = lines.count[k];
    i64 line_cross = lines.cross[k];
    flex_resolve_line(c, items, first, count, available, sizes, frozen);

    i64 free = available - flex_gaps(c->gap_main, count);
    for (u64 i = 0; i < count; ++i) free -= sizes[i];
    if (free < 0) free = 0;
    i64 pos = main_start + flex_justify_offset(c->justify, free, count);
    i64 spacing = flex_justify_spacing(c->justify, free, count);

    i64 baseline = 0;
    for (u64 i = 0; i < count; ++i) {
      const FlexItem* item = &items[first + i];
      if (flex_item_align(c, item) == FLEX_ALIGN_BASELINE && item->baseline > baseline) baseline = item->baseline;
    }
    i64 baseline_pos = cross_pos + baseline;

    for (u64 i = 0; i < count; ++i) {
      const FlexItem* item = &items[first + i];
      i64 size = sizes[i];
      i64 cross_at = cross_pos;
      i64 cross_size = item->cross;
      switch (flex_item_align(c, item)) {
        case FLEX_ALIGN_STRETCH: cross_size = line_cross; break;
        case FLEX_ALIGN_CENTER: cross_at = cross_pos + (line_cross - item->cross) / 2; break;
        case FLEX_ALIGN_END: cross_at = cross_pos + line_cross - item->cross; break;
        case FLEX_ALIGN_BASELINE: cross_at = baseline_pos - item->baseline; break;
        default: break;
      }
      i64 main_at = flex_is_reverse(c) ? main_end - (pos - main_start) - size : pos;
      out[first + i] = row ? rect_make(main_at, cross_at, size, cross_size)
                           : rect_make(cross_at, main_at, cross_size, size);
      pos += size + c->gap_main + spacing;
    }
    cross_pos += line_cross + c->gap_cross + between;
  }
}
