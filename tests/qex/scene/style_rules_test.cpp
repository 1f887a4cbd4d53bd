// Style rules: specificity, matching (kinds, ids, classes, states, the
// descendant part), the cascade order, merging, inheritance, transforms and
// the sheet's capacity.
#include <gtest/gtest.h>

#include <cmath>

#include "lib/qex/scene/tree/style_rules.h"
#include "lib/qex/scene/tree/widget.h"

namespace {

constexpr ColourRef RED = colour_ref_rgb(0xFF0000);
constexpr ColourRef GREEN = colour_ref_rgb(0x00FF00);
constexpr ColourRef BLUE = colour_ref_rgb(0x0000FF);

// Builds one step of an element path. Paths in these tests run from the outermost ancestor to the
// subject, which is the last entry.
ElementPathEntry entry(i32 kind, u32 id, std::initializer_list<u32> classes, u32 state = 0) {
  ElementPathEntry e;
  path_entry_init(&e, kind, id);
  for (u32 c : classes) path_entry_add_class(&e, c);
  path_entry_set_state(&e, state);
  return e;
}

// The counts are zeroed before the first rule is added, because adding appends at rule_count.
struct Sheet {
  StyleSheet sheet;
  Sheet() {
    sheet.rule_count = 0;
    sheet.overflows = 0;
  }
  u64 add(const Selector& sel, const StyleProps& props) { return stylesheet_add_rule(&sheet, sel, props); }
  // Starts from a blank declaration, so the result holds just what the matching rules set for the
  // last of the n entries.
  StyleDecl cascade(const ElementPathEntry* path, u64 n) const {
    StyleDecl d;
    style_decl_init(&d);
    stylesheet_cascade(&sheet, path, n, &d);
    return d;
  }
};

// Sets the background and its bit alone, so a test can tell from the colour which rule won.
StyleProps bg(ColourRef c) { return style_with_background(style_initial(), c); }

TEST(Selector, Specificity) {
  Selector kind = selector_init();
  kind.kind = WIDGET_BUTTON;
  Selector two_classes = selector_for_class(1);
  two_classes.classes[1] = 2;
  // The second class is written straight into the array, so the count has to be raised by hand.
  two_classes.class_count = 2;
  // Ancestor conditions weigh the same as those on the subject: 10000 for its id, then 10000 + 100
  // + 1 for the ancestor's id, class and kind, 20101 in all.
  Selector desc = selector_for_id(7);
  desc.has_ancestor = 1;
  desc.ancestor_id = 3;
  desc.ancestor_class = 4;
  desc.ancestor_kind = 1001;
  Selector ignored_desc = selector_init();
  ignored_desc.ancestor_id = 3;  // has_ancestor is 0: not counted
  // A kind weighs 1, a class or a state 100 and an id 10000, which is why a class with a hover
  // state equals two classes.
  struct Case {
    Selector sel;
    i64 specificity;
  } cases[] = {
      {selector_init(), 0},
      {kind, 1},
      {selector_for_class(3), 100},
      {selector_with_state(selector_for_class(3), STYLE_STATE_HOVER), 200},
      {two_classes, 200},
      {selector_for_id(7), 10000},
      {desc, 20101},
      {ignored_desc, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(selector_specificity(c.sel), c.specificity);
}

TEST(Selector, MatchesKindIdStateAndClasses) {
  // The classes are deliberately out of order, with an extra one between them, since a selector
  // for 1 and 2 asks only that both are present.
  ElementPathEntry button = entry(WIDGET_BUTTON, 7, {2, 5, 1}, STYLE_STATE_HOVER);
  // Scene node kinds are offset by a base, so a box has the code 1001 and cannot be confused with
  // the widget kind 1.
  ElementPathEntry box = entry(KIND_CODE_NODE_BASE + 1, 0, {});
  Selector by_kind = selector_init();
  by_kind.kind = WIDGET_BUTTON;
  Selector box_kind = selector_init();
  box_kind.kind = 1001;
  Selector kind_one = selector_init();
  kind_one.kind = 1;
  Selector classes12 = selector_for_class(1);
  classes12.classes[1] = 2;
  classes12.class_count = 2;
  struct Case {
    const char* name;
    Selector sel;
    const ElementPathEntry* subject;
    bool match;
  } cases[] = {
      {"everything", selector_init(), &button, true},
      {"kind 2", by_kind, &button, true},
      {"box by 1001", box_kind, &box, true},
      {"box not by 1", kind_one, &box, false},
      {"id", selector_for_id(7), &button, true},
      {"other id", selector_for_id(8), &button, false},
      {"class 3 absent", selector_for_class(3), &button, false},
      {"classes 1 and 2", classes12, &button, true},
      {"hover state", selector_with_state(selector_for_id(7), STYLE_STATE_HOVER), &button, true},
      {"pressed state", selector_with_state(selector_for_id(7), STYLE_STATE_PRESSED), &button, false},
  };
  for (const Case& c : cases) EXPECT_EQ(selector_matches(c.sel, c.subject, 1), c.match) << c.name;
  // An empty path has no subject, so even a selector without conditions fails.
  EXPECT_FALSE(selector_matches(selector_init(), &button, 0));
}

TEST(Selector, DescendantPartLooksAtAncestorsOnly) {
  Selector sel = selector_init();
  sel.has_ancestor = 1;
  sel.ancestor_class = 9;
  ElementPathEntry path[3] = {entry(1001, 0, {9}), entry(1001, 0, {}), entry(WIDGET_LABEL, 0, {})};
  EXPECT_TRUE(selector_matches(sel, path, 3));  // grandparent carries 9
  ElementPathEntry self_only[2] = {entry(1001, 0, {}), entry(WIDGET_LABEL, 0, {9})};
  EXPECT_FALSE(selector_matches(sel, self_only, 2));  // the subject is not its own ancestor
  // With a path of one entry there is no ancestor to look at, so the ancestor part cannot be met.
  EXPECT_FALSE(selector_matches(sel, &self_only[1], 1));
  // All three parts must hold for one ancestor.
  sel.ancestor_id = 4;
  // The grandparent has class 9 but id 0, and no other ancestor has id 4.
  EXPECT_FALSE(selector_matches(sel, path, 3));
  path[1].id = 4;
  // Now the parent carries both the id and the class, which satisfies the selector although the
  // grandparent still has the class alone.
  path[1] = entry(1001, 4, {9});
  EXPECT_TRUE(selector_matches(sel, path, 3));
  sel.ancestor_kind = 1006;
  EXPECT_FALSE(selector_matches(sel, path, 3));
}

TEST(Cascade, IdOutweighsClassAndState) {
  Sheet s;
  s.add(selector_for_id(7), style_with_text_colour(bg(RED), RED));
  // Weighs 100 + 100 = 200 against 10000 for the id rule. The contest is held per property, so the
  // losing rule still supplies the radius.
  s.add(selector_with_state(selector_for_class(3), STYLE_STATE_HOVER), style_with_radius(bg(GREEN), 4));
  ElementPathEntry node = entry(WIDGET_BUTTON, 7, {3}, STYLE_STATE_HOVER);
  StyleDecl d = s.cascade(&node, 1);
  EXPECT_EQ(d.props.background, RED);      // both set it: the id rule wins
  EXPECT_EQ(d.props.radius, 4);            // only the class rule sets it
  EXPECT_EQ(d.props.text_colour, RED);
  // The result's bits are the union of what the matching rules set.
  EXPECT_EQ(d.props.set_bits, STYLE_BACKGROUND | STYLE_TEXT_COLOUR | STYLE_RADIUS);
}

TEST(Cascade, EqualSpecificityGoesByRuleOrder) {
  Sheet s;
  s.add(selector_for_class(3), bg(RED));
  s.add(selector_for_class(3), bg(GREEN));
  s.add(selector_for_class(4), bg(BLUE));  // same weight, added last
  ElementPathEntry node = entry(WIDGET_BUTTON, 0, {3});
  EXPECT_EQ(s.cascade(&node, 1).props.background, GREEN);
  ElementPathEntry both = entry(WIDGET_BUTTON, 0, {3, 4});
  // Both rules for class 3 and the one for class 4 weigh 100 and match here, so the one added last
  // decides.
  EXPECT_EQ(s.cascade(&both, 1).props.background, BLUE);
  // A more specific rule added first still wins.
  Sheet t;
  Selector two = selector_for_class(3);
  two.classes[1] = 4;
  two.class_count = 2;
  // Two classes weigh 200 against 100, so the order of adding does not come into play.
  t.add(two, bg(RED));
  t.add(selector_for_class(3), bg(GREEN));
  EXPECT_EQ(t.cascade(&both, 1).props.background, RED);
}

TEST(Cascade, StateRulesApplyOnlyInTheirState) {
  // One rule per class and visual state, as the element layer adds them.
  Sheet s;
  s.add(selector_for_class(5), bg(colour_ref_palette(3)));
  const u32 states[] = {STYLE_STATE_HOVER, STYLE_STATE_PRESSED, STYLE_STATE_FOCUSED, STYLE_STATE_DISABLED,
                        STYLE_STATE_SELECTED};
  // Each state's rule uses the state's own value as its palette index, so a wrong colour shows
  // which rule won. It weighs 200 against the plain rule's 100 and therefore wins whenever its
  // state holds.
  for (u32 st : states) s.add(selector_with_state(selector_for_class(5), st), bg(colour_ref_palette(st)));
  // Several flags can be up at once, but they are reduced to one visual state: pressed beats
  // hover, disabled beats focused and selected beats hover.
  struct Case {
    u32 flags;
    ColourRef expect;
  } cases[] = {
      {0, colour_ref_palette(3)},
      {WIDGET_HOVER, colour_ref_palette(STYLE_STATE_HOVER)},
      {WIDGET_PRESSED | WIDGET_HOVER, colour_ref_palette(STYLE_STATE_PRESSED)},
      {WIDGET_FOCUSED, colour_ref_palette(STYLE_STATE_FOCUSED)},
      {WIDGET_DISABLED | WIDGET_FOCUSED, colour_ref_palette(STYLE_STATE_DISABLED)},
      {WIDGET_SELECTED | WIDGET_HOVER, colour_ref_palette(STYLE_STATE_SELECTED)},
  };
  for (const Case& c : cases) {
    WidgetNode w;
    widget_init(&w, WIDGET_BUTTON);
    widget_set_flags(&w, c.flags);
    ElementPathEntry node = entry(WIDGET_BUTTON, 0, {5}, widget_visual_state(&w));
    EXPECT_EQ(s.cascade(&node, 1).props.background, c.expect) << "flags " << c.flags;
  }
}

TEST(Cascade, DescendantRulesAndUnmatchedRules) {
  Sheet s;
  Selector in_card = selector_init();
  in_card.kind = WIDGET_LABEL;
  in_card.has_ancestor = 1;
  in_card.ancestor_class = 9;
  s.add(in_card, bg(RED));
  s.add(selector_for_id(99), bg(BLUE));
  ElementPathEntry path[2] = {entry(1001, 0, {9}), entry(WIDGET_LABEL, 0, {})};
  EXPECT_EQ(s.cascade(path, 2).props.background, RED);
  // The label is passed without its card, so neither rule matches and no property is set.
  EXPECT_EQ(s.cascade(&path[1], 1).props.set_bits, 0u);
  EXPECT_FALSE(stylesheet_rule_matches(&s.sheet, 0, path, 0));
  // The sheet holds rules 0 and 1. An index past them gives false, as does an empty path.
  EXPECT_FALSE(stylesheet_rule_matches(&s.sheet, 2, path, 2));  // beyond the rule count
  EXPECT_TRUE(stylesheet_rule_matches(&s.sheet, 0, path, 2));
}

TEST(Sheet, SixtyFourRulesThenRefusal) {
  Sheet s;
  // Using the index as the colour makes each rule recognisable later, and the return value is the
  // index of the new rule.
  for (u64 i = 0; i < STYLESHEET_MAX_RULES; ++i) EXPECT_EQ(s.add(selector_for_id(1), bg(colour_ref_rgb(i))), i);
  // A full sheet reports refusal by returning its capacity, which is not a valid rule index. The
  // append call does the same, and each refusal adds one to the overflow count.
  EXPECT_EQ(s.add(selector_for_id(1), bg(RED)), STYLESHEET_MAX_RULES);
  StyleDecl extra;
  style_decl_init(&extra);
  EXPECT_EQ(stylesheet_append(&s.sheet, selector_init(), extra), STYLESHEET_MAX_RULES);
  EXPECT_EQ(stylesheet_rule_count(&s.sheet), STYLESHEET_MAX_RULES);
  EXPECT_EQ(s.sheet.overflows, 2u);
  // The stored rules stand: the last one added wins among equals.
  ElementPathEntry node = entry(WIDGET_BUTTON, 1, {});
  EXPECT_EQ(s.cascade(&node, 1).props.background, colour_ref_rgb(63));
  EXPECT_EQ(stylesheet_rule_decl(&s.sheet, 5).props.background, colour_ref_rgb(5));
  EXPECT_EQ(stylesheet_rule(&s.sheet, 5).selector.id, 1u);
  // Emptying the sheet is setting its count to 0.
  s.sheet.rule_count = 0;
  // Indices start again at 0, although the overflow count was not cleared.
  EXPECT_EQ(s.add(selector_for_id(1), bg(RED)), 0u);
}

TEST(Merge, CopiesOnlyWhatTheSourceSets) {
  StyleDecl target;
  style_decl_init(&target);
  // The target starts with three bits set: background, radius and border width.
  target.props = style_with_border_width(style_with_radius(bg(RED), 6), 3);
  StyleDecl source;
  style_decl_init(&source);
  source.props.border_colour = GREEN;  // bit 0x2 carries its own border width (0)
  source.props.set_bits = STYLE_BORDER_COLOUR;
  source.props.radius = 99;  // not set: not copied
  style_decl_merge(&target, source);
  EXPECT_EQ(target.props.background, RED);
  EXPECT_EQ(target.props.border_colour, GREEN);
  // The border colour's bit brings the source's width along, so the earlier 3 is overwritten by 0.
  EXPECT_EQ(target.props.border_width, 0);
  EXPECT_EQ(target.props.radius, 6);
  // The border width's bit stays raised even though its value is now 0, because merging adds bits
  // and clears none.
  EXPECT_EQ(target.props.set_bits, STYLE_BACKGROUND | STYLE_RADIUS | STYLE_BORDER_WIDTH | STYLE_BORDER_COLOUR);

  // Grouped fields travel together.
  StyleDecl shadow;
  style_decl_init(&shadow);
  shadow.props.shadow_lift = 2;
  shadow.props.shadow_blur = 8;
  shadow.props.shadow_alpha = 60;
  shadow.props.shadow_colour = BLUE;
  shadow.props.set_bits = STYLE_SHADOW;
  shadow.translate_x = 5;
  // Sets a rotation without raising its bit, so that the merge must go by the bits and not by the
  // values.
  shadow.rotate = 45;
  shadow.transform_bits = STYLE_XFORM_TRANSLATE;
  style_decl_merge(&target, shadow);
  EXPECT_EQ(target.props.shadow_blur, 8);
  EXPECT_EQ(target.props.shadow_colour, BLUE);
  EXPECT_EQ(target.translate_x, 5);
  EXPECT_EQ(target.rotate, 0);  // its bit is not set
  // The last argument picks which set of bits is tested: true for the transforms, false for the
  // properties.
  EXPECT_TRUE(style_decl_has(target, STYLE_XFORM_TRANSLATE, true));
  EXPECT_FALSE(style_decl_has(target, STYLE_XFORM_ROTATE, true));
  // One raised bit of the mask is enough, as the shadow is set here and the spot is not.
  EXPECT_TRUE(style_decl_has(target, STYLE_SHADOW | STYLE_SPOT, false));
}

TEST(Inherit, FiveInheritedPropertiesPassDown) {
  StyleDecl root;
  style_decl_init(&root);
  root.props = style_with_font(style_with_text_colour(bg(RED), BLUE), 2, 17);
  root.props.line_height = 20;
  root.props.direction = 2;
  // The style_with helpers raise their own bits, but fields written directly need theirs added
  // here, or they would not be passed down.
  root.props.set_bits |= STYLE_LINE_HEIGHT | STYLE_DIRECTION;

  StyleDecl child;
  style_decl_init(&child);
  child.props = style_with_text_colour(style_initial(), GREEN);
  // Fills in only what the child has not set itself, so it has to run after the child's own style
  // is known.
  style_decl_inherit(&child, root);
  EXPECT_EQ(child.props.text_colour, GREEN);  // its own
  EXPECT_EQ(child.props.font_size, 17);
  EXPECT_EQ(child.props.font_slot, 2);
  EXPECT_EQ(child.props.line_height, 20);
  EXPECT_EQ(child.props.direction, 2);
  EXPECT_EQ(colour_ref_kind(child.props.background), COLOUR_REF_UNSET);  // not inherited
  // Inherited values raise the child's bits too. That lets the grandchild take them from the child
  // alone, provided that parents are resolved before their children.
  EXPECT_EQ(child.props.set_bits,
            STYLE_TEXT_COLOUR | STYLE_FONT_SIZE | STYLE_FONT_SLOT | STYLE_LINE_HEIGHT | STYLE_DIRECTION);

  StyleDecl grandchild;
  style_decl_init(&grandchild);
  style_decl_inherit(&grandchild, child);
  EXPECT_EQ(grandchild.props.text_colour, GREEN);
  EXPECT_EQ(grandchild.props.font_size, 17);
}

TEST(Transform, TranslationThenRotationThenScaleAboutTheCentre) {
  StyleDecl d;
  style_decl_init(&d);
  // No transform bit is set, so the result leaves points where they are, whatever centre is given.
  Affine id = style_decl_transform(d, 50, 50);
  EXPECT_EQ(affine_apply_x(id, 3, 4), 3);
  d.scale_x = 2;
  d.scale_y = 2;
  d.translate_x = 10;
  d.transform_bits = STYLE_XFORM_SCALE | STYLE_XFORM_TRANSLATE;
  // The last two arguments are the point that scaling and rotation leave in place.
  Affine m = style_decl_transform(d, 50, 50);
  // Scale about (50, 50) first, then the shift: (60, 50) -> (70, 50) -> (80, 50).
  EXPECT_DOUBLE_EQ(affine_apply_x(m, 60, 50), 80);
  EXPECT_DOUBLE_EQ(affine_apply_y(m, 60, 50), 50);
  d.rotate = 90;
  // The rotation takes effect only with its bit, which is added to the two already set.
  d.transform_bits |= STYLE_XFORM_ROTATE;
  m = style_decl_transform(d, 50, 50);
  // (60, 50) -> scaled (70, 50) -> turned a quarter clockwise about the centre
  // (50, 70) -> shifted (60, 70).
  EXPECT_NEAR(affine_apply_x(m, 60, 50), 60, 1e-9);
  // A tolerance is used because the sine and cosine of a quarter turn are not exact in floating
  // point.
  EXPECT_NEAR(affine_apply_y(m, 60, 50), 70, 1e-9);
}

}  // namespace
