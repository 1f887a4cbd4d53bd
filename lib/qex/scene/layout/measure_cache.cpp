// Keys and entries of the measure, style and arrange cache. Every computed key
// that comes out 0 becomes 1, since 0 means no key.
#include "lib/qex/scene/layout/measure_cache.h"

#include <bit>
#include <initializer_list>

#include "lib/base/mem.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/paint/paint_ctx.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/qex/scene/tree/scene_units.h"

namespace {

// Starting values that keep the kinds of key apart: the same numbers hashed as a sheet, a
// container or an arrangement run through different chains.
constexpr u64 SHEET_SEED = 20823;
constexpr u64 ENVIRONMENT_SEED = 7;
constexpr u64 CONTAINER_SEED = 45253;
constexpr u64 LEAF_SUBTREE_KEY = 7855;
constexpr u64 ARRANGE_SEED = 6768;

u64 nonzero(u64 k) { return k ? k : 1; }

// Doubles enter the keys by bit pattern, with no tolerance, so 0.0 and -0.0 give different keys.
u64 bits_of(double x) { return std::bit_cast<u64>(x); }

u64 ptr_id(const void* p) { return u64(reinterpret_cast<uintptr_t>(p)); }

// Truncates toward zero, so the sign stays: 3.75 gives 0.75 and -2.25 gives -0.25. The value must
// fit in an i64.
double frac(double v) { return v - double(i64(v)); }

void store_rect(MeasureCacheEntry* e, double x, double y, double w, double h) {
  e->arranged_x = x;
  e->arranged_y = y;
  e->arranged_width = w;
  e->arranged_height = h;
}

}  // namespace

// The hash lengths start at the full record sizes. The functions that use them cap them at those
// sizes, so a larger value cannot read past a record.
MeasureCache* cache_init(MeasureCache* c) {
  *c = MeasureCache{};
  c->widget_hash_length = sizeof(WidgetNode);
  c->theme_hash_length = sizeof(i64) * UITHEME_METRIC_COUNT;
  c->declaration_hash_length = sizeof(StyleDecl);
  return c;
}

// Mixing depends on order, so callers must feed fields in a fixed sequence. Equal arguments give 0
// (a ^ v is 0), which is one way a finished key can come out 0 and need nonzero().
u64 cache_mix(u64 a, u64 v) {
  u64 t = (a ^ v) * 0x9e3779b97f4a7c15ull;
  return t ^ (t >> 29);
}

u64 cache_mix_double(u64 a, double x) { return cache_mix(a, bits_of(x)); }

// The length goes in first, so trailing zero bytes still change the result, and a null pointer
// hashes as its length alone. Words are assembled byte by byte, which makes the result independent
// of alignment and host byte order.
u64 cache_hash_bytes(u64 seed, const void* bytes, u64 n) {
  u64 h = cache_mix(seed, n);
  if (!bytes) return h;
  const u8* b = static_cast<const u8*>(bytes);
  u64 i = 0;
  for (; i + 8 <= n; i += 8) {
    u64 w = 0;
    for (u64 k = 0; k < 8; ++k) w |= u64(b[i + k]) << (8 * k);
    h = cache_mix(h, w);
  }
  // The tail word is mixed even when it is empty. With 11 bytes, the loop takes 8 and the last 3
  // fill the low 24 bits here; with 16, a zero word is mixed.
  u64 w = 0;
  for (u64 k = 0; i + k < n; ++k) w |= u64(b[i + k]) << (8 * k);
  return cache_mix(h, w);
}

// The array is allocated on first use, and null means that allocation failed. An index past the
// end lands on the last slot, so callers that need an entry of their own for a node test the range
// first.
MeasureCacheEntry* cache_entry(MeasureCache* c, u64 index) {
  if (index >= CACHE_MAX_ENTRIES) index = CACHE_MAX_ENTRIES - 1;
  if (!c->entries) {
    c->entries = static_cast<MeasureCacheEntry*>(mem_alloc_pages(CACHE_MAX_ENTRIES * sizeof(MeasureCacheEntry)));
    if (!c->entries) return nullptr;
    c->entry_stride = sizeof(MeasureCacheEntry);
    c->prepared_count = 0;
  }
  // Entries below prepared_count are initialised. Asking for index 5 first prepares 0 to 5; asking
  // for 3 afterwards changes nothing, so stored results survive.
  for (; c->prepared_count <= index; ++c->prepared_count) {
    MeasureCacheEntry* e = &c->entries[c->prepared_count];
    *e = MeasureCacheEntry{};
    style_decl_init(&e->declaration);
  }
  return &c->entries[index];
}

u64 cache_sheet_key(const SceneTree* tree, const StyleSheet* sheet) {
  u64 n = sheet ? sheet->rule_count : 0;
  if (n > STYLESHEET_MAX_RULES) n = STYLESHEET_MAX_RULES;
  u64 k = cache_mix(cache_mix(SHEET_SEED, n), tree->reference_width);
  const MeasureCache* c = tree->measure_cache;
  // A single rule is hashed as selector plus declaration, the latter limited by
  // declaration_hash_length; longer sheets are hashed as whole rule records.
  if (n == 1) {
    u64 len = c ? c->declaration_hash_length : sizeof(StyleDecl);
    if (len > sizeof(StyleDecl)) len = sizeof(StyleDecl);
    k = cache_hash_bytes(k, &sheet->rules[0].selector, sizeof(Selector));
    k = cache_hash_bytes(k, &sheet->rules[0].decl, len);
  } else if (n > 1) {
    k = cache_hash_bytes(k, sheet->rules, n * sizeof(StyleRule));
  }
  return nonzero(k);
}

// Seeding with the parent's key makes the result stand for the whole chain of ancestors, so a
// state or class change higher up also changes the keys below it.
u64 cache_path_key(u64 parent_key, const ElementPathEntry& e) {
  u64 k = cache_mix(parent_key, u64(i64(e.kind_code)));
  k = cache_mix(k, e.id);
  k = cache_mix(k, e.state);
  k = cache_mix(k, e.class_count);
  for (u64 i = 0; i < e.class_count && i < PATH_ENTRY_MAX_CLASSES; ++i) k = cache_mix(k, e.classes[i]);
  return nonzero(k);
}

// On a miss, out is left untouched and nothing is counted; the miss is counted when
// cache_style_store saves the computed style.
bool cache_style_lookup(MeasureCache* c, u64 node, u64 key, StyleDecl* out) {
  MeasureCacheEntry* e = cache_entry(c, node);
  if (!e || e->style_key != key) return false;
  *out = e->declaration;
  ++c->style_hits;
  return true;
}

void cache_style_store(MeasureCache* c, u64 node, u64 key, const StyleDecl& decl) {
  MeasureCacheEntry* e = cache_entry(c, node);
  if (!e) return;
  e->style_key = key;
  e->declaration = decl;
  ++c->style_misses;
}

// Leaf and container keys both start from environment_key, so this must run before measuring
// whenever theme metrics, scale, font or reference width may have changed. The font counts by
// address, not by content.
void cache_refresh_environment(MeasureCache* c, const SceneTree* tree, const PaintContext* pc) {
  u64 len = c->theme_hash_length;
  if (len > sizeof(i64) * UITHEME_METRIC_COUNT) len = sizeof(i64) * UITHEME_METRIC_COUNT;
  u64 k = cache_hash_bytes(ENVIRONMENT_SEED, pc->theme ? pc->theme->metrics : nullptr, pc->theme ? len : 0);
  k = cache_mix_double(k, scene_scale(pc, 1000));
  k = cache_mix(k, ptr_id(pc->draw ? draw_font(pc->draw) : nullptr));
  k = cache_mix(k, tree->reference_width);
  c->environment_key = k;
}

bool cache_measure_leaf(MeasureCache* c, SceneTree* tree, const PaintContext* pc, u64 node, double* w, double* h) {
  const SceneNode* n = &tree->nodes[node];
  WidgetNode copy = n->widget;
  // Position and size are results of layout; left in, they would make a widget miss just because
  // it had moved.
  copy.x = copy.y = copy.width = copy.height = 0;
  copy.measured_width = copy.measured_height = 0;
  u64 len = c->widget_hash_length < sizeof copy ? c->widget_hash_length : sizeof copy;
  u64 k = cache_hash_bytes(c->environment_key, &copy, len);
  k = cache_hash_bytes(k, n->widget.text, n->widget.text_length);
  const StyleProps& s = n->widget.style.props;
  if ((s.set_bits & STYLE_FONT_SLOT) && pc->draw) k = cache_mix(k, ptr_id(draw_font_slot(pc->draw, s.font_slot)));
  k = cache_mix(k, n->kind);
  k = cache_mix(k, n->max_lines);
  k = cache_mix_double(k, n->wrap_width);
  k = cache_mix_double(k, n->fixed_width);
  k = cache_mix_double(k, n->fixed_height);
  k = nonzero(k);
  // Kept on a miss too, because cache_store_leaf files its result under this key. The store must
  // therefore come before the next leaf is looked up.
  c->last_measure_key = k;
  MeasureCacheEntry* e = node < CACHE_MAX_ENTRIES ? cache_entry(c, node) : nullptr;
  if (!e || e->measure_key != k) {
    ++c->measure_misses;
    return false;
  }
  ++c->measure_hits;
  *w = e->measured_width;
  *h = e->measured_height;
  // A hit skips measuring, so the line count that measuring would have set is restored to both
  // node and widget.
  if (n->max_lines && n->widget.text_length) {
    tree->nodes[node].line_count = e->line_count;
    widget_set_line_count(&tree->nodes[node].widget, e->line_count);
  }
  return true;
}

void cache_store_leaf(MeasureCache* c, SceneTree* tree, u64 node, double w, double h) {
  MeasureCacheEntry* e = node < CACHE_MAX_ENTRIES ? cache_entry(c, node) : nullptr;
  if (!e) return;
  e->measure_key = c->last_measure_key;
  e->measured_width = w;
  e->measured_height = h;
  e->line_count = tree->nodes[node].line_count;
}

// Returns 0, meaning no key, for too many children or a node outside the cache. The children's
// measured sizes and subtree keys go in, so they must be up to date before this call.
u64 cache_container_key(MeasureCache* c, SceneTree* tree, u64 node) {
  const SceneNode* n = &tree->nodes[node];
  if (n->child_count > FLEX_MAX_ITEMS || node >= CACHE_MAX_ENTRIES) return 0;
  const FlexContainer& f = n->container;
  u64 k = cache_mix(c->environment_key, CONTAINER_SEED);
  k = cache_mix(k, n->kind);
  for (i64 v : {i64(f.direction), i64(f.justify), i64(f.align_items), i64(f.align_content), i64(f.wrap), f.gap_main,
                f.gap_cross, f.padding_left, f.padding_top, f.padding_right, f.padding_bottom})
    k = cache_mix(k, u64(v));
  k = cache_mix_double(k, n->fixed_width);
  k = cache_mix_double(k, n->fixed_height);
  for (u64 i = n->first_child; i != SCENE_NONE; i = tree->nodes[i].next_sibling) {
    const SceneNode* ch = &tree->nodes[i];
    MeasureCacheEntry* e = cache_entry(c, i);
    if (!e) return 0;
    k = cache_mix(k, i);
    k = cache_mix_double(k, ch->measured_width);
    k = cache_mix_double(k, ch->measured_height);
    for (u64 v : {u64(ch->flex_basis), ch->flex_grow, ch->flex_shrink, u64(ch->flex_min), u64(ch->flex_max),
                  u64(ch->align_self), ch->max_lines, e->subtree_key})
      k = cache_mix(k, v);
  }
  return nonzero(k);
}

bool cache_lookup_container(MeasureCache* c, u64 node, u64 key, double* w, double* h) {
  MeasureCacheEntry* e = cache_entry(c, node);
  if (!e || e->measure_key != key) {
    ++c->subtree_misses;
    return false;
  }
  ++c->subtree_hits;
  *w = e->measured_width;
  *h = e->measured_height;
  return true;
}

// Shares the measure fields with leaf entries but leaves line_count alone. The miss was already
// counted by the lookup.
void cache_store_container(MeasureCache* c, u64 node, u64 key, double w, double h) {
  MeasureCacheEntry* e = cache_entry(c, node);
  if (!e) return;
  e->measure_key = key;
  e->measured_width = w;
  e->measured_height = h;
}

// A subtree key of 0 keeps cache_arrange from reusing the node's layout and makes
// cache_shift_subtree arrange it anew.
void cache_store_subtree_key(MeasureCache* c, u64 node, u64 key) {
  if (node >= CACHE_MAX_ENTRIES) return;
  if (MeasureCacheEntry* e = cache_entry(c, node)) e->subtree_key = key;
}

// True means the children were moved into place and need no layout; false means the caller must
// arrange them. The node's own rectangle is recorded in the entry here, not written to the node.
bool cache_arrange(MeasureCache* c, SceneTree* tree, PaintContext* pc, u64 node, double x, double y, double w,
                   double h) {
  MeasureCacheEntry* e = node < CACHE_MAX_ENTRIES ? cache_entry(c, node) : nullptr;
  if (!e) return false;
  const SceneNode* n = &tree->nodes[node];
  u64 key = 0;
  if (e->subtree_key && n->child_count) {
    key = cache_mix(e->subtree_key, ARRANGE_SEED);
    key = cache_mix_double(key, w);
    key = cache_mix_double(key, h);
    // Only the fraction of the position counts, so a move by whole pixels can reuse the layout.
    // From x 10.25 to 30.25 the key matches and the children shift by 20; at 30.5 it differs.
    key = cache_mix_double(key, frac(x));
    key = cache_mix_double(key, frac(y));
    key = nonzero(key);
  }
  if (key && key == e->arrange_key) {
    ++c->arrange_hits;
    // The shift is measured from the previous rectangle, so it must be taken before store_rect
    // overwrites it.
    double dx = x - e->arranged_x, dy = y - e->arranged_y;
    for (u64 i = n->first_child; i != SCENE_NONE; i = tree->nodes[i].next_sibling)
      cache_shift_subtree(c, tree, pc, i, dx, dy);
    store_rect(e, x, y, w, h);
    return true;
  }
  ++c->arrange_misses;
  e->arrange_key = key;
  store_rect(e, x, y, w, h);
  return false;
}

void cache_shift_subtree(MeasureCache* c, SceneTree* tree, PaintContext* pc, u64 node, double dx, double dy) {
  MeasureCacheEntry* e = node < CACHE_MAX_ENTRIES ? cache_entry(c, node) : nullptr;
  if (!e) return;
  double x = e->arranged_x + dx, y = e->arranged_y + dy;
  // Without a subtree key the old layout below cannot be relied on, so the node is arranged in
  // full at its shifted position with its old size.
  if (e->subtree_key == 0) {
    scene_arrange_node(tree, pc, node, x, y, e->arranged_width, e->arranged_height);
    return;
  }
  SceneNode* n = &tree->nodes[node];
  n->x = x;
  n->y = y;
  n->width = e->arranged_width;
  n->height = e->arranged_height;
  widget_set_rect(&n->widget, x, y, n->width, n->height);
  // The entry moves with the node, so the next shift starts from the current position. The arrange
  // key can stay, as a whole-pixel shift keeps the fraction.
  e->arranged_x = x;
  e->arranged_y = y;
  for (u64 i = n->first_child; i != SCENE_NONE; i = tree->nodes[i].next_sibling)
    cache_shift_subtree(c, tree, pc, i, dx, dy);
}
