// The power page: the settings of battery and mains as /etc/power.conf holds
// them (the lid actions and profiles are also the selections of dropdowns
// 103..106), their change handlers and the page's layout.
#pragma once
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/page_rows.h"
#include "lib/base/types.h"

constexpr u64 POWER_CONF_READ = 500;
constexpr u64 POWER_CONF_BUFFER = 512;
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
  u64 bright[2];
};
extern PowerSettings power;

// Defaults, then the file over them, clamped; the dropdowns follow.
void power_conf_load();
// Reads the values of a file text over the defaults.
void power_conf_parse(const char* text);
void power_clamp();
void power_dropdowns_sync();

// Rows of the page table: start-up and entry read the file; the layout and
// the trace names.
void power_page_enter(SettingsPage page);
void power_page_build(i64 left, i64 right);
inline constexpr TraceName POWER_TRACE_NAMES[] = {
    {"plidb", ID_LID_BATTERY},        {"plida", ID_LID_MAINS},        {"pscrb", ID_SCREEN_OFF_BATTERY},
    {"pscra", ID_SCREEN_OFF_MAINS},   {"psbyb", ID_STANDBY_BATTERY},  {"psbya", ID_STANDBY_MAINS},
    {"pprofb", ID_PROFILE_BATTERY},   {"pprofa", ID_PROFILE_MAINS}};

// Routes of the dispatch: a lid action or profile chosen, a slider moved.
void power_dropdown_changed(i32 id);
void power_slider_changed(i32 id);
