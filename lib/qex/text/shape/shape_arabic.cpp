// Arabic shaping: mirroring, joining forms, and the two ways of applying
// them (the face's GSUB lookups, or the presentation forms).
#include "lib/qex/text/shape/shape_arabic.h"

namespace {

constexpr u32 LAM = 0x0644;
constexpr u16 LOOKUP_SINGLE = 1;
constexpr u16 LOOKUP_LIGATURE = 4;
constexpr u32 LIGATURE_MASKS = SHAPE_RLIG | SHAPE_LIGA | SHAPE_REQUIRED;

bool joins_preceding(u8 t) { return t == JOIN_R || t == JOIN_D || t == JOIN_C; }
bool joins_following(u8 t) { return t == JOIN_L || t == JOIN_D || t == JOIN_C; }

u32 glyph_of(const FontFace* face, u32 cp) { return face ? font_glyph_index(face, cp) : 0; }

// Answers of one lookup per glyph id, remembered: direct-mapped by the id's
// low bits, key = id + 1 (0: empty).
constexpr u64 MEMO_SLOTS = 256;
constexpr u64 MEMO_FROM_COUNT = 64;  // shorter texts map their characters without one

struct GlyphMemo {
  u32 key[MEMO_SLOTS];
  u32 value[MEMO_SLOTS];
};

// The memo's answer for glyph g, computed by f(g) on a miss.
template <typename F>
inline u32 memo_get(GlyphMemo* m, u32 g, F f) {
  if (!m || g == 0xFFFFFFFF) return f(g);  // key g + 1 must not read as empty
  u64 k = g & (MEMO_SLOTS - 1);
  if (m->key[k] == g + 1) return m->value[k];
  u32 v = f(g);
  m->key[k] = g + 1;
  m->value[k] = v;
  return v;
}

// The lookups of the last face's plan as applied: each one's type and view,
// and what it answered for the glyphs met so far. Texts shaped one after the
// other (a label, a word at a time) meet the same lookups and glyphs again;
// an answer depends on the face, the lookup and the glyph alone.
struct PlanLookups {
  const FontFace* face;
  u64 generation;  // font_face_generation when taken
  u64 lookup_list;
  u64 lookup_count;
  u8 taken[SHAPE_PLAN_LOOKUPS];
  u16 type[SHAPE_PLAN_LOOKUPS];
  GsubLookupView view[SHAPE_PLAN_LOOKUPS];
  GlyphMemo memo[SHAPE_PLAN_LOOKUPS];
};

PlanLookups g_lookups;

// Slot `slot` of the plan, its view and memo taken on first use.
u64 plan_slot(const FontFace* face, const ShapePlan* plan, u64 slot) {
  PlanLookups& l = g_lookups;
  if (l.face != face || l.generation != font_face_generation() || l.lookup_list != plan->lookup_list ||
      l.lookup_count != plan->lookup_count) {
    l.face = face;
    l.generation = font_face_generation();
    l.lookup_list = plan->lookup_list;
    l.lookup_count = plan->lookup_count;
    for (u8& t : l.taken) t = 0;
  }
  if (!l.taken[slot]) {
    l.type[slot] = gsub_lookup_type(face, plan, slot);
    gsub_lookup_view(face, plan, slot, &l.view[slot]);
    for (u32& k : l.memo[slot].key) k = 0;
    l.taken[slot] = 1;
  }
  return slot;
}

void apply_gsub(const FontFace* face, const ShapePlan* plan, u64 count, u32* glyphs, u8* skip, const u8* forms,
                u32* components) {
  u64 slots = plan->lookup_count < SHAPE_PLAN_LOOKUPS ? plan->lookup_count : SHAPE_PLAN_LOOKUPS;
  auto is_mark = [&](u32 g) { return gdef_is_mark(face, plan, g); };
  for (u64 slot = 0; slot < slots; slot++) {
    u32 mask = plan->lookup_mask[slot];
    plan_slot(face, plan, slot);
    u16 type = g_lookups.type[slot];
    if (type != LOOKUP_SINGLE && type != LOOKUP_LIGATURE) continue;
    const GsubLookupView& view = g_lookups.view[slot];
    GlyphMemo* memo = &g_lookups.memo[slot];
    bool ignore_marks = view.ignore_marks != 0;
    for (u64 i = 0; i < count; i++) {
      if (forms[i] == SHAPE_FORM_NONE || skip[i]) continue;
      if (!(mask & LIGATURE_MASKS) && !(mask & arabic_form_mask(forms[i]))) continue;
      if (type == LOOKUP_SINGLE) {
        if (ignore_marks && is_mark(glyphs[i])) continue;
        glyphs[i] = memo_get(memo, glyphs[i], [&](u32 g) { return gsub_view_single_subst(face, &view, g); });
      } else {
        // Most glyphs start no ligature: the memo remembers which do.
        if (!memo_get(memo, glyphs[i], [&](u32 g) { return gsub_view_starts_ligature(face, &view, g) ? 1u : 0u; }))
          continue;
        u32 consumed = 0;
        u32 lig = gsub_view_ligature_subst(face, plan, &view, glyphs, skip, count, i, components,
                                           SHAPE_LIGATURE_COMPONENTS, &consumed);
        if (!lig) continue;
        glyphs[i] = lig;
        for (u32 k = 0; k < consumed; k++) skip[components[k]] = 1;
      }
    }
  }
}

void apply_fallback(const CharPropsTable* table, const FontFace* face, const u32* cps, u64 count, u32* glyphs,
                    u8* skip, const u8* forms, u64* missing) {
  for (u64 i = 0; i < count; i++) {
    u8 form = forms[i];
    if (form > FORM_MEDIAL || skip[i]) continue;
    if (cps[i] == LAM && (form == FORM_INITIAL || form == FORM_MEDIAL)) {
      u64 next = i + 1;
      while (next < count && char_joining_type(table, cps[next]) == JOIN_T) next++;
      if (next < count) {
        // A lam that joins the letter after it: the ligature's final form
        // after a joining letter, its isolated form otherwise.
        u32 lig = char_arabic_ligature(table, LAM, cps[next], form == FORM_MEDIAL ? 1 : 0);
        if (lig) {
          u32 g = glyph_of(face, lig);
          if (g) {
            glyphs[i] = g;
            skip[next] = 1;
            continue;
          }
          (*missing)++;
        }
      }
    }
    if (form == FORM_ISOLATED) continue;
    u32 presentation = char_arabic_form(table, cps[i], form);
    u32 g = presentation ? glyph_of(face, presentation) : 0;
    if (g) glyphs[i] = g;
    else (*missing)++;
  }
}

}  // namespace

u32 arabic_form_mask(u8 form) {
  switch (form) {
    case FORM_ISOLATED: return SHAPE_ISOL;
    case FORM_FINAL: return SHAPE_FINA;
    case FORM_INITIAL: return SHAPE_INIT;
    case FORM_MEDIAL: return SHAPE_MEDI;
    default: return 0;
  }
}

u64 arabic_joining_forms(const CharPropsTable* table, const u32* cps, const u8* classes, u64 count, u8* forms) {
  u64 arabic = 0;
  bool in_arabic = false;
  for (u64 i = 0; i < count; i++) {
    u8 type = char_joining_type(table, cps[i]);
    if (classes[i] == BIDI_AL) {
      forms[i] = SHAPE_FORM_UNJOINED;
      arabic++;
      in_arabic = true;
    } else if (type == JOIN_T && in_arabic) {
      forms[i] = SHAPE_FORM_UNJOINED;
    } else {
      forms[i] = SHAPE_FORM_NONE;
      if (type != JOIN_T) in_arabic = false;
    }
  }
  if (arabic == 0) return 0;

  for (u64 i = 0; i < count; i++) {
    if (forms[i] == SHAPE_FORM_NONE) continue;
    u8 type = char_joining_type(table, cps[i]);
    if (type != JOIN_R && type != JOIN_L && type != JOIN_D) continue;
    u8 prev = JOIN_U, next = JOIN_U;
    for (u64 k = i; k-- > 0;) {
      u8 t = char_joining_type(table, cps[k]);
      if (t != JOIN_T) {
        prev = t;
        break;
      }
    }
    for (u64 k = i + 1; k < count; k++) {
      u8 t = char_joining_type(table, cps[k]);
      if (t != JOIN_T) {
        next = t;
        break;
      }
    }
    bool join_prev = joins_preceding(type) && joins_following(prev);
    bool join_next = joins_following(type) && joins_preceding(next);
    forms[i] = join_prev ? (join_next ? FORM_MEDIAL : FORM_FINAL) : (join_next ? FORM_INITIAL : FORM_ISOLATED);
  }
  return arabic;
}

int arabic_shape(const CharPropsTable* table, const FontFace* face, const ShapePlan* plan, bool use_gsub,
                 const u32* cps, const u8* classes, const u8* levels, u64 count, u32* glyphs, u8* skip, u8* forms,
                 u32* components, u64* missing) {
  // The glyph of each character after mirroring, remembered per code point
  // and direction in a long text.
  GlyphMemo memo_store;
  GlyphMemo* memo = count >= MEMO_FROM_COUNT ? &memo_store : nullptr;
  if (memo)
    for (u64 k = 0; k < MEMO_SLOTS; k++) memo->key[k] = 0;
  auto glyph_after_mirroring = [&](u32 key) {
    u32 cp = key >> 1;
    if (key & 1) {
      u32 mirrored = char_mirror(table, cp);
      if (mirrored != cp && glyph_of(face, mirrored) != 0) cp = mirrored;
    }
    return glyph_of(face, cp);
  };
  for (u64 i = 0; i < count; i++) {
    skip[i] = 0;
    u32 key = cps[i] << 1 | (levels[i] & 1);
    glyphs[i] = cps[i] < 0x80000000u ? memo_get(memo, key, glyph_after_mirroring)
                                     : glyph_of(face, cps[i]);  // never mirrored: no such character
  }
  if (arabic_joining_forms(table, cps, classes, count, forms) == 0) return SHAPE_NOTHING;
  if (use_gsub && face && plan && plan->ready && plan->lookup_count > 0) {
    apply_gsub(face, plan, count, glyphs, skip, forms, components);
    return SHAPE_GSUB;
  }
  apply_fallback(table, face, cps, count, glyphs, skip, forms, missing);
  return SHAPE_FALLBACK;
}
