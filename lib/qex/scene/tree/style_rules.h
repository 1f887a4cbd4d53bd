// Style rules and their cascade. A rule is a Selector and a StyleDecl; a
// StyleSheet holds up to 64 of them in the order they were added. A node is
// described by the path of ElementPathEntry records from the root down to it;
// every rule that matches the path contributes its declared properties in
// order of specificity, and inheritance from the parent completes the result.
// A StyleDecl is also a node's computed style. Fixed-size records without
// pointers; nothing allocates.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/geom.h"
#include "lib/qex/scene/tree/style.h"

struct TransformStack;

constexpr u64 STYLESHEET_MAX_RULES = 64;
constexpr u64 SELECTOR_MAX_CLASSES = 4;
constexpr u64 PATH_ENTRY_MAX_CLASSES = 8;

// Selector wildcards.
constexpr i32 SELECTOR_ANY_KIND = -1;
constexpr u32 SELECTOR_ANY_ID = 0;
constexpr u32 SELECTOR_ANY_STATE = 255;

// Kind codes: a widget node's widget type (0..22); every other node kind k
// is 1000 + k (1001 box, 1002 text, 1003 and 1004 image, 1006 scroll).
constexpr i32 KIND_CODE_NODE_BASE = 1000;

// Transform bits of a declaration.
constexpr u32 STYLE_XFORM_TRANSLATE = 2;
constexpr u32 STYLE_XFORM_SCALE = 4;
constexpr u32 STYLE_XFORM_ROTATE = 8;

struct Selector {
  i32 kind;  // SELECTOR_ANY_KIND or a kind code
  u32 id;    // 0 any
  u32 classes[SELECTOR_MAX_CLASSES];  // the subject carries them all
  u64 class_count;
  u32 state;  // visual state, 255 any
  // Descendant part: some ancestor (not the subject) matches all three.
  i32 ancestor_kind;  // -1 any
  u32 ancestor_id;    // 0 any
  u32 ancestor_class;  // 0 none required
  u32 has_ancestor;    // not 0: the descendant part applies
};

struct ElementPathEntry {
  i32 kind_code;
  u32 id;
  u32 classes[PATH_ENTRY_MAX_CLASSES];
  u64 class_count;
  u32 state;
};

struct StyleDecl {
  StyleProps props;  // declared properties, set bits included
  double translate_x, translate_y;  // canvas pixels
  double scale_x, scale_y;          // about the node's centre
  double rotate;                    // degrees about the node's centre
  u32 transform_bits;
};

struct StyleRule {
  Selector selector;
  StyleDecl decl;
};

// Has no initialiser: the owner sets rule_count (and overflows) to 0.
struct StyleSheet {
  StyleRule rules[STYLESHEET_MAX_RULES];
  u64 rule_count;
  u64 overflows;  // refused rules
};

// Selectors.
Selector selector_init();
Selector selector_for_id(u32 id);
Selector selector_for_class(u32 cls);
Selector selector_with_state(Selector sel, u32 state);
// 10000 for an id, 100 per class, 100 for a state, 1 for a kind; the
// descendant part adds 10000, 100 and 1 for its id, class and kind.
i64 selector_specificity(const Selector& sel);
// The subject is the last entry of the path; an empty path never matches.
bool selector_matches(const Selector& sel, const ElementPathEntry* path, u64 length);

// Declarations.
StyleDecl* style_decl_init(StyleDecl* decl);
// Any of the bits set in the transform bits (transform) or the property bits.
bool style_decl_has(const StyleDecl& decl, u32 bits, bool transform);
// Copies every property group the source sets into the target.
void style_decl_merge(StyleDecl* target, const StyleDecl& source);
// Copies the inherited properties (text colour, font size, font slot, line
// height, direction) that the parent sets and the child does not.
void style_decl_inherit(StyleDecl* child, const StyleDecl& parent);
// The declared transform about the centre: translation, then rotation, then
// scale, whatever the order of the bits; points are scaled first. The
// identity when no transform bit is set.
Affine style_decl_transform(const StyleDecl& decl, double cx, double cy);
// Multiplies the stack by that transform and answers true; false, with the
// stack unchanged, when the declaration sets no transform bit.
bool style_decl_apply_transform(const StyleDecl& decl, TransformStack* stack, double cx, double cy);

// Path entries.
ElementPathEntry* path_entry_init(ElementPathEntry* entry, i32 kind_code, u32 id);
// False when the entry already holds 8 classes.
bool path_entry_add_class(ElementPathEntry* entry, u32 cls);
void path_entry_set_state(ElementPathEntry* entry, u32 state);
bool path_entry_has_class(const ElementPathEntry* entry, u32 cls);

// The sheet. Adding returns the new rule's index, or STYLESHEET_MAX_RULES when
// the sheet is full (the overflow counter then grows and the sheet is unchanged).
u64 stylesheet_add_rule(StyleSheet* sheet, const Selector& sel, const StyleProps& props);
u64 stylesheet_append(StyleSheet* sheet, const Selector& sel, const StyleDecl& decl);
u64 stylesheet_rule_count(const StyleSheet* sheet);
const StyleRule& stylesheet_rule(const StyleSheet* sheet, u64 index);
const StyleDecl& stylesheet_rule_decl(const StyleSheet* sheet, u64 index);
bool stylesheet_rule_matches(const StyleSheet* sheet, u64 index, const ElementPathEntry* path, u64 length);
// Merges every matching rule into the target, lowest specificity first and,
// between equals, in the order the rules were added.
void stylesheet_cascade(const StyleSheet* sheet, const ElementPathEntry* path, u64 length, StyleDecl* target);
