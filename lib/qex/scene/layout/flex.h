// The flex layout engine: places the children of one container along a main
// and a cross axis. It knows nothing of the scene: the caller copies each
// child's size and flex settings into FlexItem records, hands over the
// container (gaps and padding already in pixels) and its rectangle, and reads
// back one Rect per child. Whole pixels in int64; every division truncates
// toward zero, and the rules below say who receives what truncation loses.
// Storage is the caller's; nothing allocates.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/geom.h"

constexpr u64 FLEX_MAX_ITEMS = 64;  // items of one container, and lines

enum FlexDirection : i32 {
  FLEX_ROW = 0,
  FLEX_ROW_REVERSE = 1,
  FLEX_COLUMN = 2,
  FLEX_COLUMN_REVERSE = 3,
};

// Free main-axis space; any other value acts as start.
enum FlexJustify : i32 {
  FLEX_JUSTIFY_START = 0,
  FLEX_JUSTIFY_END = 1,
  FLEX_JUSTIFY_CENTER = 2,
  FLEX_JUSTIFY_SPACE_BETWEEN = 3,
  FLEX_JUSTIFY_SPACE_AROUND = 4,
  FLEX_JUSTIFY_SPACE_EVENLY = 5,
};

// Cross-axis placement of items (align_items, align_self); 0 and any other
// value act as start, except that align_self 0 follows the container.
enum FlexAlign : i32 {
  FLEX_ALIGN_AUTO = 0,
  FLEX_ALIGN_START = 1,
  FLEX_ALIGN_END = 2,
  FLEX_ALIGN_CENTER = 3,
  FLEX_ALIGN_STRETCH = 4,
  FLEX_ALIGN_BASELINE = 5,
};

// Free cross space between lines; numbered apart from justify (3 is stretch).
enum FlexAlignContent : i32 {
  FLEX_CONTENT_START = 0,
  FLEX_CONTENT_END = 1,
  FLEX_CONTENT_CENTER = 2,
  FLEX_CONTENT_STRETCH = 3,
  FLEX_CONTENT_SPACE_BETWEEN = 4,
  FLEX_CONTENT_SPACE_AROUND = 5,
  FLEX_CONTENT_SPACE_EVENLY = 6,
};

// 0 one line; any other value breaks into lines; 2 also stacks them reversed.
constexpr i32 FLEX_NO_WRAP = 0;
constexpr i32 FLEX_WRAP = 1;
constexpr i32 FLEX_WRAP_REVERSE = 2;

struct FlexContainer {
  i32 direction;
  i32 justify;
  i32 align_items;
  i32 align_content;
  i32 wrap;
  i64 gap_main;   // between neighbouring items of a line
  i64 gap_cross;  // between neighbouring lines
  i64 padding_left, padding_top, padding_right, padding_bottom;
};

struct FlexItem {
  i64 main;    // flex basis
  i64 cross;
  i64 grow;    // weight for positive free space
  i64 shrink;  // weight for negative free space, scaled by main
  i64 min;
  i64 max;     // 0 or less: no upper bound
  i32 align_self;
  i64 baseline;  // from the item's cross-start edge
};

// Container set-up.
FlexContainer* flex_container_init(FlexContainer* c, i32 direction);
void flex_set_justify(FlexContainer* c, i32 justify);
void flex_set_align_items(FlexContainer* c, i32 align);
void flex_set_gap(FlexContainer* c, i64 main, i64 cross);
void flex_set_padding(FlexContainer* c, i64 left, i64 top, i64 right, i64 bottom);
bool flex_is_row(const FlexContainer* c);
bool flex_is_reverse(const FlexContainer* c);

// Item set-up.
FlexItem* flex_item_init(FlexItem* item, i64 main, i64 cross);
// Extents rounded up; min equals main, so a measured item never shrinks below
// its content unless its min is lowered afterwards.
FlexItem flex_item_from_size(bool is_row, double width, double height);
void flex_item_set_flex(FlexItem* item, i64 grow, i64 shrink, i64 basis);
void flex_item_set_limits(FlexItem* item, i64 min, i64 max);
void flex_item_set_align(FlexItem* item, i32 align_self);
// 0 for x <= 0, else the smallest integer not below x.
i64 flex_ceil(double x);
// Raised to min, then lowered to a positive max (max wins over min), never
// negative.
i64 flex_item_clamp(const FlexItem* item, i64 length);

// Measuring (items[0..n-1]).
i64 flex_measure_main(const FlexContainer* c, const FlexItem* items, u64 n);
i64 flex_measure_cross(const FlexContainer* c, const FlexItem* items, u64 n);
i64 flex_measure_cross_wrapped(const FlexContainer* c, const FlexItem* items, u64 n, i64 outer_main);
// The rectangle's main extent less the main-axis padding; may be negative.
i64 flex_inner_main(const FlexContainer* c, Rect r);

// Resolving and placing. sizes and frozen are caller arrays of 64 entries.
// Fills sizes[0..count-1] for items[first..first+count-1].
void flex_resolve_line(const FlexContainer* c, const FlexItem* items, u64 first, u64 count, i64 available,
                       i64* sizes, i64* frozen);
i64 flex_justify_offset(i32 justify, i64 free, u64 count);
i64 flex_justify_spacing(i32 justify, i64 free, u64 count);
// Leading offset and space between lines; stretch grows line_cross in place.
void flex_align_content(i32 mode, u64 lines, i64 free, i64* line_cross, i64* leading, i64* between);
// One Rect per item into out[0..n-1]; nothing when n is 0.
void flex_arrange(const FlexContainer* c, const FlexItem* items, u64 n, Rect r, Rect* out, i64* sizes,
                  i64* frozen);
