// The widget node: initial values, hit test, flags and visual state, icons and
// style access.
#include <gtest/gtest.h>

#include "lib/qex/gfx/picture.h"
#include "lib/qex/scene/tree/widget.h"

namespace {

// Returns the node by value, so a test owns its copy and changes to one never reach another. Tests
// that don't depend on the type take the default, a button.
WidgetNode fresh(u32 type = WIDGET_BUTTON) {
  WidgetNode w;
  widget_init(&w, type);
  return w;
}

TEST(Widget, InitialValues) {
  WidgetNode w = fresh(WIDGET_SLIDER);
  EXPECT_EQ(widget_type(&w), WIDGET_SLIDER);
  EXPECT_EQ(w.flags, 0u);
  EXPECT_EQ(widget_text(&w), nullptr);
  EXPECT_EQ(widget_value(&w), 0u);
  EXPECT_EQ(widget_line_count(&w), 1u);  // 0 is read as 1
  EXPECT_FALSE(widget_has_icon(&w));
  EXPECT_EQ(widget_style_props(&w)->set_bits, 0u);
  // widget_init fills the override blocks too: opacity starts at 255, where plain zeroing would
  // leave 0.
  EXPECT_EQ(widget_style(&w)->overrides[4].opacity, 255);
  EXPECT_EQ(colour_ref_kind(widget_style(&w)->props.background), COLOUR_REF_UNSET);
}

// The rectangle is half open: x 10 with width 30 covers 10 up to but not including 40, and y 20
// with height 40 covers 20 up to 60. Two widgets that share an edge therefore never both claim a
// point on it.
TEST(Widget, HitTestExcludesRightAndBottomEdgesAndDisabledWidgets) {
  WidgetNode w = fresh();
  widget_set_rect(&w, 10, 20, 30, 40);
  struct Case {
    double x, y;
    bool hit;
  } cases[] = {{10, 20, true}, {39.99, 59.99, true}, {40, 30, false}, {20, 60, false}, {9.99, 30, false},
               {25, 40, true}};
  for (const Case& c : cases) EXPECT_EQ(widget_hit(&w, c.x, c.y), c.hit) << c.x << "," << c.y;
  // The point (25, 40) was a hit in the table above, so only the disabled flag can make it miss
  // now.
  widget_set_disabled(&w, true);
  EXPECT_FALSE(widget_hit(&w, 25, 40));
}

// Each row with two flags settles one pair: pressed beats focused, selected beats hover, disabled
// beats pressed and hover beats focused. The secret flag is no visual state and gives 0.
TEST(Widget, VisualStateFollowsPrecedence) {
  struct Case {
    u32 flags;
    u32 state;
  } cases[] = {
      {0, 0},
      {WIDGET_PRESSED | WIDGET_FOCUSED, STYLE_STATE_PRESSED},
      {WIDGET_HOVER | WIDGET_SELECTED, STYLE_STATE_SELECTED},
      {WIDGET_DISABLED | WIDGET_PRESSED, STYLE_STATE_DISABLED},
      {WIDGET_FOCUSED, STYLE_STATE_FOCUSED},
      {WIDGET_HOVER | WIDGET_FOCUSED, STYLE_STATE_HOVER},
      {WIDGET_SECRET, 0},
  };
  for (const Case& c : cases) {
    WidgetNode w = fresh();
    widget_set_flags(&w, c.flags);
    EXPECT_EQ(widget_visual_state(&w), c.state) << "flags " << c.flags;
  }
}

// Disabling erases the hover and pressed bits instead of masking them, so enabling the widget
// again can't bring back a stale press. Focus survives both steps.
TEST(Widget, DisablingClearsHoverAndPressedForGood) {
  WidgetNode w = fresh();
  widget_set_hover(&w, true);
  widget_set_pressed(&w, true);
  widget_set_focused(&w, true);
  widget_set_disabled(&w, true);
  EXPECT_EQ(w.flags, WIDGET_DISABLED | WIDGET_FOCUSED);
  widget_set_disabled(&w, false);
  EXPECT_EQ(w.flags, WIDGET_FOCUSED);
  EXPECT_FALSE(widget_is_hover(&w));
  EXPECT_FALSE(widget_is_pressed(&w));
}

TEST(Widget, FlagSettersAndTests) {
  using Set = void (*)(WidgetNode*, bool);
  using Is = bool (*)(const WidgetNode*);
  struct Case {
    Set set;
    Is is;
    u32 bit;
  } cases[] = {{widget_set_hover, widget_is_hover, WIDGET_HOVER},
               {widget_set_pressed, widget_is_pressed, WIDGET_PRESSED},
               {widget_set_focused, widget_is_focused, WIDGET_FOCUSED},
               {widget_set_disabled, widget_is_disabled, WIDGET_DISABLED},
               {widget_set_selected, widget_is_selected, WIDGET_SELECTED},
               {widget_set_secret, widget_is_secret, WIDGET_SECRET}};
  for (const Case& c : cases) {
    WidgetNode w = fresh();
    c.set(&w, true);
    // The whole flag word is compared, so a setter that touched a neighbouring bit would fail as
    // well.
    EXPECT_EQ(w.flags, c.bit);
    EXPECT_TRUE(c.is(&w));
    c.set(&w, false);
    EXPECT_EQ(w.flags, 0u);
    EXPECT_FALSE(c.is(&w));
  }
}

TEST(Widget, IconNeedsBothKindAndPointer) {
  u8 pixels[16] = {};
  Picture pic;
  picture_init(&pic, pixels, 2, 2, 0);
  WidgetNode w = fresh();
  widget_set_icon_picture(&w, &pic);
  EXPECT_TRUE(widget_has_icon(&w));
  EXPECT_EQ(widget_icon_kind(&w), WIDGET_ICON_PICTURE);
  EXPECT_EQ(widget_icon_picture(&w), &pic);
  EXPECT_EQ(widget_icon_image(&w), nullptr);
  widget_set_icon_picture(&w, nullptr);
  EXPECT_FALSE(widget_has_icon(&w));  // kind 1, null pointer
  // The fields are written directly because the setter can't produce this mix of a pointer with
  // kind 0.
  w.icon = &pic;
  w.icon_kind = WIDGET_ICON_NONE;
  EXPECT_FALSE(widget_has_icon(&w));  // pointer, kind 0
}

TEST(Widget, SettingTheBaseBlockKeepsTheOverrides) {
  WidgetNode w = fresh();
  StyleOverride hover;
  style_override_init(&hover);
  // A copy is edited and stored back whole; widget_set_style_props later replaces only the base
  // block inside it.
  Style s = *widget_style(&w);
  style_set_override(&s, STYLE_STATE_HOVER, style_override_with_background(hover, colour_ref_rgb(0x112233)));
  widget_set_style(&w, s);
  StyleProps base = style_with_background(style_initial(), colour_ref_palette(3));
  widget_set_style_props(&w, base);
  EXPECT_EQ(widget_style_props(&w)->background, colour_ref_palette(3));
  // Hover still finds its override, while the normal state falls through to the new base.
  EXPECT_EQ(style_background_for(*widget_style(&w), STYLE_STATE_HOVER, 0), colour_ref_rgb(0x112233));
  EXPECT_EQ(style_background_for(*widget_style(&w), STYLE_STATE_NORMAL, 0), colour_ref_palette(3));
}

}  // namespace
