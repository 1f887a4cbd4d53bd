/*
 * Defines the storage behind the text fields; being static, the buffers start as empty strings,
 * except the taskbar size.
 */
#include "kernel/user/settings/page_fields.h"

char accent_text[ACCENT_TEXT_CAP];
char wallpaper_path[WALLPAPER_PATH_CAP];
// A starting text for the field; the two digits and their terminator use three of the eight bytes.
char taskbar_size_text[TASKBAR_SIZE_CAP] = "28";
char preset_name[PRESET_NAME_FIELD_CAP];
char preset_path[PRESET_PATH_FIELD_CAP];
char bus_value_text[BUS_VALUE_CAP];
char mode_width_text[MODE_NUMBER_CAP];
char mode_height_text[MODE_NUMBER_CAP];
char mode_depth_text[MODE_DEPTH_CAP];
char password_new[PASSWORD_FIELD_CAP];
char password_again[PASSWORD_FIELD_CAP];
char pin_new[PIN_FIELD_CAP];
char pin_old[PIN_FIELD_CAP];
char account_target[ACCOUNT_TARGET_CAP];
char account_certname[ACCOUNT_FIELD_CAP];
char account_login[ACCOUNT_FIELD_CAP];
char account_mfa[ACCOUNT_MFA_CAP];
char account_password[ACCOUNT_FIELD_CAP];
char account_tenant[ACCOUNT_FIELD_CAP];
