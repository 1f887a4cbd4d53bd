// The widget box painter: theme defaults of each widget type, a widget's box
// (box shadow, elevation shadow, solid or gradient fill, spot, border), the
// focus ring, and the generic painter that paints a widget from its Style.
// Widget geometry is in pixels; Style and theme lengths are design units
// turned into pixels with paint_scale. No step fails: a colour that cannot be
// painted, or a length of 0, makes the step that needs it paint nothing.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/colour.h"
#include "lib/qex/gfx/colour_ref.h"
#include "lib/qex/scene/paint/paint_ctx.h"

struct TransformStack;

constexpr u64 PAINT_ELEVATION_MAX_LEVEL = 4;
constexpr u64 PAINT_ELEVATION_RINGS = 6;
constexpr u32 PAINT_ELEVATION_ALPHA_MAX = 200;

// Lengths: design units to pixels at the theme's UI scale.
double paint_scale(const PaintContext* pc, i64 length);
double paint_scale_signed(const PaintContext* pc, i64 length);
// Theme metric m in design units (the built-in default without a theme; 0
// for a slot past the table).
i64 paint_metric(const PaintContext* pc, u32 m);
// 0x00RRGGBB; none and unset resolve to palette 10.
Colour paint_colour(const PaintContext* pc, ColourRef ref);
// alpha (above 255 taken as 255, 0 raised to 1) over the low 24 bits.
Colour paint_with_alpha(Colour rgb, u32 alpha);

// Type defaults.
ColourRef paint_background_default(u32 type, u32 visual_state);
ColourRef paint_border_default(u32 type);
ColourRef paint_text_colour_default(u32 type);
i64 paint_radius_default(const PaintContext* pc, u32 type);
i64 paint_border_width_default(const PaintContext* pc, u32 type);
i64 paint_padding_x_default(const PaintContext* pc, u32 type);
i64 paint_padding_y_default(const PaintContext* pc, u32 type);
i64 paint_font_size_default(const PaintContext* pc);
u64 paint_elevation_level(u32 type);
bool paint_has_elevation(u32 type);

// Shadows.
bool paint_elevation_shadow(PaintContext* pc, u64 level, double x, double y, double w, double h, double radius);
bool paint_elevation_shadow_strength(PaintContext* pc, u64 level, u32 strength, double x, double y, double w,
                                     double h, double radius);
void paint_widget_elevation(PaintContext* pc, const WidgetNode* w);

// The box.
void paint_background(PaintContext* pc, const WidgetNode* w);
// False when paint_background leaves every pixel as it is (no shadow, fill,
// spot or border), wherever the box lies.
bool paint_background_draws(const PaintContext* pc, const WidgetNode* w);
Colour paint_background_colour(const PaintContext* pc, const WidgetNode* w);
double paint_corner_radius(const PaintContext* pc, const WidgetNode* w);
void paint_focus_ring(PaintContext* pc, const WidgetNode* w);
void paint_focus_ring_around(PaintContext* pc, const WidgetNode* w, double x, double y, double width, double height,
                             double radius);

// Whole widgets: hook (not for labels), box, icon, label, focus ring.
void paint_widget(PaintContext* pc, const WidgetNode* w);
void paint_widget_content(PaintContext* pc, const WidgetNode* w);
// Box, border, focus ring and one line of label under the stack's transform.
void paint_widget_xform(PaintContext* pc, const WidgetNode* w, const TransformStack* xf);
