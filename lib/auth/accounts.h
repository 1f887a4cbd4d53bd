// The account files: user names by id from /etc/passwd, the user's line of
// /etc/shadow, integer settings of /etc/login.conf, and the whole-file read
// and the line and field splitters that the PIN store uses.
//
// The logged-in user's id is current_uid() (lib/base/user_tree.h).
#pragma once
#include "lib/base/msg.h"
#include "lib/base/types.h"

// Longest user name written into a record (the shadow and PIN lines).
constexpr u64 ACCOUNT_NAME_MAX = 127;

// file_read_all results beside a byte count.
constexpr i64 FILE_READ_MISSING = -1;  // no file by that name
constexpr i64 FILE_READ_FAILED = -2;   // exists but cannot be opened or read, or is no regular file

// Reads the file into the buffer (at most cap - 1 bytes) and writes a NUL
// after what it read; the byte count, or one of the codes above.
i64 file_read_all(const char* path, char* buf, u64 cap);

// Lines of a NUL-terminated text: the line feeds, plus one for an unfinished
// last line.
u64 line_count(const char* text);
// Where line i begins and how long it is (without its line feed); false when
// the text has fewer lines or line i begins at the text's end.
bool line_span(const char* text, u64 i, u64* start, u64* len);
// Copies line i (at most cap - 1 bytes, the rest skipped) and a NUL; the bytes
// copied, or -1 as line_span.
i64 line_at(const char* text, u64 i, char* buf, u64 cap);
// Copies ":"-separated field n of a line (at most cap - 1 bytes) and a NUL;
// false, with an empty buffer, when the line has fewer than n separators.
bool field_at(const char* line, u64 n, char* buf, u64 cap);

// A name that may become part of a record: 1 to ACCOUNT_NAME_MAX bytes, with
// no ":" and no line break, so it cannot add a field or a line.
bool account_name_ok(const char* name);

// The name of the user with that id (at most cap - 1 bytes and a NUL); false
// when no line of /etc/passwd has that id or the file cannot be read.
bool user_name_by_uid(u64 uid, char* out, u64 cap);
// The id of the user with that name; false when no line has it.
bool user_uid_by_name(const char* name, u64* uid);

// Gives the user the hash in /etc/shadow: every line of the user is replaced
// by "<user>:<hash>:0:0:99999:7:::", or the line is appended; every other
// line is kept as it was. The file keeps its mode and owner (a new one gets
// 0600, owner and group 0). True when the new file is in place; false changes
// nothing, also for a file that exists but cannot be read and for a name or
// hash that would break the record.
bool shadow_set_entry(const char* user, const char* hash);

// The value of "key = digits" in /etc/login.conf (0 when no digit follows the
// "="), or the default for a missing file or key.
u64 login_conf_int(const char* key, u64 fallback);
