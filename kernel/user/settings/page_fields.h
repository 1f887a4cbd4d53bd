// The page buffers of the registered text fields that no page record holds.
#pragma once
#include "lib/base/types.h"

// The capacities are whole array sizes, terminator included: 12 bytes hold at most 11 characters.
constexpr u64 ACCENT_TEXT_CAP = 12;
constexpr u64 WALLPAPER_PATH_CAP = 90;
constexpr u64 TASKBAR_SIZE_CAP = 8;
constexpr u64 PRESET_NAME_FIELD_CAP = 24;
constexpr u64 PRESET_PATH_FIELD_CAP = 90;
constexpr u64 BUS_VALUE_CAP = 64;
// Shared by width and height, so a change resizes both.
constexpr u64 MODE_NUMBER_CAP = 8;
constexpr u64 MODE_DEPTH_CAP = 4;
// One capacity for both password buffers, so that the repeated entry has the same room as the
// first.
constexpr u64 PASSWORD_FIELD_CAP = 60;
constexpr u64 PIN_FIELD_CAP = 14;
constexpr u64 ACCOUNT_TARGET_CAP = 90;
// Sizes four buffers: certificate name, login, password and tenant.
constexpr u64 ACCOUNT_FIELD_CAP = 60;
constexpr u64 ACCOUNT_MFA_CAP = 20;

// The declarations carry the sizes, so sizeof works for includers, and a definition with another
// size does not compile.
extern char accent_text[ACCENT_TEXT_CAP];
extern char wallpaper_path[WALLPAPER_PATH_CAP];
extern char taskbar_size_text[TASKBAR_SIZE_CAP];
extern char preset_name[PRESET_NAME_FIELD_CAP];
extern char preset_path[PRESET_PATH_FIELD_CAP];
extern char bus_value_text[BUS_VALUE_CAP];
extern char mode_width_text[MODE_NUMBER_CAP];
extern char mode_height_text[MODE_NUMBER_CAP];
extern char mode_depth_text[MODE_DEPTH_CAP];
extern char password_new[PASSWORD_FIELD_CAP];
extern char password_again[PASSWORD_FIELD_CAP];
extern char pin_new[PIN_FIELD_CAP];
extern char pin_old[PIN_FIELD_CAP];
extern char account_target[ACCOUNT_TARGET_CAP];
extern char account_certname[ACCOUNT_FIELD_CAP];
extern char account_login[ACCOUNT_FIELD_CAP];
extern char account_mfa[ACCOUNT_MFA_CAP];
extern char account_password[ACCOUNT_FIELD_CAP];
extern char account_tenant[ACCOUNT_FIELD_CAP];
