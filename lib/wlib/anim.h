// Animation slots that repaint a widget while a hover or press change plays
// out, and the corner radius of each radius variant with its per-pass trace.
#pragma once
#include "lib/base/types.h"

constexpr u64 WLIB_ANIM_SLOTS = 16;
constexpr u64 WLIB_ANIM_FIELDS = 8;
constexpr u64 WLIB_RADIUS_TYPES = 14;
constexpr u64 WLIB_RADIUS_TRACE_MAX = 64;  // lines per paint pass
constexpr u64 RADIUS_PILL_PX = 65535;

enum AnimField : u64 {
  ANIM_STATE = 0,
  ANIM_START = 1,
  ANIM_DURATION = 2,
  ANIM_VALUE = 3,
  ANIM_KIND = 4,
  ANIM_WINDOW = 5,
  ANIM_WIDGET = 6,
  ANIM_PROGRESS = 7,
};

enum AnimState : u64 { ANIM_FREE = 0, ANIM_RUNNING = 1, ANIM_FINISHED = 2 };
enum AnimKind : u64 { ANIM_HOVER = 4, ANIM_PRESS = 5 };

enum RadiusVariant : u64 { RADIUS_PANEL = 1, RADIUS_BUTTON = 2, RADIUS_INPUT = 3, RADIUS_PILL = 4 };

enum RadiusType : u64 {
  RADIUS_TYPE_KNOPF = 0,
  RADIUS_TYPE_FELD = 1,
  RADIUS_TYPE_LISTE = 2,
  RADIUS_TYPE_KARTE = 3,
  RADIUS_TYPE_MENUE = 4,
  RADIUS_TYPE_REITER = 5,
  RADIUS_TYPE_KACHEL = 6,
  RADIUS_TYPE_BAHN = 7,
  RADIUS_TYPE_GRIFF = 8,
  RADIUS_TYPE_TAFEL = 9,
  RADIUS_TYPE_HAKEN = 10,
  RADIUS_TYPE_AUSWAHL = 11,
  RADIUS_TYPE_TABELLE = 12,
  RADIUS_TYPE_LEISTE = 13,
};

// An animation of the canvas widget, whose painter copies its owner's pixels
// whatever the widget's state, is over at once, as with motion 0: it damages
// nothing.
u64 wlib_anim_start(u64 kind, u64 window, u64 widget, u64 duration_class, u64 value);
u64 wlib_anim_advance();
u64 wlib_anim_get(u64 slot, u64 field);
void wlib_anim_set(u64 slot, u64 field, u64 value);
u64 wlib_anim_in_use();

u64 wlib_radius(u64 type, u64 variant, u64 w, u64 h);
u64 wlib_radius_of_variant(u64 variant);
const char* wlib_radius_type_name(u64 type);
void wlib_radius_trace_reset();
void wlib_radius_trace(u64 type, u64 variant, u64 r, u64 w, u64 h);
bool wlib_radius_trace_on();

// Tests: slots free, trace state forgotten.
void wlib_anim_reset_for_tests();
