// Every fixed element id of the application, named once by what it is.
//
// The page layouts give their elements these numbers; the dispatch, the page
// actions, the text-field registry, the dropdown and slider sets and the
// traces refer to them by these names only. One number can name different
// controls on different pages (97); the names tell them apart. Ranges are
// given by their first and last id.
//
// The values are plain 32-bit numbers, as the element layer's ElementId, so
// that a page's data part can name its controls without the element layer.
#pragma once
#include "lib/base/types.h"

// ---- Appearance page ---------------------------------------------------------
constexpr i32 ID_SCHEME_LIST = 1;          // list of the schemes of /etc/schemas
constexpr i32 ID_THEME_MODE = 2;           // dropdown: light, dark, automatic
constexpr i32 ID_SHAPE = 3;                // dropdown: classic, modern
constexpr i32 ID_LIFT = 4;                 // dropdown: lift level
constexpr i32 ID_TILT = 5;                 // dropdown: tilt level
constexpr i32 ID_SWING = 6;                // dropdown: swing level
constexpr i32 ID_ACCENT_FIELD = 7;         // text field: six hex digits
constexpr i32 ID_APPLY_LOOK = 8;           // primary button: apply the look
constexpr i32 ID_WALLPAPER_PATH = 9;       // text field: the wallpaper file
constexpr i32 ID_BLUR_LEVEL = 10;          // dropdown: blur level
constexpr i32 ID_BLUR_TINT = 11;           // dropdown: blur tint level
constexpr i32 ID_TASKBAR_EDGE = 12;        // dropdown: bottom, top, left, right
constexpr i32 ID_TASKBAR_SIZE = 13;        // text field: height, or width on a side
constexpr i32 ID_TASKBAR_AUTOHIDE = 14;    // switch
constexpr i32 ID_TASKBAR_ONTOP = 15;       // switch
constexpr i32 ID_TASKBAR_ALIGN = 16;       // dropdown: left, center
constexpr i32 ID_RADIUS_SLIDER = 17;       // window corner radius 0..24
constexpr i32 ID_TASKBAR_ALPHA_SLIDER = 18;  // taskbar opacity 0..100 %
constexpr i32 ID_WINDOW_ALPHA_SLIDER = 19;   // window opacity 0..100 %
constexpr i32 ID_BLUR_SLIDER = 20;         // backdrop blur 0..16
constexpr i32 ID_SHADOW_SWITCH = 97;       // switch; the apply button reads it
constexpr i32 ID_TRANSPARENCY = 118;       // dropdown: off, subtle, strong
constexpr i32 ID_MODE_OPTION_FIRST = 180;  // segmented choice: light, dark, automatic
constexpr i32 ID_MODE_OPTION_LAST = 182;
constexpr i32 ID_ACCENT_SWATCH_FIRST = 183;  // the eight accent swatches
constexpr i32 ID_ACCENT_SWATCH_LAST = 190;
constexpr i32 ID_WALLPAPER_TILE = 191;

// ---- Presets page ------------------------------------------------------------
constexpr i32 ID_PRESET_USE = 21;
constexpr i32 ID_PRESET_NAME = 22;         // text field
constexpr i32 ID_PRESET_SAVE = 23;
constexpr i32 ID_PRESET_FILE = 24;         // text field
constexpr i32 ID_PRESET_EXPORT = 25;
constexpr i32 ID_PRESET_IMPORT = 26;
constexpr i32 ID_PRESET_LINK = 27;
constexpr i32 ID_PRESET_RESTORE = 28;
constexpr i32 ID_PRESET_TILE_FIRST = 170;  // one tile per preset, at most 10
constexpr i32 ID_PRESET_TILE_LAST = 179;

// ---- Sync and assistant bridge pages -----------------------------------------
constexpr i32 ID_SYNC_CONFLICTS = 29;      // list
constexpr i32 ID_BRIDGE_OFF = 30;          // button: switch the bridge off

// ---- System page (the settings service's keys) -------------------------------
constexpr i32 ID_SYSTEM_LIST = 31;
constexpr i32 ID_SYSTEM_VALUE = 32;        // text field
constexpr i32 ID_SYSTEM_SET = 33;
constexpr i32 ID_SYSTEM_CONFIRM = 34;
constexpr i32 ID_SYSTEM_UNDO = 35;

// ---- Rights page -------------------------------------------------------------
constexpr i32 ID_RIGHTS_RULES = 36;        // list
constexpr i32 ID_RIGHTS_REVOKE = 37;
constexpr i32 ID_RIGHTS_GRANT = 38;
constexpr i32 ID_RIGHTS_ACTIVITY = 39;     // list of the clients
constexpr i32 ID_RIGHTS_BLOCK = 40;

// ---- Protocol (audit log) page -----------------------------------------------
constexpr i32 ID_PROTOCOL_LIST = 41;
constexpr i32 ID_PROTOCOL_REFRESH = 42;

// ---- Update page -------------------------------------------------------------
constexpr i32 ID_UPDATE_CHECK = 43;
constexpr i32 ID_UPDATE_INSTALL = 44;
constexpr i32 ID_UPDATE_CHANNEL = 45;
constexpr i32 ID_UPDATE_AUTO = 46;
constexpr i32 ID_UPDATE_ROLLBACK = 47;
constexpr i32 ID_UPDATE_CONFIRM = 48;
constexpr i32 ID_UPDATE_SYSTEM_CHECK = 119;
constexpr i32 ID_UPDATE_SYSTEM_INSTALL = 120;
constexpr i32 ID_UPDATE_SYSTEM_NOTES = 121;  // list

// ---- Display page ------------------------------------------------------------
constexpr i32 ID_DISPLAY_MODES = 49;       // list of the driver's modes
constexpr i32 ID_DISPLAY_SCALE = 50;       // dropdown
constexpr i32 ID_DISPLAY_ROTATION = 51;    // dropdown: quarter turns
constexpr i32 ID_DISPLAY_BRIGHTNESS = 52;  // dropdown: a brightness step
constexpr i32 ID_DISPLAY_BRIGHTNESS_2 = 53;  // dropdown: the second brightness value
constexpr i32 ID_DISPLAY_GAMMA = 54;       // dropdown
constexpr i32 ID_DISPLAY_SATURATION = 55;  // dropdown
constexpr i32 ID_DISPLAY_APPLY = 56;
constexpr i32 ID_DISPLAY_KEEP = 57;
constexpr i32 ID_DISPLAY_REVERT = 58;
constexpr i32 ID_CUSTOM_WIDTH = 59;        // text field
constexpr i32 ID_CUSTOM_HEIGHT = 60;       // text field
constexpr i32 ID_CUSTOM_DEPTH = 61;        // text field: colour depth in bits
constexpr i32 ID_CUSTOM_SET = 62;
constexpr i32 ID_CUSTOM_CHECK = 63;

// ---- Time page ---------------------------------------------------------------
constexpr i32 ID_TIME_REGION = 64;         // dropdown
constexpr i32 ID_TIME_APPLY = 65;
constexpr i32 ID_TIME_ZONE = 99;           // dropdown: the zones of the region

// ---- Network page ------------------------------------------------------------
constexpr i32 ID_ADDRESS_MODE = 66;        // dropdown: DHCP or a fixed address
constexpr i32 ID_ADDRESS = 67;             // text field
constexpr i32 ID_MASK = 68;                // text field
constexpr i32 ID_GATEWAY = 69;             // text field
constexpr i32 ID_NET_PROGRAMS = 70;        // list: the programs with the most traffic
constexpr i32 ID_NET_CONNECTIONS = 71;     // list: the open connections
constexpr i32 ID_ADDRESS_APPLY = 72;
constexpr i32 ID_ADDRESS_CONFIRM = 73;

// ---- Password, PIN and screen-lock page --------------------------------------
constexpr i32 ID_PASSWORD_NEW = 74;        // secret field
constexpr i32 ID_PASSWORD_AGAIN = 75;      // secret field
constexpr i32 ID_PASSWORD_SET = 76;
constexpr i32 ID_LOCK_IDLE = 77;           // dropdown: idle time before the lock
constexpr i32 ID_LOCK_APPLY = 78;
constexpr i32 ID_PIN_NEW = 110;            // secret field
constexpr i32 ID_PIN_SET = 111;
constexpr i32 ID_PIN_REMOVE = 112;
constexpr i32 ID_PIN_OLD = 113;            // secret field

// ---- Network-view page -------------------------------------------------------
constexpr i32 ID_NETVIEW_LIST = 79;        // list of the processes
constexpr i32 ID_NETVIEW_MODE = 80;        // dropdown
constexpr i32 ID_NETVIEW_APPLY = 81;
constexpr i32 ID_NETVIEW_FALLBACK = 82;    // dropdown
constexpr i32 ID_NETVIEW_FALLBACK_APPLY = 83;

// ---- Language and keyboard page ----------------------------------------------
constexpr i32 ID_LANGUAGE = 84;            // dropdown
constexpr i32 ID_KEYBOARD = 85;            // dropdown
constexpr i32 ID_LANGUAGE_APPLY = 86;

// ---- Accounts page -----------------------------------------------------------
constexpr i32 ID_ACCOUNT_PROVIDER = 87;    // dropdown
constexpr i32 ID_ACCOUNT_TARGET = 88;      // text field
constexpr i32 ID_ACCOUNT_CERTNAME = 89;    // text field
constexpr i32 ID_ACCOUNT_LOGIN = 90;       // text field
constexpr i32 ID_ACCOUNT_MFA = 91;         // text field
constexpr i32 ID_ACCOUNT_ADD = 92;
constexpr i32 ID_ACCOUNT_LIST = 93;
constexpr i32 ID_ACCOUNT_SIGN_OUT = 94;
constexpr i32 ID_ACCOUNT_PASSWORD = 95;    // secret field
constexpr i32 ID_ACCOUNT_TENANT = 96;      // text field
constexpr i32 ID_ACCOUNT_DEVICE_LOGIN = 97;  // the number of the appearance page's shadow switch
constexpr i32 ID_ACCOUNT_BOOKING = 117;

// ---- Mouse page --------------------------------------------------------------
constexpr i32 ID_MOUSE_SPEED = 100;        // slider 10..400 %
constexpr i32 ID_MOUSE_ACCEL = 101;        // slider 0..5
constexpr i32 ID_MOUSE_NATURAL = 102;      // switch
constexpr i32 ID_MOUSE_GESTURES = 115;     // switch
constexpr i32 ID_MOUSE_FPS = 122;          // switch: the frame-rate display

// ---- Power page --------------------------------------------------------------
constexpr i32 ID_LID_BATTERY = 103;        // dropdown
constexpr i32 ID_LID_MAINS = 104;          // dropdown
constexpr i32 ID_PROFILE_BATTERY = 105;    // dropdown
constexpr i32 ID_PROFILE_MAINS = 106;      // dropdown
constexpr i32 ID_SCREEN_OFF_BATTERY = 107;  // slider 0..60 minutes
constexpr i32 ID_SCREEN_OFF_MAINS = 108;    // slider 0..60 minutes
constexpr i32 ID_STANDBY_BATTERY = 109;     // slider 0..240 minutes
constexpr i32 ID_STANDBY_MAINS = 114;       // slider 0..240 minutes

// ---- Information page --------------------------------------------------------
constexpr i32 ID_INFO_EXPORT = 116;

// ---- Navigation and the page frame -------------------------------------------
constexpr i32 ID_SEARCH = 98;              // the search field of the navigation
constexpr i32 ID_NAV_FIRST = 150;          // navigation row of built-in page p: 150 + p
constexpr i32 ID_NAV_LAST = 168;
constexpr i32 ID_BACK = 197;               // back button of the narrow page view
constexpr i32 ID_PAGE_HEADER = 199;
constexpr i32 ID_FIXED_LAST = 199;         // ids 1..199 are the traced page controls

// ---- Apps page ---------------------------------------------------------------
constexpr i32 ID_APP_FIRST = 400;          // the list's button of app i: 400 + i
constexpr i32 ID_APP_LAST = 415;
constexpr i32 ID_APPS_BACK = 416;
constexpr i32 ID_APPS_REFRESH = 417;
constexpr i32 ID_APP_RIGHT_FIRST = 420;    // the switch of right bit b: 420 + b
constexpr i32 ID_APP_RIGHT_LAST = 432;
constexpr i32 ID_APP_NOTIFY = 424;         // the right bit 4, shown in the right card
constexpr i32 ID_APP_STOP = 440;
constexpr i32 ID_APP_UNINSTALL = 441;
constexpr i32 ID_APP_CLEAR = 442;
constexpr i32 ID_APP_ENERGY = 443;
constexpr i32 ID_APP_PAUSE = 444;
constexpr i32 ID_APPS_LAST = 444;          // the apps page acts on 400..444

// ---- Package pages -----------------------------------------------------------
constexpr i32 ID_PACKAGE_NAV_FIRST = 600;  // navigation row of package page j: 600 + j
constexpr i32 ID_PACKAGE_NAV_LAST = 607;
constexpr i32 ID_PACKAGE_FIELD_FIRST = 620;  // field of manifest record r: 620 + r
constexpr i32 ID_PACKAGE_FIELD_LAST = 859;

// A note's id is its node + 1000.
constexpr i32 ID_NOTE_BASE = 1000;
