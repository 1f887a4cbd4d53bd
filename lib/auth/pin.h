// The device PIN: a short number verified on this machine only.
//
// /etc/pin holds one line per user, "user:stored:failures:locked_until:
// last_time", where stored is a PasswordHash of a digest keyed with the
// device's random key /device/pinkey. Wrong attempts are counted before the
// PIN is examined, locked out from the fifth failure on, and blocked at the
// tenth. Every entry point reloads the table.
#pragma once
#include "lib/auth/password_hash.h"
#include "lib/base/types.h"

constexpr u64 PIN_LEN_MIN = 4;
constexpr u64 PIN_LEN_MAX = 12;
constexpr u64 PIN_TABLE_CAP = 4096;   // the whole /etc/pin and a NUL
constexpr u64 PIN_TABLE_SLACK = 8;    // a table of PIN_TABLE_CAP - 8 bytes or more is refused
constexpr u64 PIN_LINE_ROOM = 256;    // room an update keeps free before each line it adds
constexpr u64 PIN_STORED_MAX = 159;   // bytes of a stored field that are read
constexpr u64 PIN_KEY_BYTES = 32;
constexpr u64 PIN_DIGEST_HEX = 64;
constexpr u64 PIN_TAG_BYTES = 10;
constexpr u64 PIN_DIGEST_USER_MAX = 60;
constexpr u64 PIN_DIGEST_PIN_MAX = 32;
constexpr u64 PIN_FAILURES_BLOCK = 10;

enum PinResult : u64 {
  PIN_OK = 0,       // the PIN is right, or the change or removal is made
  PIN_WRONG = 1,    // wrong PIN; the attempt has been counted
  PIN_LOCKED = 2,   // attempts are refused for some seconds more
  PIN_NONE = 3,     // the user has no PIN
  PIN_BLOCKED = 4,  // PIN_FAILURES_BLOCK or more failed attempts
  PIN_ERROR = 5,    // the table, the device key, the digest or a write failed
  PIN_RULES = 6,    // the new PIN breaks the rules
};

// The record of the last line read.
struct PinRecord {
  char stored[PIN_STORED_MAX + 1];
  u64 failures;
  u64 locked_until;  // seconds; attempts before it are refused
  u64 last_time;     // seconds of the last counted attempt or of the setting
};

// The entry points of the PIN page.
PinResult pin_change(const char* user, const char* old_pin, const char* new_pin);
PinResult pin_remove_verified(const char* user, const char* pin);

// 4 to 12 ASCII digits; not one digit throughout, not a run rising or falling
// by one (9 to 0 is no step).
bool pin_rules_ok(const char* pin);
// PIN_OK, PIN_LOCKED (with the seconds left), PIN_NONE, PIN_BLOCKED or
// PIN_ERROR; failures and seconds_left may be null.
PinResult pin_status(const char* user, u64* failures, u64* seconds_left);
PinResult pin_verify(const char* user, const char* pin, u64* seconds_left);
// PIN_OK, PIN_ERROR or PIN_RULES; asks for no old PIN.
PinResult pin_set(const char* user, const char* pin);
// True when the user has no line afterwards.
bool pin_remove(const char* user);

// The device key, made when there is none and create is set. A key file of
// any length but 32 bytes, or one that cannot be read, is damaged: false,
// and it is never replaced.
bool pin_device_key(u8 out[PIN_KEY_BYTES], bool create);
// The 64 hex digits of HMAC-SHA256(device key, tag user ":" pin) and a NUL.
bool pin_digest(const char* user, const char* pin, char out[PIN_DIGEST_HEX + 1], bool create);

// The table. A missing /etc/pin is empty; one that cannot be read is an error.
bool pin_table_load();
i64 pin_table_find(const char* user);
bool pin_record_read(i64 index);
const PinRecord* pin_record();
// Rewrites the table with the user's new line in place of the first old one
// (or without any line of the user when stored is null) and saves it.
bool pin_table_put(const char* user, const char* stored, u64 failures, u64 locked_until, u64 last_time);
// Replaces /etc/pin with the first length bytes of the table (mode 0600,
// owner and group 0).
bool pin_table_save(u64 length);

// Seconds since 1970 from the calendar fields of the clock; 0 when they are
// not plausible.
u64 clock_now();
// The later of clock_now and the record's last_time: a clock set back never
// shortens a lock.
u64 pin_now();
// The lock after an attempt that brings the failures to this count.
u64 pin_delay(u64 failures);
