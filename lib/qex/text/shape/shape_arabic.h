// Arabic shaping: glyphs for the characters of a text after the bidi levels
// are known. Characters at odd levels are mirrored (rule L4 of UAX #9); joining
// Arabic letters take their contextual forms from the joining types; then the
// face's own OpenType GSUB lookups for the "arab" script are applied, or, for
// a face without them, the Unicode presentation forms and lam ligatures of
// the character data table.
//
// The GSUB plan of a face is built once per face change. Every font read goes
// through the face's bounds-checked reads, so damaged offsets read zeros.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/text/unicode/chardata.h"
#include "lib/qex/text/font/font_face.h"

constexpr u32 SHAPE_PLAN_LOOKUPS = 48;          // lookups kept per plan; more are dropped
constexpr u32 SHAPE_LIGATURE_COMPONENTS = 16;   // component limit of a ligature match
constexpr u8 SHAPE_FORM_NONE = 0xFF;            // not an Arabic character
constexpr u8 SHAPE_FORM_UNJOINED = 0xFE;        // Arabic, without a contextual form

// Feature masks of the plan's lookups.
enum ShapeFeature : u32 {
  SHAPE_ISOL = 1,
  SHAPE_FINA = 2,
  SHAPE_INIT = 4,
  SHAPE_MEDI = 8,
  SHAPE_RLIG = 16,
  SHAPE_LIGA = 32,
  SHAPE_REQUIRED = 64,  // the language system's required feature
};

// Result of arabic_shape.
enum ShapeResult : int {
  SHAPE_NOTHING = 0,   // no AL character: glyphs mapped and mirrored only
  SHAPE_GSUB = 1,      // the face's lookups were applied
  SHAPE_FALLBACK = 2,  // presentation forms from the character data
};

// The GSUB plan of one face.
struct ShapePlan {
  u64 ready;             // 1 once the "arab" script's default language system was found
  u64 gsub_offset;
  u64 lookup_list;
  u64 glyph_class_def;   // GDEF GlyphClassDef, 0 when none
  u64 lookup_count;
  u16 lookup_index[SHAPE_PLAN_LOOKUPS];  // ascending
  u32 lookup_mask[SHAPE_PLAN_LOOKUPS];
};

void shape_plan_init(ShapePlan* plan);
// True when the plan holds at least one lookup.
bool shape_plan_build(const FontFace* face, ShapePlan* plan);
void shape_plan_add_feature(const FontFace* face, ShapePlan* plan, u64 feature_list, u32 feature_index, u32 mask);
void shape_plan_add_lookup(ShapePlan* plan, u16 lookup_index, u32 mask);
inline bool shape_plan_ready(const ShapePlan* plan) { return plan->ready != 0; }
inline u64 shape_plan_lookup_count(const ShapePlan* plan) { return plan->lookup_count; }
inline u32 shape_plan_lookup_mask(const ShapePlan* plan, u64 slot) {
  return slot < plan->lookup_count && slot < SHAPE_PLAN_LOOKUPS ? plan->lookup_mask[slot] : 0;
}

// Shapes count characters. glyphs (tagged ids as font_glyph_index gives),
// skip flags (1: taken into an earlier ligature, not drawn) and forms
// (ArabicForm, SHAPE_FORM_UNJOINED or SHAPE_FORM_NONE) are written;
// components is scratch of SHAPE_LIGATURE_COMPONENTS entries; missing counts
// failed presentation-form lookups. Returns a ShapeResult.
int arabic_shape(const CharPropsTable* table, const FontFace* face, const ShapePlan* plan, bool use_gsub,
                 const u32* code_points, const u8* classes, const u8* levels, u64 count, u32* glyphs, u8* skip,
                 u8* forms, u32* components, u64* missing);
// Contextual forms from the joining types; returns the number of AL characters.
u64 arabic_joining_forms(const CharPropsTable* table, const u32* code_points, const u8* classes, u64 count,
                         u8* forms);
u32 arabic_form_mask(u8 form);

// OpenType readers on the face's data.
bool otf_tag_equals(const FontFace* face, u64 offset, const char tag[4]);
u32 gsub_feature_mask(const FontFace* face, u64 tag_offset);
i32 otf_coverage_index(const FontFace* face, u64 coverage, u32 glyph);
// Whether the class definition makes the glyph a mark: answered from the
// face's marks taken once as bits (gdef_is_mark), or by searching the class
// definition (gdef_is_mark_searched); both give the same answer.
bool gdef_is_mark(const FontFace* face, const ShapePlan* plan, u32 glyph);
bool gdef_is_mark_searched(const FontFace* face, const ShapePlan* plan, u32 glyph);
u64 gsub_lookup_offset(const FontFace* face, const ShapePlan* plan, u64 slot);
u16 gsub_lookup_type(const FontFace* face, const ShapePlan* plan, u64 slot);
bool gsub_lookup_ignores_marks(const FontFace* face, const ShapePlan* plan, u64 slot);
u64 gsub_subtable_offset(const FontFace* face, u64 lookup, u32 j);
u32 gsub_single_subst(const FontFace* face, const ShapePlan* plan, u64 slot, u32 glyph);

// One lookup of the plan with the offsets of its first subtables read once,
// for applying it to every glyph of a text.
constexpr u32 GSUB_VIEW_SUBTABLES = 16;
struct GsubLookupView {
  u64 lookup;
  u32 subtables;     // all of the lookup's; past GSUB_VIEW_SUBTABLES they are read when used
  u32 ignore_marks;  // 1 when the lookup flag skips marks
  u64 sub[GSUB_VIEW_SUBTABLES];
  u64 coverage[GSUB_VIEW_SUBTABLES];
};
void gsub_lookup_view(const FontFace* face, const ShapePlan* plan, u64 slot, GsubLookupView* view);
u32 gsub_view_single_subst(const FontFace* face, const GsubLookupView* view, u32 glyph);
// True when a subtable of the ligature lookup covers the glyph (a ligature
// may start with it).
bool gsub_view_starts_ligature(const FontFace* face, const GsubLookupView* view, u32 glyph);
u32 gsub_view_ligature_subst(const FontFace* face, const ShapePlan* plan, const GsubLookupView* view,
                             const u32* glyphs, const u8* skip, u64 count, u64 position, u32* components,
                             u32 component_limit, u32* consumed);
// The ligature glyph starting at position, or 0; writes the component
// positions and their number.
u32 gsub_ligature_subst(const FontFace* face, const ShapePlan* plan, u64 slot, const u32* glyphs, const u8* skip,
                        u64 count, u64 position, u32* components, u32 component_limit, u32* consumed);
