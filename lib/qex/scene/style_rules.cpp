// Style rules: selectors, matching, the sheet, merging, inheritance and the
// cascade.
#include "lib/qex/scene/style_rules.h"

// ---- Selectors --------------------------------------------------------------

Selector selector_init() {
  // A selector from here matches an element of every kind and state until a field is narrowed. The
  // sentinels are written out so that value-initialised fields are not read as real conditions.
  Selector sel{};
  sel.kind = SELECTOR_ANY_KIND;
  sel.state = SELECTOR_ANY_STATE;
  sel.ancestor_kind = SELECTOR_ANY_KIND;
  return sel;
}

Selector selector_for_id(u32 id) {
  Selector sel = selector_init();
  sel.id = id;
  return sel;
}

Selector selector_for_class(u32 cls) {
  Selector sel = selector_init();
  sel.classes[0] = cls;
  sel.class_count = 1;
  return sel;
}

// Takes the selector by value and returns the changed copy, so the caller's own selector stays as
// it was and calls can be chained.
Selector selector_with_state(Selector sel, u32 state) {
  sel.state = state;
  return sel;
}

// Adds up a weight for each condition the selector sets: an id 10000, a class or a state 100, a
// kind 1, and the same again for the ancestor's conditions. A kind with one class under an
// ancestor class gives 1 + 100 + 100 = 201, which loses to a lone id at 10000.
i64 selector_specificity(const Selector& sel) {
  i64 s = 0;
  if (sel.id != SELECTOR_ANY_ID) s += 10000;
  s += static_cast<i64>(sel.class_count) * 100;
  if (sel.state != SELECTOR_ANY_STATE) s += 100;
  if (sel.kind != SELECTOR_ANY_KIND) s += 1;
  if (sel.has_ancestor != 0) {
    if (sel.ancestor_id != SELECTOR_ANY_ID) s += 10000;
    if (sel.ancestor_class != 0) s += 100;
    if (sel.ancestor_kind != SELECTOR_ANY_KIND) s += 1;
  }
  return s;
}

// The ancestor conditions must all hold on this one entry; they are not gathered from several
// ancestors. A class of 0 stands for no class condition.
static bool selector_ancestor_matches(const Selector& sel, const ElementPathEntry& e) {
  if (sel.ancestor_kind != SELECTOR_ANY_KIND && e.kind_code != sel.ancestor_kind) return false;
  if (sel.ancestor_id != SELECTOR_ANY_ID && e.id != sel.ancestor_id) return false;
  return sel.ancestor_class == 0 || path_entry_has_class(&e, sel.ancestor_class);
}

bool selector_matches(const Selector& sel, const ElementPathEntry* path, u64 length) {
  if (length == 0) return false;
  // The path runs from the outermost element to the element being styled, so the last entry is the
  // subject and the entries before it are its ancestors.
  const ElementPathEntry& subject = path[length - 1];
  if (sel.kind != SELECTOR_ANY_KIND && subject.kind_code != sel.kind) return false;
  if (sel.id != SELECTOR_ANY_ID && subject.id != sel.id) return false;
  // States compare as whole values, not as bit masks: a subject in another state fails even if the
  // two share bits.
  if (sel.state != SELECTOR_ANY_STATE && subject.state != sel.state) return false;
  // The clamp keeps the loop inside the class array when the count exceeds the capacity. The
  // subject must carry every class listed.
  u64 count = sel.class_count < SELECTOR_MAX_CLASSES ? sel.class_count : SELECTOR_MAX_CLASSES;
  for (u64 i = 0; i < count; ++i) {
    if (!path_entry_has_class(&subject, sel.classes[i])) return false;
  }
  if (sel.has_ancestor == 0) return true;
  // The bound i + 1 < length leaves the subject out, so an element never counts as its own
  // ancestor. An ancestor at any depth will do; with a path of one entry the loop does not run and
  // the match fails.
  for (u64 i = 0; i + 1 < length; ++i) {
    if (selector_ancestor_matches(sel, path[i])) return true;
  }
  return false;
}

// ---- Declarations -----------------------------------------------------------

StyleDecl* style_decl_init(StyleDecl* decl) {
  *decl = StyleDecl{};
  style_init(&decl->props);
  // The neutral scale is 1. If a caller sets one axis and the scale bit, the other axis stays
  // unscaled instead of collapsing to 0.
  decl->scale_x = 1;
  decl->scale_y = 1;
  return decl;
}

// True when at least one of the given bits is set, not necessarily all. The flag picks the word to
// test, since property and transform bits are numbered separately.
bool style_decl_has(const StyleDecl& decl, u32 bits, bool transform) {
  return ((transform ? decl.transform_bits : decl.props.set_bits) & bits) != 0;
}

// Copies just the properties whose bit is set in the source, so the last declaration merged wins
// property by property and the rest of the target survives. Values that belong together move under
// one bit, so a target never mixes halves of two rules.
void style_decl_merge(StyleDecl* target, const StyleDecl& source) {
  const StyleProps& s = source.props;
  StyleProps& t = target->props;
  u32 bits = s.set_bits;
  if (bits & STYLE_BACKGROUND) t.background = s.background;
  // A border colour brings its width along even when the source's width bit is clear, so it
  // replaces a width merged earlier.
  if (bits & STYLE_BORDER_COLOUR) {
    t.border_colour = s.border_colour;
    t.border_width = s.border_width;
  }
  if (bits & STYLE_TEXT_COLOUR) t.text_colour = s.text_colour;
  if (bits & STYLE_BORDER_WIDTH) t.border_width = s.border_width;
  if (bits & STYLE_RADIUS) t.radius = s.radius;
  if (bits & STYLE_PADDING_X) t.padding_x = s.padding_x;
  if (bits & STYLE_PADDING_Y) t.padding_y = s.padding_y;
  if (bits & STYLE_FONT_SIZE) t.font_size = s.font_size;
  if (bits & STYLE_FONT_WEIGHT) t.font_weight = s.font_weight;
  if (bits & STYLE_ITALIC) t.italic = s.italic;
  if (bits & STYLE_TEXT_ALIGN) t.text_align = s.text_align;
  if (bits & STYLE_OPACITY) t.opacity = s.opacity;
  if (bits & STYLE_FONT_SLOT) t.font_slot = s.font_slot;
  if (bits & STYLE_LETTER_SPACING) t.letter_spacing = s.letter_spacing;
  if (bits & STYLE_WORD_SPACING) t.word_spacing = s.word_spacing;
  if (bits & STYLE_LINE_HEIGHT) {
    t.line_height_permille = s.line_height_permille;
    t.line_height = s.line_height;
  }
  if (bits & STYLE_KERNING) t.kerning = s.kerning;
  if (bits & STYLE_OUTLINE) {
    t.outline_width = s.outline_width;
    t.outline_colour = s.outline_colour;
  }
  if (bits & STYLE_TEXT_SHADOW) {
    t.text_shadow_dx = s.text_shadow_dx;
    t.text_shadow_dy = s.text_shadow_dy;
    t.text_shadow_colour = s.text_shadow_colour;
  }
  if (bits & STYLE_TEXT_GRADIENT) t.text_gradient_colour = s.text_gradient_colour;
  if (bits & STYLE_FIXED_WIDTH) t.fixed_width = s.fixed_width;
  if (bits & STYLE_FIXED_HEIGHT) t.fixed_height = s.fixed_height;
  if (bits & STYLE_DIRECTION) t.direction = s.direction;
  if (bits & STYLE_GRADIENT) {
    t.gradient_colour = s.gradient_colour;
    t.gradient_alpha = s.gradient_alpha;
    t.gradient_colour_alpha = s.gradient_colour_alpha;
    t.gradient_dx = s.gradient_dx;
    t.gradient_dy = s.gradient_dy;
  }
  if (bits & STYLE_SHADOW) {
    t.shadow_lift = s.shadow_lift;
    t.shadow_blur = s.shadow_blur;
    t.shadow_alpha = s.shadow_alpha;
    t.shadow_colour = s.shadow_colour;
  }
  if (bits & STYLE_SPOT) {
    t.spot_colour = s.spot_colour;
    t.spot_x = s.spot_x;
    t.spot_y = s.spot_y;
    t.spot_rx = s.spot_rx;
    t.spot_ry = s.spot_ry;
    t.spot_strength = s.spot_strength;
  }
  if (bits & STYLE_RESPONSIVE_FONT) {
    t.font_size_min = s.font_size_min;
    t.font_size_max = s.font_size_max;
    t.font_size_base = s.font_size_base;
    t.font_size_slope = s.font_size_slope;
  }
  t.set_bits |= bits;

  // Transform parts replace one another and do not add up: merging a translation of 5 over one of
  // 10 leaves 5. Parts the source lacks stay in force.
  u32 xbits = source.transform_bits;
  if (xbits & STYLE_XFORM_TRANSLATE) {
    target->translate_x = source.translate_x;
    target->translate_y = source.translate_y;
  }
  if (xbits & STYLE_XFORM_SCALE) {
    target->scale_x = source.scale_x;
    target->scale_y = source.scale_y;
  }
  if (xbits & STYLE_XFORM_ROTATE) target->rotate = source.rotate;
  target->transform_bits |= xbits;
}

// Fills in the five inheritable text properties where the parent has a value and the child has
// none. The parent must be resolved first, or values from further up do not reach the child.
void style_decl_inherit(StyleDecl* child, const StyleDecl& parent) {
  const StyleProps& p = parent.props;
  StyleProps& c = child->props;
  auto wants = [&](u32 bit) { return (p.set_bits & bit) != 0 && (c.set_bits & bit) == 0; };
  if (wants(STYLE_TEXT_COLOUR)) c.text_colour = p.text_colour;
  if (wants(STYLE_FONT_SIZE)) c.font_size = p.font_size;
  if (wants(STYLE_FONT_SLOT)) c.font_slot = p.font_slot;
  if (wants(STYLE_LINE_HEIGHT)) {
    c.line_height_permille = p.line_height_permille;
    c.line_height = p.line_height;
  }
  if (wants(STYLE_DIRECTION)) c.direction = p.direction;
  // Taking over the bits lets the child's own children inherit in turn. This mask must list the
  // same properties as the copies above, otherwise a value is copied without its bit or a bit is
  // set without its value. Background and the other box properties stay out.
  c.set_bits |= p.set_bits & ~c.set_bits &
                (STYLE_TEXT_COLOUR | STYLE_FONT_SIZE | STYLE_FONT_SLOT | STYLE_LINE_HEIGHT | STYLE_DIRECTION);
}

// The factors are multiplied in a fixed order, translation, rotation, scale, whatever order the
// rules set them in. Without transform bits the result is the identity.
Affine style_decl_transform(const StyleDecl& decl, double cx, double cy) {
  Affine m = affine_identity();
  if (decl.transform_bits & STYLE_XFORM_TRANSLATE)
    m = affine_multiply(m, affine_translate(decl.translate_x, decl.translate_y));
  if (decl.transform_bits & STYLE_XFORM_ROTATE) m = affine_multiply(m, affine_rotate_about(decl.rotate, cx, cy));
  if (decl.transform_bits & STYLE_XFORM_SCALE) {
    // The two translations around the scale make (cx, cy) its fixed point. With cx 50 and a scale
    // of 2, x 50 stays in place and x 60 goes to 70.
    m = affine_multiply(m, affine_translate(cx, cy));
    m = affine_multiply(m, affine_scale(decl.scale_x, decl.scale_y));
    m = affine_multiply(m, affine_translate(-cx, -cy));
  }
  return m;
}

// ---- Path entries -----------------------------------------------------------

ElementPathEntry* path_entry_init(ElementPathEntry* entry, i32 kind_code, u32 id) {
  *entry = ElementPathEntry{};
  entry->kind_code = kind_code;
  entry->id = id;
  return entry;
}

// A full entry refuses the class and stays unchanged. Duplicates are not looked for, so adding a
// class twice uses two slots.
bool path_entry_add_class(ElementPathEntry* entry, u32 cls) {
  if (entry->class_count >= PATH_ENTRY_MAX_CLASSES) return false;
  entry->classes[entry->class_count++] = cls;
  return true;
}

void path_entry_set_state(ElementPathEntry* entry, u32 state) { entry->state = state; }

bool path_entry_has_class(const ElementPathEntry* entry, u32 cls) {
  u64 count = entry->class_count < PATH_ENTRY_MAX_CLASSES ? entry->class_count : PATH_ENTRY_MAX_CLASSES;
  for (u64 i = 0; i < count; ++i) {
    if (entry->classes[i] == cls) return true;
  }
  return false;
}

// ---- The sheet --------------------------------------------------------------

u64 stylesheet_add_rule(StyleSheet* sheet, const Selector& sel, const StyleProps& props) {
  // Going through the initialiser gives the rule no transform bits and a neutral scale, so merging
  // it leaves the target's transform alone.
  StyleDecl decl;
  style_decl_init(&decl);
  decl.props = props;
  return stylesheet_append(sheet, sel, decl);
}

u64 stylesheet_append(StyleSheet* sheet, const Selector& sel, const StyleDecl& decl) {
  // A full sheet drops the rule, counts the loss and returns the capacity, which is never a valid
  // index, so callers can tell failure from success.
  if (sheet->rule_count >= STYLESHEET_MAX_RULES) {
    sheet->overflows++;
    return STYLESHEET_MAX_RULES;
  }
  u64 index = sheet->rule_count++;
  sheet->rules[index].selector = sel;
  sheet->rules[index].decl = decl;
  return index;
}

u64 stylesheet_rule_count(const StyleSheet* sheet) { return sheet->rule_count; }
// The index is not checked here or in the next function; it must be below the number of stored
// rules.
const StyleRule& stylesheet_rule(const StyleSheet* sheet, u64 index) { return sheet->rules[index]; }
const StyleDecl& stylesheet_rule_decl(const StyleSheet* sheet, u64 index) { return sheet->rules[index].decl; }

// The rule count as far as the table holds rules; a count written past the
// capacity by hand never makes a read leave the table.
static u64 stylesheet_stored(const StyleSheet* sheet) {
  return sheet->rule_count < STYLESHEET_MAX_RULES ? sheet->rule_count : STYLESHEET_MAX_RULES;
}

bool stylesheet_rule_matches(const StyleSheet* sheet, u64 index, const ElementPathEntry* path, u64 length) {
  if (length == 0 || index >= stylesheet_stored(sheet)) return false;
  return selector_matches(sheet->rules[index].selector, path, length);
}

// Merges every matching rule into the target, weakest first, so stronger rules overwrite weaker
// ones. The target is not cleared: values already in it act as a base that any matching rule can
// override.
void stylesheet_cascade(const StyleSheet* sheet, const ElementPathEntry* path, u64 length, StyleDecl* target) {
  u64 order[STYLESHEET_MAX_RULES];
  i64 weight[STYLESHEET_MAX_RULES];
  u64 n = 0;
  u64 stored = stylesheet_stored(sheet);
  for (u64 i = 0; i < stored; ++i) {
    if (!stylesheet_rule_matches(sheet, i, path, length)) continue;
    order[n] = i;
    weight[n] = selector_specificity(sheet->rules[i].selector);
    ++n;
  }
  // Selection sort, lowest specificity first; taking the first minimum keeps
  // equal specificities in rule order.
  for (u64 i = 0; i < n; ++i) {
    u64 best = i;
    for (u64 j = i + 1; j < n; ++j) {
      // The comparison of rule indices is needed because swaps disturb the order. With weights
      // 100, 100 and 1, the first swap leaves rules 2, 1, 0; the tie must then go to rule 0, so
      // that rule 1 is merged last and wins.
      if (weight[j] < weight[best] || (weight[j] == weight[best] && order[j] < order[best])) best = j;
    }
    u64 o = order[i];
    i64 w = weight[i];
    order[i] = order[best];
    weight[i] = weight[best];
    order[best] = o;
    weight[best] = w;
    // Position i is final after the swap, so its rule can be merged at once, without a second
    // loop.
    style_decl_merge(target, sheet->rules[order[i]].decl);
  }
}
