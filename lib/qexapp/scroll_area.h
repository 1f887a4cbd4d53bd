// Scroll areas and small constructors. The layer keeps two scroll areas,
// 0 and 1, whose scroll views live in the state block and so keep their
// position across rebuilds; each holds one content column that the build
// callback fills. The input step's reveal and the rebuild's detach are in
// ui_parts.h.
#pragma once
#include "lib/base/types.h"
#include "lib/qexapp/ui_state.h"

struct PaintContext;
struct WidgetNode;

constexpr i64 SCROLL_AREA_BAR = 8;           // scroll bar width, pixels
constexpr u64 SCROLL_AREA_WALK = 64;         // parent steps of the reveal
constexpr double SCROLL_AREA_FIRST_SIZE = 100;
constexpr i64 PARAGRAPH_HEIGHT = 24;         // design units
constexpr i64 NOTE_ID_BASE = 1000;           // a note's id is its node + 1000

// The content column of area 0 or 1 (else -1): a scroll container of the
// given size (height 0: it takes the free space) holding the column.
i64 scroll_area_create(i64 parent, u64 index, i64 width, i64 height);
void scroll_area_content_size(u64 index, PaintContext* pc, WidgetNode* w);
void scroll_area_reset(u64 index);
i64 scroll_area_offset(u64 index);
i64 scroll_area_content_height(u64 index);
i64 scroll_area_viewport_height(u64 index);
// The content node of an area in the current tree, -1 none.
i64 scroll_area_content_node(u64 index);

i64 paragraph_create(i64 parent, const char* text, u64 max_lines);
// A muted label whose element id is its node + 1000.
i64 note_create(i64 parent, const char* text);
i64 column_weighted_create(i64 parent, i64 weight);
