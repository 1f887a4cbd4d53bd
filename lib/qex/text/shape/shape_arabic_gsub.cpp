// The GSUB side of Arabic shaping: building a face's plan for the "arab"
// script and reading its coverage, class and substitution tables.
#include "lib/qex/text/shape/shape_arabic.h"

#include "lib/qex/text/font/font_read.h"

namespace {

// A lookup of this type wraps subtables of another type behind 32-bit offsets. gsub_lookup_type
// and gsub_subtable_offset both unwrap it, so the substitution readers see only the wrapped
// tables.
constexpr u16 LOOKUP_EXTENSION = 7;
constexpr u16 IGNORE_MARKS = 8;
constexpr u16 GLYPH_CLASS_MARK = 3;

// The face's bounds-checked reads, inline: the lookups read the tables
// once per glyph and lookup.
inline u16 rd16(const FontFace* face, u64 offset) { return font_bytes_u16(face->data, face->length, offset); }
inline u32 rd32(const FontFace* face, u64 offset) { return font_bytes_u32(face->data, face->length, offset); }

}  // namespace

// ------------------------------------------------------------------ Plan

void shape_plan_init(ShapePlan* plan) {
  // lookup_count 0 already empties the plan for the readers; the arrays are cleared too so that no
  // entry holds an indeterminate value.
  plan->ready = 0;
  plan->gsub_offset = 0;
  plan->lookup_list = 0;
  plan->glyph_class_def = 0;
  plan->lookup_count = 0;
  for (u32 i = 0; i < SHAPE_PLAN_LOOKUPS; i++) {
    plan->lookup_index[i] = 0;
    plan->lookup_mask[i] = 0;
  }
}

// Keeps the plan sorted by lookup index with each lookup present once. A lookup shared by several
// features collects their masks in one slot, so it runs once per pass. The order matters because
// apply_gsub walks the slots upwards, and OpenType applies lookups in lookup list order, not
// feature order.
void shape_plan_add_lookup(ShapePlan* plan, u16 lookup_index, u32 mask) {
  u64 n = plan->lookup_count;
  for (u64 i = 0; i < n; i++) {
    if (plan->lookup_index[i] == lookup_index) {
      plan->lookup_mask[i] |= mask;
      return;
    }
  }
  // A full plan drops new lookups, but the loop above still merges masks into those it holds.
  if (n >= SHAPE_PLAN_LOOKUPS) return;
  // Insertion from the back: with indices 3 and 9 held, adding 5 moves 9 up a slot and gives 3, 5,
  // 9. Index and mask must move together.
  u64 at = n;
  while (at > 0 && plan->lookup_index[at - 1] > lookup_index) {
    plan->lookup_index[at] = plan->lookup_index[at - 1];
    plan->lookup_mask[at] = plan->lookup_mask[at - 1];
    at--;
  }
  plan->lookup_index[at] = lookup_index;
  plan->lookup_mask[at] = mask;
  plan->lookup_count = n + 1;
}

void shape_plan_add_feature(const FontFace* face, ShapePlan* plan, u64 feature_list, u32 feature_index, u32 mask) {
  if (feature_index >= rd16(face, feature_list)) return;
  // A feature list is a 16-bit count followed by 6-byte records of a 4-byte tag and a 16-bit
  // offset, so record i has its offset at 2 + 6 * i + 4. The offset counts from the start of the
  // feature list.
  u64 feature = feature_list + rd16(face, feature_list + 6 + 6 * (u64)feature_index);
  u16 count = rd16(face, feature + 2);
  for (u32 i = 0; i < count; i++) shape_plan_add_lookup(plan, rd16(face, feature + 4 + 2 * (u64)i), mask);
}

// Walks script list, "arab" script, default language system, then features, adding the lookups of
// each feature that has a mask. Only the default language system is read. A false result can also
// come with ready set, when the script exists but yields no lookups; arabic_shape therefore tests
// lookup_count as well and uses the presentation forms.
bool shape_plan_build(const FontFace* face, ShapePlan* plan) {
  // Cleared before the first early return, so a face that fails part way cannot be shaped with the
  // previous face's lookups.
  plan->ready = 0;
  plan->lookup_count = 0;
  if (!face) return false;
  u64 gsub, length;
  if (!font_table_find(face, 'G', 'S', 'U', 'B', &gsub, &length)) return false;
  plan->gsub_offset = gsub;
  u64 script_list = gsub + rd16(face, gsub + 4);
  u64 feature_list = gsub + rd16(face, gsub + 6);
  plan->lookup_list = gsub + rd16(face, gsub + 8);

  u64 script = 0;
  u16 scripts = rd16(face, script_list);
  for (u32 i = 0; i < scripts; i++) {
    u64 record = script_list + 2 + 6 * (u64)i;
    if (otf_tag_equals(face, record, "arab")) script = script_list + rd16(face, record + 4);
  }
  if (!script) return false;
  u16 default_lang = rd16(face, script);
  if (default_lang == 0) return false;
  u64 lang = script + default_lang;

  u16 required = rd16(face, lang + 2);
  // 0xFFFF means there is no required feature. SHAPE_REQUIRED belongs to LIGATURE_MASKS, so these
  // lookups reach Arabic characters whatever their joining form.
  if (required != 0xFFFF) shape_plan_add_feature(face, plan, feature_list, required, SHAPE_REQUIRED);
  u16 features = rd16(face, lang + 4);
  u16 feature_count = rd16(face, feature_list);
  for (u32 i = 0; i < features; i++) {
    u16 index = rd16(face, lang + 6 + 2 * (u64)i);
    // The tag is read straight from the record array, so an index past the count would take its
    // tag from bytes that are not a feature record.
    if (index >= feature_count) continue;
    u32 mask = gsub_feature_mask(face, feature_list + 2 + 6 * (u64)index);
    if (mask) shape_plan_add_feature(face, plan, feature_list, index, mask);
  }

  u64 gdef, gdef_length;
  plan->glyph_class_def = 0;
  if (font_table_find(face, 'G', 'D', 'E', 'F', &gdef, &gdef_length)) {
    // A zero offset means GDEF has no glyph classes. glyph_class_def then stays 0, no glyph counts
    // as a mark, and the ignore-marks flag has no effect.
    u16 class_def = rd16(face, gdef + 4);
    if (class_def) plan->glyph_class_def = gdef + class_def;
  }
  plan->ready = 1;
  return plan->lookup_count > 0;
}

// --------------------------------------------------------------- Readers

bool otf_tag_equals(const FontFace* face, u64 offset, const char tag[4]) {
  // Compared as two big-endian halves: "arab" is 0x6172 followed by 0x6162.
  return rd16(face, offset) == (u16)((u8)tag[0] << 8 | (u8)tag[1]) &&
         rd16(face, offset + 2) == (u16)((u8)tag[2] << 8 | (u8)tag[3]);
}

u32 gsub_feature_mask(const FontFace* face, u64 tag_offset) {
  static const struct {
    char tag[5];
    u32 mask;
  } features[] = {{"isol", SHAPE_ISOL}, {"fina", SHAPE_FINA}, {"init", SHAPE_INIT},
                  {"medi", SHAPE_MEDI}, {"rlig", SHAPE_RLIG}, {"liga", SHAPE_LIGA}};
  // Features with other tags give 0, and shape_plan_build leaves them out of the plan.
  for (const auto& f : features)
    if (otf_tag_equals(face, tag_offset, f.tag)) return f.mask;
  return 0;
}

// The glyph's position in a coverage table, or -1 when it is not covered or the format is unknown.
// Both formats are binary searches over [lo, hi) and rely on the table being sorted; the interval
// shrinks at each step, so the search ends even on damaged data.
i32 otf_coverage_index(const FontFace* face, u64 coverage, u32 glyph) {
  u16 format = rd16(face, coverage);
  u32 lo = 0, hi = rd16(face, coverage + 2);
  if (format == 1) {
    while (lo < hi) {
      u32 mid = (lo + hi) / 2;
      u32 g = rd16(face, coverage + 4 + 2 * (u64)mid);
      if (glyph < g) hi = mid;
      else if (glyph > g) lo = mid + 1;
      else return (i32)mid;
    }
    return -1;
  }
  if (format == 2) {
    while (lo < hi) {
      u32 mid = (lo + hi) / 2;
      u64 record = coverage + 4 + 6 * (u64)mid;
      u32 start = rd16(face, record), end = rd16(face, record + 2);
      // Range ends are inclusive. For a range 40 to 49 whose first coverage index is 12, glyph 43
      // gives 12 + 3 = 15.
      if (glyph < start) hi = mid;
      else if (glyph > end) lo = mid + 1;
      else return (i32)(rd16(face, record + 4) + (glyph - start));
    }
    return -1;
  }
  return -1;
}

namespace {

constexpr u64 GLYPH_IDS = 65536;  // a class definition names 16-bit glyph ids

// The glyphs of one face that its class definition makes marks, as bits:
// the class definition is searched for every glyph of every text otherwise.
// Taken once per face, for the face's glyph ids, by the search itself.
struct MarkBits {
  const FontFace* face;
  u64 generation;  // font_face_generation when taken
  u64 class_def;
  u32 glyphs;      // ids below this are in the bits
  u64 bits[GLYPH_IDS / 64];
};

MarkBits g_marks;

// Holds one face at a time: a change of face, generation or class definition refills all the bits.
// The generation is compared as well as the pointer, since equal pointers alone do not show that
// the face is unchanged.
const MarkBits& marks_of(const FontFace* face, const ShapePlan* plan) {
  u64 class_def = plan->glyph_class_def;
  if (g_marks.face == face && g_marks.generation == font_face_generation() && g_marks.class_def == class_def)
    return g_marks;
  g_marks.face = face;
  g_marks.generation = font_face_generation();
  g_marks.class_def = class_def;
  // Capped at the capacity of bits, so the fill loop and the lookup in gdef_is_mark stay inside
  // the array.
  g_marks.glyphs = face->glyph_count < GLYPH_IDS ? (u32)face->glyph_count : (u32)GLYPH_IDS;
  for (u64& w : g_marks.bits) w = 0;
  // Glyph 130 lands in word 2, bit 2. This has to call the searching version, because gdef_is_mark
  // would come back here.
  for (u32 g = 0; g < g_marks.glyphs; g++)
    if (gdef_is_mark_searched(face, plan, g)) g_marks.bits[g / 64] |= 1ull << (g % 64);
  return g_marks;
}

}  // namespace

bool gdef_is_mark(const FontFace* face, const ShapePlan* plan, u32 glyph) {
  u64 class_def = plan->glyph_class_def;
  if (!class_def) return false;
  const MarkBits& m = marks_of(face, plan);
  // Ids past the face's glyph count have no bit, so they are searched to keep the two functions in
  // agreement.
  if (glyph >= m.glyphs) return gdef_is_mark_searched(face, plan, glyph);
  return (m.bits[glyph / 64] >> (glyph % 64)) & 1;
}

bool gdef_is_mark_searched(const FontFace* face, const ShapePlan* plan, u32 glyph) {
  u64 class_def = plan->glyph_class_def;
  if (!class_def) return false;
  u16 format = rd16(face, class_def);
  if (format == 1) {
    u32 start = rd16(face, class_def + 2), count = rd16(face, class_def + 4);
    // The test against start comes first, since the unsigned subtraction would wrap for a smaller
    // glyph.
    if (glyph < start || glyph - start >= count) return false;
    return rd16(face, class_def + 6 + 2 * (u64)(glyph - start)) == GLYPH_CLASS_MARK;
  }
  if (format == 2) {
    u32 lo = 0, hi = rd16(face, class_def + 2);
    while (lo < hi) {
      u32 mid = (lo + hi) / 2;
      u64 record = class_def + 4 + 6 * (u64)mid;
      u32 start = rd16(face, record), end = rd16(face, record + 2);
      if (glyph < start) hi = mid;
      else if (glyph > end) lo = mid + 1;
      else return rd16(face, record + 4) == GLYPH_CLASS_MARK;
    }
  }
  return false;
}

// Turns a plan slot into the lookup's offset in the face's data. The slot must be below
// lookup_count; it is not checked here.
u64 gsub_lookup_offset(const FontFace* face, const ShapePlan* plan, u64 slot) {
  return plan->lookup_list + rd16(face, plan->lookup_list + 2 + 2 * (u64)plan->lookup_index[slot]);
}

u16 gsub_lookup_type(const FontFace* face, const ShapePlan* plan, u64 slot) {
  u64 lookup = gsub_lookup_offset(face, plan, slot);
  u16 type = rd16(face, lookup);
  // An extension lookup's real type stands in its subtables, and the format requires them all to
  // agree, so the first one decides. Without subtables the type stays LOOKUP_EXTENSION, which
  // apply_gsub passes over.
  if (type == LOOKUP_EXTENSION && rd16(face, lookup + 4) > 0) {
    u64 sub = lookup + rd16(face, lookup + 6);
    return rd16(face, sub + 2);
  }
  return type;
}

bool gsub_lookup_ignores_marks(const FontFace* face, const ShapePlan* plan, u64 slot) {
  return (rd16(face, gsub_lookup_offset(face, plan, slot) + 2) & IGNORE_MARKS) != 0;
}

u64 gsub_subtable_offset(const FontFace* face, u64 lookup, u32 j) {
  u64 sub = lookup + rd16(face, lookup + 6 + 2 * (u64)j);
  // The 32-bit offset counts from the extension subtable itself, not from the lookup.
  if (rd16(face, lookup) == LOOKUP_EXTENSION) sub += rd32(face, sub + 4);
  return sub;
}

void gsub_lookup_view(const FontFace* face, const ShapePlan* plan, u64 slot, GsubLookupView* view) {
  u64 lookup = gsub_lookup_offset(face, plan, slot);
  view->lookup = lookup;
  view->ignore_marks = gsub_lookup_ignores_marks(face, plan, slot) ? 1 : 0;
  view->subtables = rd16(face, lookup + 4);
  // subtables keeps the full count while only the first GSUB_VIEW_SUBTABLES offsets are stored, so
  // readers must go through view_subtable rather than index sub directly.
  for (u32 j = 0; j < view->subtables && j < GSUB_VIEW_SUBTABLES; j++) {
    u64 sub = gsub_subtable_offset(face, lookup, j);
    view->sub[j] = sub;
    view->coverage[j] = sub + rd16(face, sub + 2);
  }
}

namespace {

// Subtable j of a view: kept, or read anew past the view's capacity.
inline u64 view_subtable(const FontFace* face, const GsubLookupView* view, u32 j, u64* coverage) {
  if (j < GSUB_VIEW_SUBTABLES) {
    *coverage = view->coverage[j];
    return view->sub[j];
  }
  u64 sub = gsub_subtable_offset(face, view->lookup, j);
  *coverage = sub + rd16(face, sub + 2);
  return sub;
}

}  // namespace

// The first subtable that both covers the glyph and has an entry for it decides. A glyph without a
// substitute comes back unchanged, so the caller can store the result unconditionally.
u32 gsub_view_single_subst(const FontFace* face, const GsubLookupView* view, u32 glyph) {
  for (u32 j = 0; j < view->subtables; j++) {
    u64 coverage;
    u64 sub = view_subtable(face, view, j, &coverage);
    i32 index = otf_coverage_index(face, coverage, glyph);
    if (index < 0) continue;
    u16 format = rd16(face, sub);
    if (format == 1) return (glyph + rd16(face, sub + 4)) & 0xFFFF;  // deltaGlyphID, modulo 65536
    if (format == 2 && (u32)index < rd16(face, sub + 4)) return rd16(face, sub + 6 + 2 * (u64)index);
  }
  return glyph;
}

u32 gsub_single_subst(const FontFace* face, const ShapePlan* plan, u64 slot, u32 glyph) {
  GsubLookupView view;
  gsub_lookup_view(face, plan, slot, &view);
  return gsub_view_single_subst(face, &view, glyph);
}

// Uses the same coverage and set count tests as gsub_view_ligature_subst, so false means that
// function would return 0 for this glyph. True promises only a ligature set, not a match.
bool gsub_view_starts_ligature(const FontFace* face, const GsubLookupView* view, u32 glyph) {
  for (u32 j = 0; j < view->subtables; j++) {
    u64 coverage;
    u64 sub = view_subtable(face, view, j, &coverage);
    i32 index = otf_coverage_index(face, coverage, glyph);
    if (index >= 0 && (u32)index < rd16(face, sub + 4)) return true;
  }
  return false;
}

// Tries the ligatures of the first glyph's set in table order and takes the first whose components
// all match, so a font's longer ligatures win only when listed first. A return of 0 leaves
// consumed unwritten, and components may hold positions from a failed attempt.
u32 gsub_view_ligature_subst(const FontFace* face, const ShapePlan* plan, const GsubLookupView* view,
                             const u32* glyphs, const u8* skip, u64 count, u64 position, u32* components,
                             u32 component_limit, u32* consumed) {
  bool ignore_marks = view->ignore_marks;
  u32 glyph = glyphs[position];
  for (u32 j = 0; j < view->subtables; j++) {
    u64 coverage;
    u64 sub = view_subtable(face, view, j, &coverage);
    i32 index = otf_coverage_index(face, coverage, glyph);
    if (index < 0 || (u32)index >= rd16(face, sub + 4)) continue;
    u64 set = sub + rd16(face, sub + 6 + 2 * (u64)index);
    u16 ligatures = rd16(face, set);
    for (u32 l = 0; l < ligatures; l++) {
      u64 lig = set + rd16(face, set + 2 + 2 * (u64)l);
      u32 c = rd16(face, lig + 2);
      // The count includes the first glyph, which coverage has already matched: c = 3 means two
      // more glyphs to compare and two entries in components.
      if (c == 0 || c - 1 > component_limit) continue;
      u64 at = position;
      bool ok = true;
      for (u32 k = 1; k < c && ok; k++) {
        // Steps over glyphs already taken into a ligature and, if the lookup says so, over marks.
        // Skipped marks are not recorded in components, so the caller keeps drawing them.
        do {
          at++;
        } while (at < count && (skip[at] || (ignore_marks && gdef_is_mark(face, plan, glyphs[at]))));
        ok = at < count && glyphs[at] == rd16(face, lig + 4 + 2 * (u64)(k - 1));
        if (ok) components[k - 1] = (u32)at;
      }
      if (!ok) continue;
      *consumed = c - 1;
      return rd16(face, lig);
    }
  }
  return 0;
}

// Builds a fresh view on each call; apply_gsub keeps its views in g_lookups instead, to avoid
// rereading the offsets for every glyph.
u32 gsub_ligature_subst(const FontFace* face, const ShapePlan* plan, u64 slot, const u32* glyphs, const u8* skip,
                        u64 count, u64 position, u32* components, u32 component_limit, u32* consumed) {
  GsubLookupView view;
  gsub_lookup_view(face, plan, slot, &view);
  return gsub_view_ligature_subst(face, plan, &view, glyphs, skip, count, position, components, component_limit,
                                  consumed);
}
