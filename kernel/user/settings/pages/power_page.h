// The power settings of battery and mains as /etc/power.conf holds them; the
// lid actions and profiles are also the selections of dropdowns 103..106.
#pragma once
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
