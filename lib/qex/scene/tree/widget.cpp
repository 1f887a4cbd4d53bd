// The widget node: initial values, hit test, visual state and accessors.
#include "lib/qex/scene/tree/widget.h"

// Keeps a widget's rectangle, state bits, borrowed text and icon, and style in one plain record
// that callers fill through setters and read back through accessors. A fresh record goes through
// widget_init first, because the flag setters modify the existing word rather than replace it. The
// hit test and the visual state are worked out from that word on each call, so nothing has to be
// refreshed after a flag changes. Setters store their arguments without range checks.
WidgetNode* widget_init(WidgetNode* w, u32 type) {
  *w = WidgetNode{};
  w->type = type;
  // Has to come after the reset above, which would otherwise wipe the style it sets up.
  style_init_full(&w->style);
  return w;
}

bool widget_hit(const WidgetNode* w, double x, double y) {
  if (widget_is_disabled(w)) return false;
  // Half-open ranges keep touching widgets from both claiming a point: with x 10 and width 20, 10
  // is a hit and 30 is not. A zero width or height can never be hit.
  return x >= w->x && x < w->x + w->width && y >= w->y && y < w->y + w->height;
}

// The first match wins, but the losing flags stay set: hover with selected (1 | 16) reports
// selected, and hover shows again once selected is cleared.
u32 widget_visual_state(const WidgetNode* w) {
  if (widget_is_disabled(w)) return STYLE_STATE_DISABLED;
  if (widget_is_pressed(w)) return STYLE_STATE_PRESSED;
  if (widget_is_selected(w)) return STYLE_STATE_SELECTED;
  if (widget_is_hover(w)) return STYLE_STATE_HOVER;
  if (widget_is_focused(w)) return STYLE_STATE_FOCUSED;
  return STYLE_STATE_NORMAL;
}

// The bit argument may be a mask of several flags; all of them are set or cleared together and the
// others are kept.
void widget_set_flag(WidgetNode* w, u32 bit, bool on) {
  if (on) {
    w->flags |= bit;
  } else {
    w->flags &= ~bit;
  }
}

void widget_set_hover(WidgetNode* w, bool on) { widget_set_flag(w, WIDGET_HOVER, on); }
void widget_set_pressed(WidgetNode* w, bool on) { widget_set_flag(w, WIDGET_PRESSED, on); }
void widget_set_focused(WidgetNode* w, bool on) { widget_set_flag(w, WIDGET_FOCUSED, on); }
void widget_set_selected(WidgetNode* w, bool on) { widget_set_flag(w, WIDGET_SELECTED, on); }
void widget_set_secret(WidgetNode* w, bool on) { widget_set_flag(w, WIDGET_SECRET, on); }
// Replaces the whole word, so flags left out are cleared, and the hover and pressed clearing of
// widget_set_disabled does not happen here.
void widget_set_flags(WidgetNode* w, u32 flags) { w->flags = flags; }

void widget_set_disabled(WidgetNode* w, bool on) {
  widget_set_flag(w, WIDGET_DISABLED, on);
  // Without this, a stale hover or press would reappear when the widget is enabled again. Flags 1
  // | 2 become 11 above and end as 8 here.
  if (on) widget_set_flag(w, WIDGET_HOVER | WIDGET_PRESSED, false);
}

bool widget_is_hover(const WidgetNode* w) { return (w->flags & WIDGET_HOVER) != 0; }
bool widget_is_pressed(const WidgetNode* w) { return (w->flags & WIDGET_PRESSED) != 0; }
bool widget_is_focused(const WidgetNode* w) { return (w->flags & WIDGET_FOCUSED) != 0; }
bool widget_is_disabled(const WidgetNode* w) { return (w->flags & WIDGET_DISABLED) != 0; }
bool widget_is_selected(const WidgetNode* w) { return (w->flags & WIDGET_SELECTED) != 0; }
bool widget_is_secret(const WidgetNode* w) { return (w->flags & WIDGET_SECRET) != 0; }

void widget_set_rect(WidgetNode* w, double x, double y, double width, double height) {
  w->x = x;
  w->y = y;
  w->width = width;
  w->height = height;
}
double widget_x(const WidgetNode* w) { return w->x; }
double widget_y(const WidgetNode* w) { return w->y; }
double widget_width(const WidgetNode* w) { return w->width; }
double widget_height(const WidgetNode* w) { return w->height; }

void widget_set_type(WidgetNode* w, u32 type) { w->type = type; }
u32 widget_type(const WidgetNode* w) { return w->type; }

void widget_set_text(WidgetNode* w, const u8* text, u64 length) {
  w->text = text;
  w->text_length = length;
}
const u8* widget_text(const WidgetNode* w) { return w->text; }
u64 widget_text_length(const WidgetNode* w) { return w->text_length; }

void widget_set_value(WidgetNode* w, u64 value) { w->value = value; }
u64 widget_value(const WidgetNode* w) { return w->value; }
void widget_set_id(WidgetNode* w, u32 id) { w->id = id; }

void widget_set_measured_size(WidgetNode* w, double width, double height) {
  w->measured_width = width;
  w->measured_height = height;
}
double widget_measured_width(const WidgetNode* w) { return w->measured_width; }
double widget_measured_height(const WidgetNode* w) { return w->measured_height; }

// The pointer is stored untyped, so the kind must change with it; the typed getters rely on the
// kind to cast back.
void widget_set_icon_picture(WidgetNode* w, const Picture* picture) {
  w->icon = picture;
  w->icon_kind = WIDGET_ICON_PICTURE;
}
void widget_set_icon_image(WidgetNode* w, const IconImage* image) {
  w->icon = image;
  w->icon_kind = WIDGET_ICON_IMAGE;
}
const void* widget_icon(const WidgetNode* w) { return w->icon; }
u32 widget_icon_kind(const WidgetNode* w) { return w->icon_kind; }
// Both checks are needed, since setting a null icon still records its kind.
bool widget_has_icon(const WidgetNode* w) { return w->icon_kind != WIDGET_ICON_NONE && w->icon != nullptr; }

const Picture* widget_icon_picture(const WidgetNode* w) {
  return w->icon_kind == WIDGET_ICON_PICTURE ? static_cast<const Picture*>(w->icon) : nullptr;
}
const IconImage* widget_icon_image(const WidgetNode* w) {
  return w->icon_kind == WIDGET_ICON_IMAGE ? static_cast<const IconImage*>(w->icon) : nullptr;
}

void widget_set_icon_size(WidgetNode* w, u64 width, u64 height) {
  w->icon_width = width;
  w->icon_height = height;
}
u64 widget_icon_width(const WidgetNode* w) { return w->icon_width; }
u64 widget_icon_height(const WidgetNode* w) { return w->icon_height; }
void widget_set_icon_placement(WidgetNode* w, u32 placement) { w->icon_placement = placement; }
u32 widget_icon_placement(const WidgetNode* w) { return w->icon_placement; }
void widget_set_icon_gap(WidgetNode* w, u64 gap) { w->icon_gap = gap; }
u64 widget_icon_gap(const WidgetNode* w) { return w->icon_gap; }
void widget_set_icon_colour(WidgetNode* w, ColourRef tint) { w->icon_tint = tint; }
ColourRef widget_icon_colour(const WidgetNode* w) { return w->icon_tint; }

void widget_set_line_count(WidgetNode* w, u64 lines) { w->line_count = lines; }
// A node fresh from widget_init holds 0 and so counts as one line.
u64 widget_line_count(const WidgetNode* w) { return w->line_count == 0 ? 1 : w->line_count; }

const Style* widget_style(const WidgetNode* w) { return &w->style; }
// Edits through this pointer change the node's own style directly.
Style* widget_style(WidgetNode* w) { return &w->style; }
const StyleProps* widget_style_props(const WidgetNode* w) { return &w->style.props; }
void widget_set_style(WidgetNode* w, const Style& style) { w->style = style; }
void widget_set_style_props(WidgetNode* w, const StyleProps& props) { w->style.props = props; }
