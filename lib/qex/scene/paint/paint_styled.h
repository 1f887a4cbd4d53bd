// Painters of the styled element types that stand in front of the standard
// painters (table frame and framed boxes, panel with a title band, notice
// coloured by its value), and the entries the scene's paint pass uses for a
// widget node, plain or under a transform.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/colour_ref.h"
#include "lib/qex/scene/paint/paint_ctx.h"

struct TransformStack;

// One line of text as a label in the box, cut with "..." when it does not
// fit; font_size (design units) applies only when has_size is true.
void paint_text_box(PaintContext* pc, const u8* text, u64 length, ColourRef colour, u32 align, bool has_size,
                    double x, double y, double w, double h, u64 font_size);
double paint_title_band_height(PaintContext* pc);
void paint_frame_box(PaintContext* pc, const WidgetNode* w);
void paint_panel(PaintContext* pc, const WidgetNode* w);
ColourRef paint_notice_background(u64 value);
ColourRef paint_notice_text_colour(u64 value);
void paint_notice(PaintContext* pc, const WidgetNode* w);
// True after painting a type 10, 17, 18, 20 or 21; false, painting nothing, otherwise.
bool paint_styled_widget(PaintContext* pc, const WidgetNode* w);
void paint_node_widget(PaintContext* pc, const WidgetNode* w);
// Types drawn by the generic transformed painter: 0, 1, 2, 11, 19, 20 and 21.
bool paint_type_xform_generic(u32 type);
void paint_node_widget_xform(PaintContext* pc, const WidgetNode* w, const TransformStack* xf);
