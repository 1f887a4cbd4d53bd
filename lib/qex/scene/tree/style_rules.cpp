// Style rules: selectors, matching, the sheet, merging, inheritance and the
// cascade.
#include "lib/qex/scene/tree/style_rules.h"

#include <cstddef>
#include <cstring>

#include "lib/qex/scene/layout/transform.h"

// ---- Selectors --------------------------------------------------------------

Selector selector_init() {
  // Kind and state get explicit wildcards because zero can be a real value there: state 0 is the
  // normal state. The ancestor fields are ignored until has_ancestor is set.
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

// Works on a copy, so it can wrap another builder: a class selector narrowed to hover requires
// both and weighs 100 + 100 = 200.
Selector selector_with_state(Selector sel, u32 state) {
  sel.state = state;
  return sel;
}

// The weight that stylesheet_cascade sorts by. An id counts 10000, a class or a state 100, a kind
// 1. One class, a state and a kind make 201, which still ranks below a single id.
i64 selector_specificity(const Selector& sel) {
  i64 s = 0;
  if (sel.id != SELECTOR_ANY_ID) s += 10000;
  s += static_cast<i64>(sel.class_count) * 100;
  if (sel.state != SELECTOR_ANY_STATE) s += 100;
  if (sel.kind != SELECTOR_ANY_KIND) s += 1;
  // Ancestor conditions add the same weights, so a class selector (100) limited to an ancestor
  // class reaches 200 and beats the plain class rule.
  if (sel.has_ancestor != 0) {
    if (sel.ancestor_id != SELECTOR_ANY_ID) s += 10000;
    if (sel.ancestor_class != 0) s += 100;
    if (sel.ancestor_kind != SELECTOR_ANY_KIND) s += 1;
  }
  return s;
}

// All conditions must hold on the same path entry; they cannot be met by two different ancestors
// together. The state of an ancestor is not considered.
static bool selector_ancestor_matches(const Selector& sel, const ElementPathEntry& e) {
  if (sel.ancestor_kind != SELECTOR_ANY_KIND && e.kind_code != sel.ancestor_kind) return false;
  if (sel.ancestor_id != SELECTOR_ANY_ID && e.id != sel.ancestor_id) return false;
  return sel.ancestor_class == 0 || path_entry_has_class(&e, sel.ancestor_class);
}

// The path runs from the outermost element to the subject, which is the last entry. Every
// condition on the subject must hold, and listed classes may appear in any order.
bool selector_matches(const Selector& sel, const ElementPathEntry* path, u64 length) {
  // An empty path has no subject, and length - 1 would wrap around to a huge index.
  if (length == 0) return false;
  const ElementPathEntry& subject = path[length - 1];
  if (sel.kind != SELECTOR_ANY_KIND && subject.kind_code != sel.kind) return false;
  if (sel.id != SELECTOR_ANY_ID && subject.id != sel.id) return false;
  if (sel.state != SELECTOR_ANY_STATE && subject.state != sel.state) return false;
  // Bounds the reads to the array even if class_count is larger.
  u64 count = sel.class_count < SELECTOR_MAX_CLASSES ? sel.class_count : SELECTOR_MAX_CLASSES;
  for (u64 i = 0; i < count; ++i) {
    if (!path_entry_has_class(&subject, sel.classes[i])) return false;
  }
  if (sel.has_ancestor == 0) return true;
  // Leaves out the subject itself: with length 3, entries 0 and 1 are tried. Any depth will do,
  // not just the direct parent, and a path of length 1 has no ancestor to match.
  for (u64 i = 0; i + 1 < length; ++i) {
    if (selector_ancestor_matches(sel, path[i])) return true;
  }
  return false;
}

// ---- Declarations -----------------------------------------------------------

StyleDecl* style_decl_init(StyleDecl* decl) {
  *decl = StyleDecl{};
  style_init(&decl->props);
  // A neutral scale is 1; the zero left by the value initialisation would collapse the element if
  // it were applied.
  decl->scale_x = 1;
  decl->scale_y = 1;
  return decl;
}

// Style bits and transform bits live in two separate words with their own numbering, so the flag
// must fit the constants in bits. One matching bit is enough.
bool style_decl_has(const StyleDecl& decl, u32 bits, bool transform) {
  return ((transform ? decl.transform_bits : decl.props.set_bits) & bits) != 0;
}

// Which fields each set bit stands for: a bit may cover several fields, and
// border width is covered by its own bit and by the border colour's.
struct StyleFieldGroup {
  u32 bit;
  u16 offset;
  u16 size;
};
#define STYLE_FIELD(bit, field) {bit, offsetof(StyleProps, field), sizeof(StyleProps::field)}
// Merging and inheritance copy exactly the fields listed here. A field added to StyleProps needs a
// row too, or its bit would arrive in the target without its value.
constexpr StyleFieldGroup STYLE_FIELDS[] = {
    STYLE_FIELD(STYLE_BACKGROUND, background),
    STYLE_FIELD(STYLE_BORDER_COLOUR, border_colour),
    STYLE_FIELD(STYLE_BORDER_COLOUR, border_width),
    STYLE_FIELD(STYLE_TEXT_COLOUR, text_colour),
    STYLE_FIELD(STYLE_BORDER_WIDTH, border_width),
    STYLE_FIELD(STYLE_RADIUS, radius),
    STYLE_FIELD(STYLE_PADDING_X, padding_x),
    STYLE_FIELD(STYLE_PADDING_Y, padding_y),
    STYLE_FIELD(STYLE_FONT_SIZE, font_size),
    STYLE_FIELD(STYLE_FONT_WEIGHT, font_weight),
    STYLE_FIELD(STYLE_ITALIC, italic),
    STYLE_FIELD(STYLE_TEXT_ALIGN, text_align),
    STYLE_FIELD(STYLE_OPACITY, opacity),
    STYLE_FIELD(STYLE_FONT_SLOT, font_slot),
    STYLE_FIELD(STYLE_LETTER_SPACING, letter_spacing),
    STYLE_FIELD(STYLE_WORD_SPACING, word_spacing),
    STYLE_FIELD(STYLE_LINE_HEIGHT, line_height_permille),
    STYLE_FIELD(STYLE_LINE_HEIGHT, line_height),
    STYLE_FIELD(STYLE_KERNING, kerning),
    STYLE_FIELD(STYLE_OUTLINE, outline_width),
    STYLE_FIELD(STYLE_OUTLINE, outline_colour),
    STYLE_FIELD(STYLE_TEXT_SHADOW, text_shadow_dx),
    STYLE_FIELD(STYLE_TEXT_SHADOW, text_shadow_dy),
    STYLE_FIELD(STYLE_TEXT_SHADOW, text_shadow_colour),
    STYLE_FIELD(STYLE_TEXT_GRADIENT, text_gradient_colour),
    STYLE_FIELD(STYLE_FIXED_WIDTH, fixed_width),
    STYLE_FIELD(STYLE_FIXED_HEIGHT, fixed_height),
    STYLE_FIELD(STYLE_DIRECTION, direction),
    STYLE_FIELD(STYLE_GRADIENT, gradient_colour),
    STYLE_FIELD(STYLE_GRADIENT, gradient_alpha),
    STYLE_FIELD(STYLE_GRADIENT, gradient_colour_alpha),
    STYLE_FIELD(STYLE_GRADIENT, gradient_dx),
    STYLE_FIELD(STYLE_GRADIENT, gradient_dy),
    STYLE_FIELD(STYLE_SHADOW, shadow_lift),
    STYLE_FIELD(STYLE_SHADOW, shadow_blur),
    STYLE_FIELD(STYLE_SHADOW, shadow_alpha),
    STYLE_FIELD(STYLE_SHADOW, shadow_colour),
    STYLE_FIELD(STYLE_SPOT, spot_colour),
    STYLE_FIELD(STYLE_SPOT, spot_x),
    STYLE_FIELD(STYLE_SPOT, spot_y),
    STYLE_FIELD(STYLE_SPOT, spot_rx),
    STYLE_FIELD(STYLE_SPOT, spot_ry),
    STYLE_FIELD(STYLE_SPOT, spot_strength),
    STYLE_FIELD(STYLE_RESPONSIVE_FONT, font_size_min),
    STYLE_FIELD(STYLE_RESPONSIVE_FONT, font_size_max),
    STYLE_FIELD(STYLE_RESPONSIVE_FONT, font_size_base),
    STYLE_FIELD(STYLE_RESPONSIVE_FONT, font_size_slope),
};
#undef STYLE_FIELD

// Properties that pass from parent to child when the child leaves them unset. Box properties such
// as background, padding and radius stay with their own element.
constexpr u32 STYLE_INHERITED =
    STYLE_TEXT_COLOUR | STYLE_FONT_SIZE | STYLE_FONT_SLOT | STYLE_LINE_HEIGHT | STYLE_DIRECTION;

// Copies the fields of every group in bits and adds the bits.
static void style_props_copy_groups(StyleProps* target, const StyleProps& source, u32 bits) {
  // Copying by byte offset lets one loop serve fields of different types; it requires the fields
  // to be trivially copyable.
  auto* to = reinterpret_cast<u8*>(target);
  const auto* from = reinterpret_cast<const u8*>(&source);
  for (const StyleFieldGroup& g : STYLE_FIELDS) {
    // Several rows can match one bit. A source with just the border colour set therefore
    // overwrites the target's border width as well.
    if ((bits & g.bit) != 0) std::memcpy(to + g.offset, from + g.offset, g.size);
  }
  target->set_bits |= bits;
}

// Fields set in source replace those in target, and the rest of target stays. Calling it in
// ascending priority makes the last source win.
void style_decl_merge(StyleDecl* target, const StyleDecl& source) {
  style_props_copy_groups(&target->props, source.props, source.props.set_bits);
  u32 xbits = source.transform_bits;
  // Each transform part is replaced as a whole, not combined: a translation of 5 merged over one
  // of 3 gives 5. Rotation and scale in target survive unless source sets them too.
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

void style_decl_inherit(StyleDecl* child, const StyleDecl& parent) {
  // Keeps the bits that the parent has, the child lacks and the inherited set contains. If the
  // parent sets text colour and radius on a child without either, just the text colour passes. The
  // copied bits are then set on the child, so working from the root down carries values to deeper
  // descendants.
  u32 wanted = parent.props.set_bits & ~child->props.set_bits & STYLE_INHERITED;
  style_props_copy_groups(&child->props, parent.props, wanted);
}

// Builds translate, then rotate, then scale as one product, leaving out parts whose bit is clear.
// The order matters, as swapping the factors would for example scale the translation too.
Affine style_decl_transform(const StyleDecl& decl, double cx, double cy) {
  Affine m = affine_identity();
  if (decl.transform_bits & STYLE_XFORM_TRANSLATE)
    m = affine_multiply(m, affine_translate(decl.translate_x, decl.translate_y));
  if (decl.transform_bits & STYLE_XFORM_ROTATE) m = affine_multiply(m, affine_rotate_about(decl.rotate, cx, cy));
  if (decl.transform_bits & STYLE_XFORM_SCALE) {
    // Moving the centre to the origin and back keeps (cx, cy) fixed while scaling. With cx 10 and
    // scale 2, x = 15 becomes 5, then 10, then 20, and x = 10 stays 10.
    m = affine_multiply(m, affine_translate(cx, cy));
    m = affine_multiply(m, affine_scale(decl.scale_x, decl.scale_y));
    m = affine_multiply(m, affine_translate(-cx, -cy));
  }
  return m;
}

bool style_decl_apply_transform(const StyleDecl& decl, TransformStack* stack, double cx, double cy) {
  // False tells the caller that the stack was left as it was, which also saves multiplying by an
  // identity matrix.
  if (!(decl.transform_bits & (STYLE_XFORM_TRANSLATE | STYLE_XFORM_SCALE | STYLE_XFORM_ROTATE))) return false;
  xform_multiply(stack, style_decl_transform(decl, cx, cy));
  return true;
}

// ---- Path entries -----------------------------------------------------------

ElementPathEntry* path_entry_init(ElementPathEntry* entry, i32 kind_code, u32 id) {
  *entry = ElementPathEntry{};
  entry->kind_code = kind_code;
  entry->id = id;
  return entry;
}

// A full entry is left unchanged and false is returned; a class dropped this way cannot be matched
// by selectors.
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
  // Wraps plain properties in a declaration without transform bits, so merging this rule leaves
  // the target's transform alone.
  StyleDecl decl;
  style_decl_init(&decl);
  decl.props = props;
  return stylesheet_append(sheet, sel, decl);
}

u64 stylesheet_append(StyleSheet* sheet, const Selector& sel, const StyleDecl& decl) {
  if (sheet->rule_count >= STYLESHEET_MAX_RULES) {
    sheet->overflows++;
    // The capacity doubles as the failure value, since valid indices end one below it. Callers
    // must test for it before passing the result to stylesheet_rule, which does not check its
    // index.
    return STYLESHEET_MAX_RULES;
  }
  u64 index = sheet->rule_count++;
  sheet->rules[index].selector = sel;
  sheet->rules[index].decl = decl;
  return index;
}

u64 stylesheet_rule_count(const StyleSheet* sheet) { return sheet->rule_count; }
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

// Merges all matching rules into target, from the lowest specificity to the highest, so the
// strongest is written last. Values already in target act as the weakest layer, so it must be
// initialised beforehand.
void stylesheet_cascade(const StyleSheet* sheet, const ElementPathEntry* path, u64 length, StyleDecl* target) {
  // Sized for a full sheet, so the matches always fit and nothing is allocated; order holds rule
  // indices and weight their specificities in parallel.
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
      // The tie test on the rule index is needed because swaps can reorder equals. Weights 100,
      // 100, 1 for rules 0, 1, 2 become the order 2, 1, 0 after the first swap; the test then
      // picks rule 0 next, giving 2, 0, 1.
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
