// The power page: the settings of battery and mains as the settings service
// holds them, /etc/power.conf filling in what it does not give and holding
// them while the service is absent (the lid actions and profiles are also
// the selections of dropdowns 103..106), their change handlers and the
// page's layout.
#pragma once
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/page_rows.h"
#include "lib/base/bus_client.h"
#include "lib/base/conf_rewrite.h"
#include "lib/base/types.h"

constexpr u64 POWER_LID_MAX = 3;       // 0 sleep, 1 hibernate, 2 nothing, 3 shutdown
constexpr u64 POWER_PROFILE_MAX = 2;   // 0 save, 1 balanced, 2 performance
constexpr u64 POWER_SCREEN_MAX = 60;   // minutes
constexpr u64 POWER_STANDBY_MAX = 240; // minutes
constexpr const char* POWER_CONF = "/etc/power.conf";

// Index 0 battery, 1 mains.
struct PowerSettings {
  u64 lid[2];
  u64 screen[2];   // minutes
  u64 standby[2];  // minutes
  u64 profile[2];
  u64 bright[2];  // carried along so that a rewritten file keeps them
};
extern PowerSettings power;

// Defaults, then the values in force over them (the service's, the file's
// where the service gave none), clamped; the dropdowns follow. The service's
// answer: BUS_TIMEOUT means the values shown may not be the ones in force.
BusResult power_values_load();
// Start-up: the file alone (the page asks the service when it is entered).
void power_conf_load();
// Reads the values of a file text over the defaults.
void power_conf_parse(const char* text);
void power_clamp();
void power_dropdowns_sync();
// Rewrites the page's lines of the file, keeping every other line.
ConfRewrite power_conf_write();
// The name of a lid action and of a profile as the file and the service
// take them; an unknown number gives "sleep" and "balanced".
const char* power_lid_name(u64 lid);
const char* power_profile_name(u64 profile);

// The kinds of power_store: which value of which column.
enum PowerKind : u64 {
  POWER_LID_BATTERY = 0,
  POWER_LID_MAINS = 1,
  POWER_SCREEN_BATTERY = 2,
  POWER_SCREEN_MAINS = 3,
  POWER_STANDBY_BATTERY = 4,
  POWER_STANDBY_MAINS = 5,
  POWER_PROFILE_BATTERY = 6,
  POWER_PROFILE_MAINS = 7,
};
// Stores one value: the service first, the file when it is absent; sets the
// status line and writes the trace lines.
void power_store(u64 kind);
void trace_power(bool ok);
// One column of the page: heading, lid action, screen-off and standby
// minutes, profile.
void power_column_build(i64 parent, const char* heading_key, i32 lid_id, i32 screen_id, i32 standby_id,
                        i32 profile_id, u64 column);

// Rows of the page table: start-up reads the file; entry shows the values
// last read and the tick asks for the values in force once that frame is
// drawn (the first entry asks before it); the layout and the trace names.
void power_page_enter(SettingsPage page);
void power_page_tick();
void power_page_build(i64 left, i64 right);
inline constexpr TraceName POWER_TRACE_NAMES[] = {
    {"plidb", ID_LID_BATTERY},        {"plida", ID_LID_MAINS},        {"pscrb", ID_SCREEN_OFF_BATTERY},
    {"pscra", ID_SCREEN_OFF_MAINS},   {"psbyb", ID_STANDBY_BATTERY},  {"psbya", ID_STANDBY_MAINS},
    {"pprofb", ID_PROFILE_BATTERY},   {"pprofa", ID_PROFILE_MAINS}};

// Routes of the dispatch: a lid action or profile chosen, a slider moved.
void power_dropdown_changed(i32 id);
void power_slider_changed(i32 id);
