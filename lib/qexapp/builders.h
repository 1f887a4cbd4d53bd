// Element builders, setters and tree accessors: the vocabulary the build
// callback assembles the window from.
//
// Every builder takes the parent node (a node another builder returned, or
// ui_content_parent) and adds one node as its last child. It returns the new
// node, or -1 when the scene is full (4096 nodes). Given -1 as parent, the node
// has no parent and is never shown. Setters ignore a node not below the node
// count. Node indexes hold only until the next rebuild; ElementIds are the
// stable handle. Sizes are design units the toolkit scales; 0 takes the size
// from the content on that axis.
#pragma once
#include "lib/base/types.h"
#include "lib/qexapp/ui_state.h"

// Position returned by element_x and element_y for a node that is not placed.
constexpr i64 UI_NOT_PLACED = (i64)1 << 40;
// Fixed label height in design units, normal and compact.
constexpr i64 UI_LABEL_HEIGHT = 24;
constexpr i64 UI_LABEL_HEIGHT_COMPACT = 20;

// ---- Builders -------------------------------------------------------------------
i64 row_create(i64 parent);          // row, children centred across
i64 row_stretch_create(i64 parent);  // row, children stretched across
i64 column_create(i64 parent);       // column, children stretched across
i64 spacer_create(i64 parent, i64 w, i64 h);
i64 separator_create(i64 parent);  // one unit high, width from the parent
i64 label_create(i64 parent, const char* text);
i64 button_create(i64 parent, const char* text, ElementId id);
// Accent face and text colour palette 13; the first 8 per build get a focus frame.
i64 button_primary_create(i64 parent, const char* text, ElementId id);
// Buttons whose face the application draws: draw becomes the one shared draw
// callback, called after the toolkit painted the node with (value, x, y, w, h,
// state) in whole canvas pixels.
i64 custom_button_create(i64 parent, ElementId id, const char* text, i64 w, i64 h, u64 value, UiCustomDrawFn draw);
i64 custom_row_create(i64 parent, ElementId id, const char* text, i64 w, i64 h, u64 value, UiCustomDrawFn draw);
i64 custom_tile_create(i64 parent, ElementId id, const char* text, i64 w, i64 h, u64 value, UiCustomDrawFn draw);

// ---- Setters --------------------------------------------------------------------
void ui_set_compact(bool on);
bool ui_compact();
void element_set_size(i64 node, i64 w, i64 h);
void element_set_gap(i64 node, i64 gap);
// Grow weight * 1000, shrink 1000, basis 0: siblings share free space by weight.
void element_set_weight(i64 node, i64 weight);
void element_set_enabled(i64 node, bool enabled);
void element_keep_opaque(i64 node);
// The look of an element whose face the application draws (custom buttons,
// rows and tiles, drawn areas): a word that changes whenever its drawing
// would, beyond its own text, place and state (hover, press, focus). With a
// look, a frame repaints the element only when one of these changed; without
// one, every frame that is not painted whole repaints it.
void element_set_look(i64 node, u64 look);
// The painters drawn buttons, rows and tiles share (the last ones given) as
// one word: a frame compares it with the last frame's for every element with
// a paint callback, as part of its look.
u64 element_shared_painters();

// ---- Accessors ------------------------------------------------------------------
i64 element_find(ElementId id);  // first node in tree order, -1 none
// element_find for every id below `ids` at once, in one walk of the tree:
// node_of[id] is the first node with the id, -1 none.
void element_find_all(i64* node_of, u64 ids);
void element_focus(ElementId id);
i64 element_focused_id();  // unsigned 32-bit value of the id; 0 none
i64 element_x(i64 node);   // canvas pixels, UI_NOT_PLACED when negative
i64 element_y(i64 node);
i64 element_width(i64 node);
i64 element_height(i64 node);
i64 element_at_point(i64 x, i64 y);  // id of the deepest node, 0 none
u64 ui_text_width(const char* text, u64 size);
// A text of 1..255 bytes wider than width (font 0 at size, width at least
// 24 x UI scale) cut at a character start and followed by "..." in a static
// buffer, valid until the next call; anything else comes back unchanged.
constexpr u64 UI_ELLIPSIS_MAX = 255;
constexpr i64 UI_ELLIPSIS_MIN_WIDTH = 24;
const char* ui_text_ellipsize(const char* text, i64 width, u64 size);
// A text clipped to a width at a baseline, in a colour role of ui_role_colour.
void ui_draw_text(i64 x, i64 baseline, i64 width, const char* text, u64 size, bool bold, i64 role);
// 0xFFRRGGBB from R in bits 32-39, G in 40-47, B in 48-55.
u32 ui_colour_from_packed(u64 w);
i64 ui_row_baseline(i64 top, i64 height, i64 size);

// The draw callback shared by every custom button (tests and traces).
UiCustomDrawFn ui_custom_draw_callback();
// Tests: no draw callback, no class rules added yet.
void builders_reset_for_tests();
