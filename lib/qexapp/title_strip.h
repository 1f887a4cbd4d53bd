// The title strip: a row of fixed height across the top of the window's
// content, in the window-title colours (active or not), with the
// application's elements in a content column below it. While it is on,
// every rebuild lays out the strip and the content column, and every input
// step follows whether the window is the active one and reports the
// horizontal span of one chosen element to the window server (window
// property 6: right << 32 | left).
//
// Its switch, height and span element are statics outside the state block,
// so the per-window swap does not carry them. Off (the start), the rebuild
// lays out the plain root column.
//
// Four painters come with it: a flat text button, an icon button, and two
// for faces the application draws through the shared draw callback of
// custom buttons (custom_draw_slot). The state word of the full-state
// painters: 1 selected, 2 hovered, 4 pressed, 8 focused, 16 disabled.
#pragma once
#include "lib/base/types.h"
#include "lib/qexapp/ui_state.h"

struct PaintContext;
struct WidgetNode;

// Strip text buttons: the toolkit paints no background under them, so their
// own painter decides it (none at rest, the hover colour under the pointer).
constexpr u32 UI_CLASS_STRIP_BUTTON = 7775;
constexpr i64 TITLE_STRIP_PADDING_LEFT = 8;  // design units
constexpr i64 TITLE_STRIP_ICON = 18;         // icon size before the UI scale

// ---- Switch and span ------------------------------------------------------------
// Takes effect at the next rebuild; height in design units (0: from content).
void title_strip_set(bool on, u64 height);
bool title_strip_on();
// The element whose span is reported; 0 none.
void title_strip_span_set(ElementId id);
// The strip's node in the current tree (parent for its elements); -1 none.
i64 title_strip_node();
// 1 while the window server reports the window as the active one.
bool title_strip_active();

// ---- Rebuild and input step ---------------------------------------------------------
// After the root box was added: lays out the root (plain, or strip and
// content column) and answers the node top-level elements go under.
i64 title_strip_layout(i64 root);
// Once per input step after the first frame while the strip is on.
void title_strip_step();

// ---- Painters ------------------------------------------------------------------------
void title_strip_paint(u64 value, PaintContext* pc, WidgetNode* w);
void strip_text_button_paint(u64 value, PaintContext* pc, WidgetNode* w);
// value 1: the caption colour of the title bar.
void strip_icon_button_paint(u64 value, PaintContext* pc, WidgetNode* w);
void custom_paint_on_face(u64 value, PaintContext* pc, WidgetNode* w);
void custom_paint_full_state(u64 value, PaintContext* pc, WidgetNode* w);
// The shared draw callback of application-drawn buttons; null before the
// first custom button, and then the full-state painters draw nothing.
UiCustomDrawFn custom_draw_slot();

// ---- Builders for the strip's elements ----------------------------------------------
i64 strip_text_button_create(i64 parent, const char* text, ElementId id);
// A push button showing an icon-font glyph, size from content unless set.
i64 strip_icon_button_create(i64 parent, u32 code_point, ElementId id, bool title_colour);

// Tests: switch off, no span, nothing reported or active.
void title_strip_reset_for_tests();
