/*
 * Keeps the power settings in one record, `power`, index 0 for battery and 1 for mains, and moves
 * them between the power service, the configuration file and the page's controls. Loading fills a
 * shared text buffer, parses it into the record, clamps the record and copies its choices to the
 * dropdowns, in that order. A changed control goes the other way: its value enters the record, is
 * clamped, and that one setting is handed to the settings store, with a writer of the whole file
 * as fallback. Screen and standby times are minutes in the record but seconds in the file and on
 * the bus.
 */
#include "kernel/user/settings/pages/power_page.h"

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

PowerSettings power;

namespace {

constexpr u64 SECONDS_PER_MINUTE = 60;
constexpr u64 SLIDER_W = 150;
constexpr u64 LABEL_W = 170;
// The position is the stored value: power_conf_lid returns the same numbers and the dropdown's
// selection is used as the index, so a reordering must change all three.
constexpr const char* LID_NAMES[] = {"sleep", "hibernate", "nothing", "shutdown"};
constexpr const char* PROFILE_NAMES[] = {"save", "balanced", "performance"};

constexpr StoreStatusKeys STATUS = {"settings.power.saved", "settings.power.refused",     "settings.power.ask",
                                    "settings.power.nobus", "settings.power.unconfirmed", "settings.power.toolarge"};

// The bus keys of the store kinds, in kind order.
constexpr const char* BUS_KEYS[] = {"power.lid.battery",    "power.lid.mains",       "power.screen.battery",
                                    "power.screen.mains",   "power.standby.battery", "power.standby.mains",
                                    "power.profile.battery", "power.profile.mains"};

// Where the service and the file keep each value: one area, one request.
constexpr StoreKey IN_FORCE[] = {
    {"power", "power.lid.battery", "lid_bat="},        {"power", "power.lid.mains", "lid_ac="},
    {"power", "power.screen.battery", "screen_bat="},  {"power", "power.screen.mains", "screen_ac="},
    {"power", "power.standby.battery", "standby_bat="}, {"power", "power.standby.mains", "standby_ac="},
    {"power", "power.profile.battery", "profile_bat="}, {"power", "power.profile.mains", "profile_ac="}};

// The values in force and the file's text under them.
char g_in_force[STORE_IN_FORCE_CAP];

// The controls of a column and the accessible names a reader hears for them.
struct Column {
  const char* lid_name;
  const char* screen_name;
  const char* standby_name;
  const char* profile_name;
};
// Message keys, not texts: they are looked up when the column is built. The index is the column,
// as in `power`.
constexpr Column COLUMN_NAMES[2] = {
    {"settings.power.name.lidb", "settings.power.name.scrb", "settings.power.name.sbyb", "settings.power.name.prfb"},
    {"settings.power.name.lida", "settings.power.name.scra", "settings.power.name.sbya", "settings.power.name.prfa"},
};

// The text right after the first occurrence of the key, anywhere; null when
// the key does not occur.
const char* power_conf_find(const char* text, const char* key) {
  i64 at = str_find(text, key);
  // Skipping the key's length lands on the first byte of the value; the rest of the whole text
  // still follows it, so callers look only at the start.
  return at < 0 ? nullptr : text + at + str_len(key);
}

// The fallback covers a missing key, an empty value and one that starts with a sign or a letter,
// so "screen_ac=-5" gives the fallback, while "screen_ac=0" gives a real 0.
u64 power_conf_number(const char* text, const char* key, u64 fallback) {
  const char* v = power_conf_find(text, key);
  if (v == nullptr || v[0] < '0' || v[0] > '9') return fallback;
  return str_to_uint(v);
}

// One letter picks the action, except that sleep and shutdown share theirs: the second letter
// makes "shutdown" 3, and "sleep" or a lone "s" 0. Reading v[1] is within the text because v[0] is
// not its NUL there.
u64 power_conf_lid(const char* text, const char* key, u64 fallback) {
  const char* v = power_conf_find(text, key);
  if (v == nullptr) return fallback;
  switch (v[0]) {
    case 's': return v[1] == 'h' ? 3 : 0;
    case 'h': return 1;
    case 'n': return 2;
    default: return fallback;
  }
}

u64 power_conf_profile(const char* text, const char* key, u64 fallback) {
  const char* v = power_conf_find(text, key);
  if (v == nullptr) return fallback;
  switch (v[0]) {
    case 's': return 0;
    case 'b': return 1;
    case 'p': return 2;
    default: return fallback;
  }
}

}  // namespace

// Each key falls back by itself, so a partial text still fills the whole record. An empty one
// gives sleep for both lids, screen times of 5 and 10 minutes, standby times of 15 and 0, and the
// profiles save and balanced. The fallbacks are in seconds, since they are divided like read
// values.
void power_conf_parse(const char* t) {
  power.lid[0] = power_conf_lid(t, "lid_bat=", 0);
  power.lid[1] = power_conf_lid(t, "lid_ac=", 0);
  // Whole minutes only: 90 seconds become 1 minute and 59 become 0, and the next write of the file
  // stores 60 and 0.
  power.screen[0] = power_conf_number(t, "screen_bat=", 300) / SECONDS_PER_MINUTE;
  power.screen[1] = power_conf_number(t, "screen_ac=", 600) / SECONDS_PER_MINUTE;
  power.standby[0] = power_conf_number(t, "standby_bat=", 900) / SECONDS_PER_MINUTE;
  power.standby[1] = power_conf_number(t, "standby_ac=", 0) / SECONDS_PER_MINUTE;
  power.profile[0] = power_conf_profile(t, "profile_bat=", 0);
  power.profile[1] = power_conf_profile(t, "profile_ac=", 1);
  // No control on this page changes the two brightness values; they are read so that
  // power_conf_write can put them back when it rewrites the file.
  power.bright[0] = power_conf_number(t, "bright_bat=", 101);
  power.bright[1] = power_conf_number(t, "bright_ac=", 101);
}

namespace {

// Parses the buffer whatever the result, which only the caller sees. Clamping comes before the
// dropdown copy, so that an index beyond a list never reaches a dropdown from here.
BusResult values_load(std::span<const StoreKey> keys) {
  BusResult r = settings_in_force(keys, POWER_CONF, g_in_force, sizeof g_in_force);
  power_conf_parse(g_in_force);
  power_clamp();
  power_dropdowns_sync();
  return r;
}

}  // namespace

BusResult power_values_load() { return values_load(IN_FORCE); }

// Start-up asks the service nothing: every entry to the page does.
void power_conf_load() { values_load({}); }

// A choice out of range returns to its default, sleep or balanced, while a time is cut to its
// maximum. The values are unsigned, so there is no lower bound to test.
void power_clamp() {
  for (u64 i = 0; i < 2; i++) {
    if (power.lid[i] > POWER_LID_MAX) power.lid[i] = 0;
    if (power.profile[i] > POWER_PROFILE_MAX) power.profile[i] = 1;
    if (power.screen[i] > POWER_SCREEN_MAX) power.screen[i] = POWER_SCREEN_MAX;
    if (power.standby[i] > POWER_STANDBY_MAX) power.standby[i] = POWER_STANDBY_MAX;
  }
}

// Only the choices are copied: the sliders get their positions from the record when the column is
// built.
void power_dropdowns_sync() {
  dropdowns.selected[ID_LID_BATTERY] = power.lid[0];
  dropdowns.selected[ID_LID_MAINS] = power.lid[1];
  dropdowns.selected[ID_PROFILE_BATTERY] = power.profile[0];
  dropdowns.selected[ID_PROFILE_MAINS] = power.profile[1];
}

// An index out of range yields the default's name, the same default power_clamp sets. The list has
// four names, so POWER_LID_MAX must stay at 3 or below.
const char* power_lid_name(u64 lid) { return LID_NAMES[lid <= POWER_LID_MAX ? lid : 0]; }
const char* power_profile_name(u64 profile) { return PROFILE_NAMES[profile <= POWER_PROFILE_MAX ? profile : 1]; }

namespace {

// Fits the writer to the signature the store calls. The argument is ignored because the file is
// written whole from `power`, whichever setting changed.
ConfRewrite file_writer(u64) { return power_conf_write(); }

}  // namespace

// Writes the record as it stands, so a changed value must be in `power` before the store can call
// this.
ConfRewrite power_conf_write() {
  // The largest u64 has 20 digits, which leaves room for the NUL.
  constexpr u64 DIGITS = 24;
  char numbers[6][DIGITS];
  const u64 values[6] = {power.screen[0] * SECONDS_PER_MINUTE,  power.screen[1] * SECONDS_PER_MINUTE,
                         power.standby[0] * SECONDS_PER_MINUTE, power.standby[1] * SECONDS_PER_MINUTE,
                         power.bright[0],                       power.bright[1]};
  for (u64 i = 0; i < 6; i++) text_append_decimal(numbers[i], 0, values[i]);
  // The pairs point into `numbers`, which must therefore be filled before and outlive the rewrite.
  const ConfPair pairs[] = {{"lid_bat", power_lid_name(power.lid[0])},
                            {"lid_ac", power_lid_name(power.lid[1])},
                            {"screen_bat", numbers[0]},
                            {"screen_ac", numbers[1]},
                            {"standby_bat", numbers[2]},
                            {"standby_ac", numbers[3]},
                            {"profile_bat", power_profile_name(power.profile[0])},
                            {"profile_ac", power_profile_name(power.profile[1])},
                            {"bright_bat", numbers[4]},
                            {"bright_ac", numbers[5]}};
  return conf_rewrite_file(POWER_CONF, "# /etc/power.conf -- written by settings\n", pairs);
}

// Times are traced in minutes as the record holds them, not in the seconds that are sent: a 10
// minute screen time shows as 10.
void trace_power(bool ok) {
  const struct {
    const char* name;
    u64 value;
  } fields[] = {{"settings: power lidb=", power.lid[0]},   {" lida=", power.lid[1]},
                {" scrb=", power.screen[0]},              {" scra=", power.screen[1]},
                {" sbyb=", power.standby[0]},             {" sbya=", power.standby[1]},
                {" prfb=", power.profile[0]},             {" prfa=", power.profile[1]},
                {" ok=", ok ? 1u : 0u}};
  for (const auto& f : fields) {
    trace_text(f.name);
    trace_number((i64)f.value);
  }
  trace_newline();
}

// A refusal or a request for confirmation stands, and so does a request the
// service took without answering in time: only an absent service sends the
// value to the file.
void power_store(u64 kind) {
  if (kind > POWER_PROFILE_MAINS) kind = POWER_PROFILE_MAINS;
  // Kinds alternate battery and mains, so the remainder is the column: kind 3, power.screen.mains,
  // gives column 1. A new kind has to keep this alternation in BUS_KEYS too.
  u64 column = kind % 2;
  StoreOutcome o;
  if (kind <= POWER_LID_MAINS) {
    o = settings_store(BUS_KEYS[kind], power_lid_name(power.lid[column]), STORE_FILE_WHEN_UNREACHABLE, file_writer, 0);
  } else if (kind >= POWER_PROFILE_BATTERY) {
    o = settings_store(BUS_KEYS[kind], power_profile_name(power.profile[column]), STORE_FILE_WHEN_UNREACHABLE,
                       file_writer, 0);
  } else {
    u64 minutes = kind <= POWER_SCREEN_MAINS ? power.screen[column] : power.standby[column];
    // The bus takes seconds: 10 minutes are sent as 600.
    o = settings_store_number(BUS_KEYS[kind], minutes * SECONDS_PER_MINUTE, STORE_FILE_WHEN_UNREACHABLE, file_writer,
                              0);
  }
  status_set(settings_store_status(o, STATUS));
  trace_power(o.stored);
  trace_state();
}

namespace {

// Entry and tick must share this one record, as it carries the pending read from one to the other.
InForceLater g_later;

}  // namespace

// The values last read from the service show at once; the values in force
// are asked for once that frame is drawn (before it, the first time).
void power_page_enter(SettingsPage) { in_force_enter_record(&g_later, power_values_load); }

void power_page_tick() { in_force_tick_record(&g_later, power_values_load, &power, sizeof power); }

// Takes the new index into the record first, because power_store reads the value from there and
// gets only the kind.
void power_dropdown_changed(i32 id) {
  switch (id) {
    case ID_LID_BATTERY: power.lid[0] = dropdowns.selected[ID_LID_BATTERY]; break;
    case ID_LID_MAINS: power.lid[1] = dropdowns.selected[ID_LID_MAINS]; break;
    case ID_PROFILE_BATTERY: power.profile[0] = dropdowns.selected[ID_PROFILE_BATTERY]; break;
    default: power.profile[1] = dropdowns.selected[ID_PROFILE_MAINS]; break;
  }
  // The clamp leaves the dropdowns' own indexes as they are.
  power_clamp();
  // The last case catches the same ids as the default above; if the two differed, one setting
  // would change and another be sent.
  u64 kind = id == ID_LID_BATTERY   ? POWER_LID_BATTERY
             : id == ID_LID_MAINS    ? POWER_LID_MAINS
             : id == ID_PROFILE_BATTERY ? POWER_PROFILE_BATTERY
                                     : POWER_PROFILE_MAINS;
  power_store(kind);
}

// The range given to slider_value_get has to equal the one slider_row placed the handle with, or a
// position would read back as another number of minutes. As with the dropdowns, the record is
// updated and clamped before the store reads it.
void power_slider_changed(i32 id) {
  switch (id) {
    case ID_SCREEN_OFF_BATTERY:
      power.screen[0] = slider_value_get(ID_SCREEN_OFF_BATTERY, 0, POWER_SCREEN_MAX);
      power_clamp();
      power_store(POWER_SCREEN_BATTERY);
      return;
    case ID_SCREEN_OFF_MAINS:
      power.screen[1] = slider_value_get(ID_SCREEN_OFF_MAINS, 0, POWER_SCREEN_MAX);
      power_clamp();
      power_store(POWER_SCREEN_MAINS);
      return;
    case ID_STANDBY_BATTERY:
      power.standby[0] = slider_value_get(ID_STANDBY_BATTERY, 0, POWER_STANDBY_MAX);
      power_clamp();
      power_store(POWER_STANDBY_BATTERY);
      return;
    default:
      power.standby[1] = slider_value_get(ID_STANDBY_MAINS, 0, POWER_STANDBY_MAX);
      power_clamp();
      power_store(POWER_STANDBY_MAINS);
      return;
  }
}

namespace {

void slider_row(i64 parent, const char* label_key, i32 id, u64 hi, u64 value, const char* name_key) {
  i64 row = row_create(parent);
  label_sized_create(row, msg_text(label_key), (i64)layout_clamp_width(LABEL_W));
  slider_create(row, id, SLIDER_W, (i64)slider_permille_of((u64)id, 0, hi, value));
  slider_label_set(id, 0, (i64)hi, false);
  // The visible label is the same in both columns, so the accessible name is what tells a screen
  // reader's user battery from mains.
  a11y_name_set(id, msg_text(name_key));
}

}  // namespace

void power_column_build(i64 parent, const char* heading_key, i32 lid_id, i32 screen_id, i32 standby_id,
                        i32 profile_id, u64 column) {
  // Any column beyond 1 counts as mains, which keeps both the names and the record's arrays within
  // their two entries.
  u64 c = column < 2 ? column : 1;
  const Column& names = COLUMN_NAMES[c];
  label_create(parent, msg_text(heading_key));
  label_create(parent, msg_text("settings.power.lid"));
  // The caption is found by the control's id, not passed from `power`, so power_dropdowns_sync
  // must have run for it to match the record.
  dropdown_create(parent, dropdown_caption((u64)lid_id, msg_text("settings.power.lids")), lid_id);
  a11y_name_set(lid_id, msg_text(names.lid_name));
  slider_row(parent, "settings.power.screen", screen_id, POWER_SCREEN_MAX, power.screen[c], names.screen_name);
  slider_row(parent, "settings.power.standby", standby_id, POWER_STANDBY_MAX, power.standby[c], names.standby_name);
  label_create(parent, msg_text("settings.power.profile"));
  dropdown_create(parent, dropdown_caption((u64)profile_id, msg_text("settings.power.profiles")), profile_id);
  a11y_name_set(profile_id, msg_text(names.profile_name));
}

void power_page_build(i64 left, i64 right) {
  label_create(left, msg_text("settings.power.title"));
  label_create(left, msg_text("settings.power.note"));
  // The column number must agree with the ids beside it: 0 with the battery controls, 1 with the
  // mains ones. Otherwise the sliders would show one supply's times and store them for the other.
  power_column_build(left, "settings.power.battery", ID_LID_BATTERY, ID_SCREEN_OFF_BATTERY, ID_STANDBY_BATTERY,
                     ID_PROFILE_BATTERY, 0);
  power_column_build(right, "settings.power.mains", ID_LID_MAINS, ID_SCREEN_OFF_MAINS, ID_STANDBY_MAINS,
                     ID_PROFILE_MAINS, 1);
}
