// Users by id and name from /etc/passwd, searched whole whatever its length.
#pragma once
#include "lib/base/types.h"

// The name length (field 0) and the user id (field 2) of one passwd line;
// false for a line without a name or a numeric id (comments, blank and broken
// lines), which must never answer a lookup.
bool passwd_line_fields(const char* line, u64 len, u64* name_len, u64* uid);
// The name of the user with the id, cut to cap - 1 bytes; false when no line
// names the id or the file cannot be read.
bool passwd_name_of_uid(u64 uid, char* buf, u64 cap);
// The id of the user with exactly that name.
bool passwd_uid_of_name(const char* name, u64* uid);
// The primary group (field 3) of the user with the id; false when no line
// names the id with a numeric group.
bool passwd_gid_of_uid(u64 uid, u64* gid);
