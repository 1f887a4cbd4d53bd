// The widget node: the toolkit's record of one drawable, interactive thing.
// Every scene node embeds one; painters take one with a paint context. It does
// not own its text or icon: the caller keeps them alive while it may be painted.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/colour_ref.h"
#include "lib/qex/scene/tree/style.h"

struct Picture;
struct IconImage;

// Widget types (the painter that draws each is named in its module).
enum WidgetType : u32 {
  WIDGET_BOX = 0,
  WIDGET_LABEL = 1,
  WIDGET_BUTTON = 2,
  WIDGET_SWITCH = 3,
  WIDGET_CHECKBOX = 4,
  WIDGET_RADIO = 5,
  WIDGET_TEXT_FIELD = 6,
  WIDGET_SLIDER = 7,
  WIDGET_PROGRESS = 8,
  WIDGET_DROPDOWN = 9,
  WIDGET_TABLE_FRAME = 10,
  WIDGET_TAB = 11,
  WIDGET_DIVIDER = 12,
  WIDGET_CARD = 13,
  WIDGET_SCROLLBAR = 14,
  WIDGET_SEPARATOR = 15,
  WIDGET_GROUP_BOX = 16,
  WIDGET_FRAMED_BOX = 17,  // 17 and 18 are drawn like the table frame
  WIDGET_FRAMED_BOX_ALT = 18,
  WIDGET_BUTTON_VARIANT = 19,
  WIDGET_PANEL = 20,
  WIDGET_NOTICE = 21,
  WIDGET_GLASS_TILE = 22,
};
constexpr u32 WIDGET_TYPE_COUNT = 23;

// State flags.
constexpr u32 WIDGET_HOVER = 1;
constexpr u32 WIDGET_PRESSED = 2;
constexpr u32 WIDGET_FOCUSED = 4;
constexpr u32 WIDGET_DISABLED = 8;
constexpr u32 WIDGET_SELECTED = 16;
constexpr u32 WIDGET_SECRET = 32;  // shown as bullets, never copied

// Icon kinds and placements.
constexpr u32 WIDGET_ICON_NONE = 0;
constexpr u32 WIDGET_ICON_PICTURE = 1;
constexpr u32 WIDGET_ICON_IMAGE = 2;
constexpr u32 WIDGET_ICON_BEFORE = 0;
constexpr u32 WIDGET_ICON_AFTER = 1;
constexpr u32 WIDGET_ICON_ALONE = 2;
constexpr u32 WIDGET_ICON_ABOVE = 3;
constexpr u32 WIDGET_ICON_ABOVE_CENTRED = 4;  // also centres the text

struct WidgetNode {
  double x, y, width, height;  // canvas pixels
  u32 type;
  u32 flags;
  Style style;
  const u8* text;  // UTF-8, not copied
  u64 text_length;
  // 0/1 for switches and check boxes (2 mixed), 1 for a chosen radio button,
  // 0..1000 for sliders, progress and scroll bars, 1..4 for a notice.
  u64 value;
  u32 id;  // element id; 0 none
  double measured_width, measured_height;
  const void* icon;  // a Picture (kind 1) or an IconImage (kind 2)
  u32 icon_kind;
  u32 icon_placement;
  u64 icon_width, icon_height;  // design units; 0 takes the theme's size
  u64 icon_gap;                 // design units; 0 takes the theme's gap
  ColourRef icon_tint;          // 0 draws the icon untinted
  u64 line_count;               // 0 is read as 1
};

WidgetNode* widget_init(WidgetNode* w, u32 type);

// Disabled widgets are never hit; the right and bottom edges are outside.
bool widget_hit(const WidgetNode* w, double x, double y);
// Disabled 4, else pressed 2, else selected 5, else hover 1, else focused 3,
// else 0.
u32 widget_visual_state(const WidgetNode* w);

// Flags.
void widget_set_flag(WidgetNode* w, u32 bit, bool on);
void widget_set_hover(WidgetNode* w, bool on);
void widget_set_pressed(WidgetNode* w, bool on);
void widget_set_focused(WidgetNode* w, bool on);
// Setting it also clears hover and pressed; clearing it leaves them.
void widget_set_disabled(WidgetNode* w, bool on);
void widget_set_selected(WidgetNode* w, bool on);
void widget_set_secret(WidgetNode* w, bool on);
void widget_set_flags(WidgetNode* w, u32 flags);
bool widget_is_hover(const WidgetNode* w);
bool widget_is_pressed(const WidgetNode* w);
bool widget_is_focused(const WidgetNode* w);
bool widget_is_disabled(const WidgetNode* w);
bool widget_is_selected(const WidgetNode* w);
bool widget_is_secret(const WidgetNode* w);

// Fields.
void widget_set_rect(WidgetNode* w, double x, double y, double width, double height);
double widget_x(const WidgetNode* w);
double widget_y(const WidgetNode* w);
double widget_width(const WidgetNode* w);
double widget_height(const WidgetNode* w);
void widget_set_type(WidgetNode* w, u32 type);
u32 widget_type(const WidgetNode* w);
void widget_set_text(WidgetNode* w, const u8* text, u64 length);
const u8* widget_text(const WidgetNode* w);
u64 widget_text_length(const WidgetNode* w);
void widget_set_value(WidgetNode* w, u64 value);
u64 widget_value(const WidgetNode* w);
void widget_set_id(WidgetNode* w, u32 id);
void widget_set_measured_size(WidgetNode* w, double width, double height);
double widget_measured_width(const WidgetNode* w);
double widget_measured_height(const WidgetNode* w);

// Icons.
void widget_set_icon_picture(WidgetNode* w, const Picture* picture);
void widget_set_icon_image(WidgetNode* w, const IconImage* image);
const void* widget_icon(const WidgetNode* w);
u32 widget_icon_kind(const WidgetNode* w);
bool widget_has_icon(const WidgetNode* w);
// The icon as its own type; null when the widget holds the other kind or none.
const Picture* widget_icon_picture(const WidgetNode* w);
const IconImage* widget_icon_image(const WidgetNode* w);
void widget_set_icon_size(WidgetNode* w, u64 width, u64 height);
u64 widget_icon_width(const WidgetNode* w);
u64 widget_icon_height(const WidgetNode* w);
void widget_set_icon_placement(WidgetNode* w, u32 placement);
u32 widget_icon_placement(const WidgetNode* w);
void widget_set_icon_gap(WidgetNode* w, u64 gap);
u64 widget_icon_gap(const WidgetNode* w);
void widget_set_icon_colour(WidgetNode* w, ColourRef tint);
ColourRef widget_icon_colour(const WidgetNode* w);
void widget_set_line_count(WidgetNode* w, u64 lines);
u64 widget_line_count(const WidgetNode* w);

// Style.
const Style* widget_style(const WidgetNode* w);
Style* widget_style(WidgetNode* w);
const StyleProps* widget_style_props(const WidgetNode* w);
// Copies base block and overrides.
void widget_set_style(WidgetNode* w, const Style& style);
// Copies the base block only; the five overrides stay.
void widget_set_style_props(WidgetNode* w, const StyleProps& props);
