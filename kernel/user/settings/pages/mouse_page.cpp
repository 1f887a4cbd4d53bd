#include "kernel/user/settings/pages/mouse_page.h"

#include "kernel/user/settings/build.h"
#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/layout.h"
#include "kernel/user/settings/overview_texts.h"
#include "kernel/user/settings/pages/in_force_page.h"
#include "kernel/user/settings/pages/settings_store.h"
#include "kernel/user/settings/shell_traces.h"
#include "lib/base/msg.h"
#include "lib/base/text.h"
#include "lib/base/trace.h"
#include "lib/qexapp/a11y_nodes.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/controls.h"

MouseSettings mouse = {MOUSE_SPEED_DEFAULT, 0, 0, 0, 0};

namespace {

constexpr u64 SLIDER_W = 200;
constexpr u64 LABEL_W = 150;

// Bus key and value of each kind; any kind above 3 is the frame-rate display.
struct Kind {
  const char* bus_key;
  u64* value;
};
const Kind KINDS[] = {{"mouse.speed", &mouse.speed},
                      {"mouse.accel", &mouse.accel},
                      {"mouse.natural", &mouse.natural},
                      {"mouse.gestures", &mouse.gestures},
                      {"debug.fps", &mouse.fps}};

constexpr StoreStatusKeys STATUS = {"settings.mouse.saved", "settings.mouse.refused",     "settings.mouse.ask",
                                    "settings.mouse.nobus", "settings.mouse.unconfirmed", "settings.mouse.toolarge"};

// Where the service and the file keep each value.
constexpr StoreKey IN_FORCE[] = {{"mouse", "mouse.speed", "speed="},
                                 {"mouse", "mouse.accel", "accel="},
                                 {"mouse", "mouse.natural", "natural="},
                                 {"mouse", "mouse.gestures", "gestures="},
                                 {"debug", "debug.fps", "fps="}};

// The values in force and the file's text under them.
char g_in_force[STORE_IN_FORCE_CAP];

// The number after the first occurrence of the key anywhere in the text;
// none found: the fallback.
u64 number_after(const char* text, const char* key, u64 fallback) {
  i64 at = str_find(text, key);
  return at < 0 ? fallback : str_to_uint(text + at + str_len(key));
}

// A switch is on when the byte after the first occurrence is "t" or "1".
u64 switch_after(const char* text, const char* key) {
  i64 at = str_find(text, key);
  if (at < 0) return 0;
  char c = text[at + (i64)str_len(key)];
  return c == 't' || c == '1' ? 1 : 0;
}

ConfRewrite file_writer(u64) { return mouse_conf_write(); }

u64 on(i32 id) { return control_value(id) != 0 ? 1 : 0; }

void slider_row(i64 card, const char* label_key, i32 id, u64 lo, u64 hi, u64 value, bool percent) {
  i64 row = row_create(card);
  label_sized_create(row, msg_text(label_key), (i64)layout_clamp_width(LABEL_W));
  slider_create(row, id, SLIDER_W, (i64)slider_permille_of((u64)id, lo, hi, value));
  slider_label_set(id, (i64)lo, (i64)hi, percent);
  a11y_name_set(id, msg_text(label_key));
}

}  // namespace

// ---- Values and the file -----------------------------------------------------

void mouse_conf_parse(const char* t) {
  mouse.speed = number_after(t, "speed=", MOUSE_SPEED_DEFAULT);
  mouse.accel = number_after(t, "accel=", 0);
  mouse.natural = switch_after(t, "natural=");
  mouse.gestures = switch_after(t, "gestures=");
  mouse.fps = switch_after(t, "fps=");
}

BusResult mouse_conf_load() {
  BusResult r = settings_in_force(IN_FORCE, MOUSE_CONF, g_in_force, sizeof g_in_force);
  mouse_conf_parse(g_in_force);
  mouse_clamp();
  return r;
}

void mouse_clamp() {
  if (mouse.speed < MOUSE_SPEED_MIN) mouse.speed = MOUSE_SPEED_MIN;
  if (mouse.speed > MOUSE_SPEED_MAX) mouse.speed = MOUSE_SPEED_MAX;
  if (mouse.accel > MOUSE_ACCEL_MAX) mouse.accel = MOUSE_ACCEL_MAX;
  for (u64* v : {&mouse.natural, &mouse.gestures, &mouse.fps})
    if (*v > 1) *v = 1;
}

ConfRewrite mouse_conf_write() {
  auto word = [](u64 on) { return on == 1 ? "true" : "false"; };
  char speed[24], accel[24];
  text_append_decimal(speed, 0, mouse.speed);
  text_append_decimal(accel, 0, mouse.accel);
  const ConfPair pairs[] = {{"speed", speed},
                            {"accel", accel},
                            {"natural", word(mouse.natural)},
                            {"gestures", word(mouse.gestures)},
                            {"fps", word(mouse.fps)}};
  return conf_rewrite_file(MOUSE_CONF, "# /etc/mouse.conf -- written by settings\n", pairs);
}

void trace_mouse(bool ok) {
  trace_pair("settings: mouse speed=", (i64)mouse.speed);
  trace_pair(" accel=", (i64)mouse.accel);
  trace_pair(" natural=", (i64)mouse.natural);
  trace_pair(" gestures=", (i64)mouse.gestures);
  trace_pair(" ok=", ok ? 1 : 0);
  trace_pair(" fps=", (i64)mouse.fps);
  trace_newline();
}

// A refusal or a request for confirmation stands, and so does a request the
// service took without answering in time: only an absent service sends the
// value to the file.
void mouse_store(u64 kind) {
  const Kind& k = KINDS[kind < MOUSE_FPS ? kind : MOUSE_FPS];
  StoreOutcome o = settings_store_number(k.bus_key, *k.value, STORE_FILE_WHEN_UNREACHABLE, file_writer, 0);
  status_set(settings_store_status(o, STATUS));
  trace_mouse(o.stored);
  trace_state();
}

// ---- Page --------------------------------------------------------------------

namespace {

InForceLater g_later;

}  // namespace

// The values last read show at once; the values in force are asked for
// once that frame is drawn (before it, the first time).
void mouse_page_enter(SettingsPage) { in_force_enter_record(&g_later, mouse_conf_load); }

void mouse_page_tick() { in_force_tick_record(&g_later, mouse_conf_load, &mouse, sizeof mouse); }

void mouse_slider_changed(i32 id) {
  if (id == ID_MOUSE_SPEED) {
    mouse.speed = slider_value_get(ID_MOUSE_SPEED, MOUSE_SPEED_MIN, MOUSE_SPEED_MAX);
    mouse_clamp();
    mouse_store(MOUSE_SPEED);
    return;
  }
  mouse.accel = slider_value_get(ID_MOUSE_ACCEL, 0, MOUSE_ACCEL_MAX);
  mouse_clamp();
  mouse_store(MOUSE_ACCEL);
}

void mouse_natural_changed(i32) {
  mouse.natural = on(ID_MOUSE_NATURAL);
  mouse_store(MOUSE_NATURAL);
}

void mouse_gestures_changed(i32) {
  mouse.gestures = on(ID_MOUSE_GESTURES);
  mouse_store(MOUSE_GESTURES);
}

void mouse_fps_changed(i32) {
  mouse.fps = on(ID_MOUSE_FPS);
  mouse_store(MOUSE_FPS);
}

void mouse_page_build(i64 card, i64) {
  label_create(card, msg_text("settings.mouse.note"));
  slider_row(card, "settings.mouse.speed", ID_MOUSE_SPEED, MOUSE_SPEED_MIN, MOUSE_SPEED_MAX, mouse.speed, true);
  slider_row(card, "settings.mouse.accel", ID_MOUSE_ACCEL, 0, MOUSE_ACCEL_MAX, mouse.accel, false);
  toggle_row_create(card, msg_text("settings.mouse.natural"), ID_MOUSE_NATURAL, mouse.natural == 1);
  toggle_row_create(card, msg_text("settings.mouse.gestures"), ID_MOUSE_GESTURES, mouse.gestures == 1);
  toggle_row_create(card, msg_text("settings.debug.fps"), ID_MOUSE_FPS, mouse.fps == 1);
}
