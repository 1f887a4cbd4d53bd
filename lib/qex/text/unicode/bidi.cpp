// Index of this file
//   Work area     the layout of the scratch memory by n
//   Predicates    class tests and the first strong character
//   Paragraphs    isolate matching, explicit levels (X1-X8), level runs and
//                 isolating run sequences (BD7, BD13), implicit levels (I1, I2)
//   Sequences     sos and eos (X10), weak rules (W1-W7), brackets (N0), N1, N2
//   Lines         L1 and L2
#include "lib/qex/text/unicode/bidi.h"

#include <cstring>

// ---------------------------------------------------------------- Work area
//
// Offsets in bytes for n characters:
//   0        matching PDI of each character (u32, BIDI_NO_INDEX when none)
//   4n       matched-PDI flag per character (u8)
//   5n       first character of each level run (u32 per run)
//   9n       last kept character of each level run (u32 per run)
//   13n      run number of each character that begins a run (u32, else BIDI_NO_INDEX)
//   17n      the current isolating run sequence: character indexes (u32)
//   21n      bracket pairs of the current sequence: (open, close) positions (u32 pairs)
//   25n      directional status stack: (level, override, isolate) bytes
//   25n+384  bracket opener stack: (canonical closing bracket, position) u32 pairs
// The u32 arrays may be unaligned (n odd), so they are read and written by copy.

namespace {

struct Work {
  u8* base;
  u64 n;

  u32 get(u64 offset, u64 i) const {
    u32 v;
    std::memcpy(&v, base + offset + i * 4, 4);
    return v;
  }
  void set(u64 offset, u64 i, u32 v) const { std::memcpy(base + offset + i * 4, &v, 4); }

  u64 match_at() const { return 0; }
  u64 matched_at() const { return 4 * n; }
  u64 run_first_at() const { return 5 * n; }
  u64 run_last_at() const { return 9 * n; }
  u64 run_number_at() const { return 13 * n; }
  u64 sequence_at() const { return 17 * n; }
  u64 pairs_at() const { return 21 * n; }
  u8* stack() const { return base + 25 * n; }
  u64 opener_at() const { return 25 * n + BIDI_STACK_BYTES; }

  u32 match(u64 i) const { return get(match_at(), i); }
  bool matched(u64 i) const { return base[matched_at() + i] != 0; }
  u32 seq(u64 k) const { return get(sequence_at(), k); }
};

static_assert(BIDI_STACK_ENTRIES * 3 <= BIDI_STACK_BYTES);
static_assert(BIDI_OPENER_ENTRIES * 8 == BIDI_OPENER_BYTES);

enum Override : u8 { OVERRIDE_NEUTRAL = 0, OVERRIDE_LTR = 1, OVERRIDE_RTL = 2 };

}  // namespace

u64 bidi_work_size(u64 n) { return (25 * n + 888 + 7) & ~(u64)7; }

BidiContext* bidi_context_init(BidiContext* ctx, const CharPropsTable* table, const u32* code_points, u64 n,
                               u8* classes, u8* resolved, u8* levels, u8* paragraph_levels, u8* work) {
  ctx->table = table;
  ctx->code_points = code_points;
  ctx->count = n;
  ctx->classes = classes;
  ctx->resolved = resolved;
  ctx->levels = levels;
  ctx->paragraph_levels = paragraph_levels;
  ctx->work = work;
  return ctx;
}

// --------------------------------------------------------------- Predicates

int bidi_is_removed(u8 cls) {
  return cls == BIDI_BN || cls == BIDI_LRE || cls == BIDI_LRO || cls == BIDI_RLE || cls == BIDI_RLO ||
         cls == BIDI_PDF;
}

int bidi_is_isolate_initiator(u8 cls) { return cls == BIDI_LRI || cls == BIDI_RLI || cls == BIDI_FSI; }

int bidi_is_neutral_or_isolate(u8 cls) {
  return cls == BIDI_B || cls == BIDI_S || cls == BIDI_WS || cls == BIDI_ON || cls == BIDI_LRI ||
         cls == BIDI_RLI || cls == BIDI_FSI || cls == BIDI_PDI;
}

u8 bidi_strong_direction(u8 cls) {
  if (cls == BIDI_L) return 0;
  if (cls == BIDI_R || cls == BIDI_AL || cls == BIDI_EN || cls == BIDI_AN) return 1;
  return BIDI_NO_DIRECTION;
}

int bidi_first_strong(const u8* classes, u64 from, u64 to, bool stop_at_unmatched_pdi) {
  u64 depth = 0;
  for (u64 i = from; i < to; i++) {
    u8 c = classes[i];
    if (bidi_is_isolate_initiator(c)) {
      depth++;
    } else if (c == BIDI_PDI) {
      if (depth > 0) depth--;
      else if (stop_at_unmatched_pdi) return -1;
    } else if (c == BIDI_B) {
      return -1;
    } else if (depth == 0) {
      if (c == BIDI_L) return 0;
      if (c == BIDI_R || c == BIDI_AL) return 1;
    }
  }
  return -1;
}

int bidi_needs_reorder(const CharPropsTable* table, const u32* code_points, u64 n, u32 mode) {
  if (mode == BIDI_DIR_RTL) return 1;
  for (u64 i = 0; i < n; i++) {
    u8 c = char_bidi_class(table, code_points[i]);
    if (c == BIDI_R || c == BIDI_AL || c == BIDI_AN || c == BIDI_RLE || c == BIDI_RLO || c == BIDI_RLI) return 1;
  }
  return 0;
}

// --------------------------------------------------------------- Paragraphs

namespace {

// Rule BD9: the matching PDI of every isolate initiator.
void match_isolates(const BidiContext* ctx, const Work& w, u64 a, u64 end) {
  const u8* cls = ctx->classes;
  for (u64 i = a; i < end; i++) {
    w.set(w.match_at(), i, BIDI_NO_INDEX);
    w.base[w.matched_at() + i] = 0;
  }
  for (u64 i = a; i < end; i++) {
    if (!bidi_is_isolate_initiator(cls[i])) continue;
    u64 depth = 1;
    for (u64 j = i + 1; j < end; j++) {
      if (bidi_is_isolate_initiator(cls[j])) {
        depth++;
      } else if (cls[j] == BIDI_PDI) {
        if (--depth == 0) {
          w.set(w.match_at(), i, (u32)j);
          w.base[w.matched_at() + j] = 1;
          break;
        }
      } else if (cls[j] == BIDI_B) {
        break;
      }
    }
  }
}

// Rules X1 to X8 over one paragraph.
void explicit_levels(const BidiContext* ctx, const Work& w, u64 a, u64 end, u8 p) {
  const u8* cls = ctx->classes;
  u8* res = ctx->resolved;
  u8* lev = ctx->levels;
  u8* stack = w.stack();
  u32 depth = 1;  // entries on the stack
  stack[0] = p;
  stack[1] = OVERRIDE_NEUTRAL;
  stack[2] = 0;
  u32 overflow_isolates = 0, overflow_embeddings = 0, valid_isolates = 0;

  auto push = [&](u8 level, u8 override_status, u8 isolate) {
    u8* e = stack + depth * 3;
    e[0] = level;
    e[1] = override_status;
    e[2] = isolate;
    depth++;
  };
  auto apply_override = [&](u64 i, u8 override_status) {
    if (override_status == OVERRIDE_LTR) res[i] = BIDI_L;
    else if (override_status == OVERRIDE_RTL) res[i] = BIDI_R;
  };

  for (u64 i = a; i < end; i++) {
    u8 c = cls[i];
    const u8* top = stack + (depth - 1) * 3;
    switch (c) {
      case BIDI_RLE:
      case BIDI_LRE:
      case BIDI_RLO:
      case BIDI_LRO: {
        bool rtl = c == BIDI_RLE || c == BIDI_RLO;
        u8 level = rtl ? bidi_next_odd(top[0]) : bidi_next_even(top[0]);
        lev[i] = top[0];
        res[i] = BIDI_BN;
        if (level <= BIDI_MAX_DEPTH && overflow_isolates == 0 && overflow_embeddings == 0) {
          u8 ovr = c == BIDI_RLO ? OVERRIDE_RTL : c == BIDI_LRO ? OVERRIDE_LTR : OVERRIDE_NEUTRAL;
          push(level, ovr, 0);
        } else if (overflow_isolates == 0) {
          overflow_embeddings++;
        }
        break;
      }
      case BIDI_LRI:
      case BIDI_RLI:
      case BIDI_FSI: {
        lev[i] = top[0];
        apply_override(i, top[1]);
        bool rtl = c == BIDI_RLI;
        if (c == BIDI_FSI) {
          u32 m = w.match(i);
          u64 to = m == BIDI_NO_INDEX ? end : m;
          rtl = bidi_first_strong(cls, i + 1, to, true) == 1;
        }
        u8 level = rtl ? bidi_next_odd(top[0]) : bidi_next_even(top[0]);
        if (level <= BIDI_MAX_DEPTH && overflow_isolates == 0 && overflow_embeddings == 0) {
          valid_isolates++;
          push(level, OVERRIDE_NEUTRAL, 1);
        } else {
          overflow_isolates++;
        }
        break;
      }
      case BIDI_PDI: {
        if (overflow_isolates > 0) {
          overflow_isolates--;
        } else if (valid_isolates > 0) {
          overflow_embeddings = 0;
          while (depth > 1) {
            bool isolate = stack[(depth - 1) * 3 + 2] != 0;
            depth--;
            if (isolate) break;
          }
          valid_isolates--;
        }
        top = stack + (depth - 1) * 3;
        lev[i] = top[0];
        apply_override(i, top[1]);
        break;
      }
      case BIDI_PDF: {
        lev[i] = top[0];
        res[i] = BIDI_BN;
        if (overflow_isolates == 0) {
          if (overflow_embeddings > 0) overflow_embeddings--;
          else if (top[2] == 0 && depth >= 2) depth--;
        }
        break;
      }
      case BIDI_B:
        lev[i] = p;
        break;
      case BIDI_BN:
        lev[i] = top[0];
        break;
      default:
        lev[i] = top[0];
        apply_override(i, top[1]);
        break;
    }
  }
}

void resolve_sequence(const BidiContext* ctx, const Work& w, u64 m, u64 a, u64 end, u8 p);

void resolve_paragraph(const BidiContext* ctx, u64 a, u64 end, u8 p) {
  Work w{ctx->work, ctx->count};
  const u8* cls = ctx->classes;
  u8* res = ctx->resolved;
  u8* lev = ctx->levels;

  match_isolates(ctx, w, a, end);
  explicit_levels(ctx, w, a, end, p);

  // Level runs over the kept characters (BD7).
  u64 runs = 0;
  u8 run_level = 0;
  for (u64 i = a; i < end; i++) w.set(w.run_number_at(), i, BIDI_NO_INDEX);
  for (u64 i = a; i < end; i++) {
    if (res[i] == BIDI_BN) continue;
    if (runs > 0 && lev[i] == run_level) {
      w.set(w.run_last_at(), runs - 1, (u32)i);
      continue;
    }
    w.set(w.run_first_at(), runs, (u32)i);
    w.set(w.run_last_at(), runs, (u32)i);
    w.set(w.run_number_at(), i, (u32)runs);
    run_level = lev[i];
    runs++;
  }

  // Isolating run sequences (BD13), each resolved once gathered.
  for (u64 r = 0; r < runs; r++) {
    if (w.matched(w.get(w.run_first_at(), r))) continue;
    u64 m = 0;
    u64 run = r;
    for (;;) {
      u32 first = w.get(w.run_first_at(), run), last = w.get(w.run_last_at(), run);
      for (u64 i = first; i <= last; i++) {
        if (res[i] != BIDI_BN) w.set(w.sequence_at(), m++, (u32)i);
      }
      if (!bidi_is_isolate_initiator(cls[last])) break;
      u32 pdi = w.match(last);
      if (pdi == BIDI_NO_INDEX) break;
      u32 next = w.get(w.run_number_at(), pdi);
      if (next == BIDI_NO_INDEX) break;
      run = next;
    }
    resolve_sequence(ctx, w, m, a, end, p);
  }

  // Implicit levels (I1, I2).
  for (u64 i = a; i < end; i++) {
    u8 c = res[i];
    if (c == BIDI_BN) continue;
    if ((lev[i] & 1) == 0) {
      if (c == BIDI_R) lev[i] += 1;
      else if (c == BIDI_AN || c == BIDI_EN) lev[i] += 2;
    } else if (c == BIDI_L || c == BIDI_EN || c == BIDI_AN) {
      lev[i] += 1;
    }
  }

  // Removed characters take the level of the kept character before them.
  u8 last_level = p;
  for (u64 i = a; i < end; i++) {
    if (res[i] == BIDI_BN) lev[i] = last_level;
    else last_level = lev[i];
  }
}

}  // namespace

namespace {

// A paragraph of one strong direction alone: every character of class L, or
// every one of class R or AL, with non-spacing marks after the first. The
// rules then leave every character that direction (W1 gives a mark its
// letter's class, W3 makes AL an R), and its level is the paragraph level
// raised to that direction's parity (I1, I2). False for any other paragraph.
bool resolve_uniform(const BidiContext* ctx, u64 a, u64 end, u8 p) {
  const u8* cls = ctx->classes;
  if (a >= end || cls[a] == BIDI_NSM) return false;
  u8 dir = cls[a] == BIDI_L ? BIDI_L : BIDI_R;
  for (u64 i = a; i < end; i++) {
    u8 c = cls[i];
    bool same = c == BIDI_NSM || (dir == BIDI_L ? c == BIDI_L : c == BIDI_R || c == BIDI_AL);
    if (!same) return false;
  }
  u8 level = (u8)(p + ((p & 1) != (dir == BIDI_R ? 1 : 0)));
  for (u64 i = a; i < end; i++) {
    ctx->resolved[i] = dir;
    ctx->levels[i] = level;
  }
  return true;
}

u8 resolve_all(BidiContext* ctx, u32 mode, bool shortcut) {
  u64 n = ctx->count;
  for (u64 i = 0; i < n; i++) {
    u8 c = char_bidi_class(ctx->table, ctx->code_points[i]);
    ctx->classes[i] = c;
    ctx->resolved[i] = c;
    ctx->levels[i] = 0;
  }
  u8 first_level = 0;
  for (u64 a = 0; a < n;) {
    u64 end = a;
    while (end < n && ctx->classes[end] != BIDI_B) end++;
    if (end < n) end++;
    u8 p = 0;
    if (mode == BIDI_DIR_RTL) p = 1;
    else if (mode == BIDI_DIR_AUTO) p = bidi_first_strong(ctx->classes, a, end, false) == 1 ? 1 : 0;
    if (!shortcut || !resolve_uniform(ctx, a, end, p)) resolve_paragraph(ctx, a, end, p);
    for (u64 i = a; i < end; i++) ctx->paragraph_levels[i] = p;
    if (a == 0) first_level = p;
    a = end;
  }
  return first_level;
}

}  // namespace

u8 bidi_resolve_paragraphs(BidiContext* ctx, u32 mode) { return resolve_all(ctx, mode, true); }
u8 bidi_resolve_paragraphs_in_full(BidiContext* ctx, u32 mode) { return resolve_all(ctx, mode, false); }

// ---------------------------------------------------------------- Sequences

namespace {

u8 class_of_direction(u8 dir) { return dir ? BIDI_R : BIDI_L; }

// Rule N0 over the sequence of m characters.
void resolve_brackets(const BidiContext* ctx, const Work& w, u64 m, u8 sos, u8 level) {
  u8* res = ctx->resolved;
  const u8* cls = ctx->classes;
  u64 openers = 0, pairs = 0;
  const u64 op_at = w.opener_at(), pair_at = w.pairs_at();

  for (u64 k = 0; k < m; k++) {
    u32 i = w.seq(k);
    if (res[i] != BIDI_ON) continue;
    u32 cp = ctx->code_points[i];
    u8 type = char_bracket_type(ctx->table, cp);
    if (type == BRACKET_OPEN) {
      if (openers == BIDI_OPENER_ENTRIES) break;
      w.set(op_at, openers * 2, char_bracket_canonical(ctx->table, char_bracket_pair(ctx->table, cp)));
      w.set(op_at, openers * 2 + 1, (u32)k);
      openers++;
    } else if (type == BRACKET_CLOSE) {
      u32 canonical = char_bracket_canonical(ctx->table, cp);
      for (u64 s = openers; s-- > 0;) {
        if (w.get(op_at, s * 2) != canonical) continue;
        u32 open = w.get(op_at, s * 2 + 1);
        u64 at = pairs;  // keep the list sorted by opening position
        while (at > 0 && w.get(pair_at, (at - 1) * 2) > open) {
          w.set(pair_at, at * 2, w.get(pair_at, (at - 1) * 2));
          w.set(pair_at, at * 2 + 1, w.get(pair_at, (at - 1) * 2 + 1));
          at--;
        }
        w.set(pair_at, at * 2, open);
        w.set(pair_at, at * 2 + 1, (u32)k);
        pairs++;
        openers = s;
        break;
      }
    }
  }

  u8 e = level & 1, o = e ^ 1;
  for (u64 q = 0; q < pairs; q++) {
    u32 open = w.get(pair_at, q * 2), close = w.get(pair_at, q * 2 + 1);
    bool has_e = false, has_o = false;
    for (u32 k = open + 1; k < close; k++) {
      u8 d = bidi_strong_direction(res[w.seq(k)]);
      if (d == e) {
        has_e = true;
        break;
      }
      if (d == o) has_o = true;
    }
    u8 dir;
    if (has_e) {
      dir = e;
    } else if (has_o) {
      u8 before = sos;
      for (u32 k = open; k-- > 0;) {
        u8 d = bidi_strong_direction(res[w.seq(k)]);
        if (d != BIDI_NO_DIRECTION) {
          before = d;
          break;
        }
      }
      dir = before == o ? o : e;
    } else {
      continue;
    }
    u8 c = class_of_direction(dir);
    const u32 brackets[2] = {open, close};
    for (u32 bracket : brackets) {
      res[w.seq(bracket)] = c;
      for (u64 k = bracket + 1; k < m && cls[w.seq(k)] == BIDI_NSM; k++) res[w.seq(k)] = c;
    }
  }
}

void resolve_sequence(const BidiContext* ctx, const Work& w, u64 m, u64 a, u64 end, u8 p) {
  if (m == 0) return;
  u8* res = ctx->resolved;
  const u8* cls = ctx->classes;
  const u8* lev = ctx->levels;
  auto at = [&](u64 k) -> u8& { return res[w.seq(k)]; };

  // sos and eos (X10).
  u32 first = w.seq(0), last = w.seq(m - 1);
  u8 level = lev[first];
  u8 before = p, after = p;
  for (u64 i = first; i-- > a;) {
    if (res[i] != BIDI_BN) {
      before = lev[i];
      break;
    }
  }
  if (!bidi_is_isolate_initiator(cls[last])) {
    for (u64 i = last + 1; i < end; i++) {
      if (res[i] != BIDI_BN) {
        after = lev[i];
        break;
      }
    }
  }
  u8 sos = (level > before ? level : before) & 1;
  u8 eos = (level > after ? level : after) & 1;

  // W1: marks take the class before them.
  for (u64 k = 0; k < m; k++) {
    if (at(k) != BIDI_NSM) continue;
    if (k == 0) {
      at(k) = class_of_direction(sos);
    } else {
      u8 prev = at(k - 1);
      at(k) = (bidi_is_isolate_initiator(prev) || prev == BIDI_PDI) ? (u8)BIDI_ON : prev;
    }
  }
  // W2: European numbers after Arabic letters become Arabic numbers.
  u8 strong = class_of_direction(sos);
  for (u64 k = 0; k < m; k++) {
    u8 c = at(k);
    if (c == BIDI_L || c == BIDI_R || c == BIDI_AL) strong = c;
    else if (c == BIDI_EN && strong == BIDI_AL) at(k) = BIDI_AN;
  }
  // W3
  for (u64 k = 0; k < m; k++) {
    if (at(k) == BIDI_AL) at(k) = BIDI_R;
  }
  // W4: single separators between numbers.
  for (u64 k = 1; k + 1 < m; k++) {
    u8 c = at(k), l = at(k - 1), r = at(k + 1);
    if (c == BIDI_ES && l == BIDI_EN && r == BIDI_EN) at(k) = BIDI_EN;
    else if (c == BIDI_CS && l == r && (l == BIDI_EN || l == BIDI_AN)) at(k) = l;
  }
  // W5: terminators next to European numbers.
  for (u64 k = 0; k < m;) {
    if (at(k) != BIDI_ET) {
      k++;
      continue;
    }
    u64 e = k;
    while (e < m && at(e) == BIDI_ET) e++;
    if ((k > 0 && at(k - 1) == BIDI_EN) || (e < m && at(e) == BIDI_EN)) {
      for (u64 j = k; j < e; j++) at(j) = BIDI_EN;
    }
    k = e;
  }
  // W6
  for (u64 k = 0; k < m; k++) {
    u8 c = at(k);
    if (c == BIDI_ES || c == BIDI_ET || c == BIDI_CS) at(k) = BIDI_ON;
  }
  // W7: European numbers after L become L.
  strong = class_of_direction(sos);
  for (u64 k = 0; k < m; k++) {
    u8 c = at(k);
    if (c == BIDI_L || c == BIDI_R) strong = c;
    else if (c == BIDI_EN && strong == BIDI_L) at(k) = BIDI_L;
  }

  resolve_brackets(ctx, w, m, sos, level);

  // N1, N2: runs of neutrals take the surrounding direction or the level's.
  for (u64 k = 0; k < m;) {
    if (!bidi_is_neutral_or_isolate(at(k))) {
      k++;
      continue;
    }
    u64 e = k;
    while (e < m && bidi_is_neutral_or_isolate(at(e))) e++;
    u8 dir_before = k == 0 ? sos : bidi_strong_direction(at(k - 1));
    u8 dir_after = e == m ? eos : bidi_strong_direction(at(e));
    u8 dir = (dir_before == dir_after && dir_before != BIDI_NO_DIRECTION) ? dir_before : (level & 1);
    for (u64 j = k; j < e; j++) at(j) = class_of_direction(dir);
    k = e;
  }
}

}  // namespace

// -------------------------------------------------------------------- Lines

void bidi_line_levels(const BidiContext* ctx, u64 start, u64 end, u8* out) {
  if (end > ctx->count) end = ctx->count;
  if (start > end) start = end;
  for (u64 i = start; i < end; i++) out[i - start] = ctx->levels[i];
  bool trailing = true;
  for (u64 i = end; i-- > start;) {
    u8 c = ctx->classes[i];
    if (c == BIDI_S || c == BIDI_B) {
      out[i - start] = ctx->paragraph_levels[i];
      trailing = true;
    } else if (c == BIDI_WS || bidi_is_isolate_initiator(c) || c == BIDI_PDI || bidi_is_removed(c)) {
      if (trailing) out[i - start] = ctx->paragraph_levels[i];
    } else {
      trailing = false;
    }
  }
}

void bidi_reorder_line(const u8* line_levels, u64 count, u32* order) {
  u8 highest = 0, lowest_odd = 0xFF;
  for (u64 i = 0; i < count; i++) {
    order[i] = (u32)i;
    u8 l = line_levels[i];
    if (l > highest) highest = l;
    if ((l & 1) && l < lowest_odd) lowest_odd = l;
  }
  if (lowest_odd == 0xFF) return;
  for (u32 level = highest; level >= lowest_odd; level--) {
    for (u64 i = 0; i < count;) {
      if (line_levels[order[i]] < level) {
        i++;
        continue;
      }
      u64 j = i;
      while (j < count && line_levels[order[j]] >= level) j++;
      for (u64 x = i, y = j - 1; x < y; x++, y--) {
        u32 t = order[x];
        order[x] = order[y];
        order[y] = t;
      }
      i = j;
    }
  }
}
