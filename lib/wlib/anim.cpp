/*
 * Times hover and press animations in a fixed slot table and logs the corner radius used for each
 * widget type. A start claims or restarts a slot. Each advance then turns elapsed ticks into a
 * progress from 0 to 1000, damages the widget when that number moved, and frees a finished slot
 * one call later. The radius half looks up a variant's radius and passes it to a trace that skips
 * repeats until the next reset. Both halves keep their state in g_anim.
 */
#include "lib/wlib/anim.h"

#include "lib/theme/shape.h"
#include "lib/wlib/bridge.h"
#include "lib/wlib/trace_lines.h"
#include "lib/wlib/widgets.h"
#include "lib/wlib/window.h"

namespace {

struct AnimTables {
  u64 slot[WLIB_ANIM_SLOTS][WLIB_ANIM_FIELDS];
  // One past the highest slot that may be busy, not a count: with only slot 3 running it is 4.
  u64 in_use;
  u64 traced[WLIB_RADIUS_TYPES];  // variant + 1, 0 = none this pass
  u64 trace_lines;
  u8 uitrace;
};

AnimTables g_anim;

constexpr const char* RADIUS_TYPE_NAMES[WLIB_RADIUS_TYPES] = {
    "knopf", "feld", "liste", "karte", "menue", "reiter", "kachel",
    "bahn",  "griff", "tafel", "haken", "auswahl", "tabelle", "leiste",
};

// A slot stores only the widget's number, so it is checked against the current count at each step;
// a number out of range falls back to the window.
void anim_damage(const u64* s) {
  u64 widget = s[ANIM_WIDGET];
  if (widget < WLIB_WIDGETS && widget < wlib_widget_count())
    wlib_widget_damage(widget);
  else
    wlib_damage_reset(s[ANIM_WINDOW]);
}

// The canvas shows its owner's pixels as they are, whatever its hover or
// press state: a step of its animation would repaint nothing new.
bool shows_state(u64 widget) { return !(widget < wlib_widget_count() && wd_get(widget, WD_KIND) == WK_CANVAS); }

}  // namespace

// Kind, window and widget together are the key: a second start for the same key restarts its slot
// from 0 instead of taking another. With no slot free the result is WLIB_ANIM_SLOTS, which is not
// a valid index.
u64 wlib_anim_start(u64 kind, u64 window, u64 widget, u64 duration_class, u64 value) {
  u64 chosen = WLIB_ANIM_SLOTS;
  for (u64 i = 0; i < g_anim.in_use; ++i) {
    const u64* s = g_anim.slot[i];
    if (s[ANIM_STATE] != ANIM_FREE && s[ANIM_KIND] == kind && s[ANIM_WINDOW] == window && s[ANIM_WIDGET] == widget) {
      chosen = i;
      break;
    }
  }
  if (chosen == WLIB_ANIM_SLOTS) {
    for (u64 i = 0; i < WLIB_ANIM_SLOTS && chosen == WLIB_ANIM_SLOTS; ++i)
      if (g_anim.slot[i][ANIM_STATE] == ANIM_FREE) chosen = i;
    if (chosen == WLIB_ANIM_SLOTS) return WLIB_ANIM_SLOTS;
  }
  if (chosen >= g_anim.in_use) g_anim.in_use = chosen + 1;
  u64 d = theme_motion_ms(duration_class);
  u64* s = g_anim.slot[chosen];
  s[ANIM_STATE] = ANIM_RUNNING;
  s[ANIM_START] = wlib_ticks();
  // Milliseconds become ticks of 10 ms: 120 gives 12. The minimum of 1 keeps the division in
  // wlib_anim_advance away from zero.
  s[ANIM_DURATION] = d / 10 ? d / 10 : 1;
  s[ANIM_VALUE] = value;
  s[ANIM_KIND] = kind;
  s[ANIM_WINDOW] = window;
  s[ANIM_WIDGET] = widget;
  s[ANIM_PROGRESS] = 0;
  // Finished rather than free, so the caller can still read progress 1000 until the next advance
  // releases the slot.
  if (d == 0 || !shows_state(widget)) {
    s[ANIM_PROGRESS] = 1000;
    s[ANIM_STATE] = ANIM_FINISHED;
  }
  return chosen;
}

u64 wlib_anim_advance() {
  if (g_anim.in_use == 0) return 0;
  u64 now = wlib_ticks();
  u64 running = 0;
  for (u64 i = 0; i < g_anim.in_use; ++i) {
    u64* s = g_anim.slot[i];
    if (s[ANIM_STATE] == ANIM_FINISHED) {
      s[ANIM_STATE] = ANIM_FREE;
      continue;
    }
    if (s[ANIM_STATE] != ANIM_RUNNING) continue;
    u64 p;
    // Tested first because the unsigned difference would wrap. With a duration of 12, 3 ticks
    // after the start give 3 * 1000 / 12 = 250.
    if (now <= s[ANIM_START])
      p = 0;
    else if (now - s[ANIM_START] < s[ANIM_DURATION])
      p = (now - s[ANIM_START]) * 1000 / s[ANIM_DURATION];
    else
      p = 1000;
    if (p != s[ANIM_PROGRESS]) {
      s[ANIM_PROGRESS] = p;
      anim_damage(s);
      if (wlib_trace_on()) wlib_trace_anim(s[ANIM_KIND], s[ANIM_WIDGET], p, s[ANIM_DURATION]);
    }
    if (p < 1000)
      ++running;
    else
      s[ANIM_STATE] = ANIM_FINISHED;
  }
  while (g_anim.in_use > 0 && g_anim.slot[g_anim.in_use - 1][ANIM_STATE] == ANIM_FREE) --g_anim.in_use;
  // Slots that finished in this call are not counted, so 0 can come back while in_use is above 0;
  // one more call frees them.
  return running;
}

// Neither accessor checks its indices.
u64 wlib_anim_get(u64 slot, u64 field) { return g_anim.slot[slot][field]; }
void wlib_anim_set(u64 slot, u64 field, u64 value) { g_anim.slot[slot][field] = value; }
u64 wlib_anim_in_use() { return g_anim.in_use; }

// ---------------------------------------------------------------------------
// Radius

u64 wlib_radius_of_variant(u64 variant) {
  switch (variant) {
    case RADIUS_PANEL: return theme_metric(METRIC_RADIUS_PANEL);
    case RADIUS_BUTTON: return theme_metric(METRIC_RADIUS_BUTTON);
    case RADIUS_INPUT: return theme_metric(METRIC_RADIUS_INPUT);
    // Larger than any real half side, so it counts on the painter to clamp it: an 80 by 24 box
    // ends up with 12.
    case RADIUS_PILL: return RADIUS_PILL_PX;
    default: return 0;
  }
}

const char* wlib_radius_type_name(u64 type) {
  return RADIUS_TYPE_NAMES[type < WLIB_RADIUS_TYPES ? type : RADIUS_TYPE_LEISTE];
}

u64 wlib_radius(u64 type, u64 variant, u64 w, u64 h) {
  u64 r = wlib_radius_of_variant(variant);
  wlib_radius_trace(type, variant, r, w, h);
  return r;
}

void wlib_radius_trace_reset() {
  for (u64& t : g_anim.traced) t = 0;
  g_anim.trace_lines = 0;
  qexb_trace_set(wlib_radius_trace_on());
}

bool wlib_radius_trace_on() {
  if (wlib_trace_on()) return true;
  bool asked = g_anim.uitrace != 0;
  bool present = wlib_marker_file(&g_anim.uitrace, "/etc/uitrace");
  // Only on the first sighting of the marker, since qexb_trace_set also empties the bridge's lists
  // of radii already reported.
  if (!asked && present) qexb_trace_set(true);
  return present;
}

void wlib_radius_trace(u64 type, u64 variant, u64 r, u64 w, u64 h) {
  if (!wlib_radius_trace_on() || type >= WLIB_RADIUS_TYPES || g_anim.trace_lines >= WLIB_RADIUS_TRACE_MAX) return;
  // Just the last variant of a type is remembered, so 2, 3, 2 logs three lines; the line limit
  // bounds such alternation.
  if (g_anim.traced[type] == variant + 1) return;
  g_anim.traced[type] = variant + 1;
  ++g_anim.trace_lines;
  u64 half = (w < h ? w : h) / 2;
  wlib_trace_radius_line(variant, r < half ? r : half, wlib_radius_type_name(type));
}

void wlib_anim_reset_for_tests() { g_anim = AnimTables{}; }
