// The logged-in user and the files the program touches on the user's behalf.
//
// The program runs with more rights than the person at the machine. Two
// answers tell who that person is: `current_uid` for what is shown (it falls
// back to the program's own id), and `user_logged_in` for every path in a
// user's tree or chosen by the user, which has no fallback: when the kernel
// names no user, nothing is read or written for one.
//
// Paths for the user are walked from the root one folder at a time without
// following a link at any step, each folder held open and checked against
// the user's rights by owner and mode; the file is then read or replaced
// relative to the last folder's descriptor. A folder swapped for a link or
// renamed meanwhile cannot send the program elsewhere.
#pragma once
#include "lib/base/sys_abi.h"
#include "lib/base/types.h"

constexpr u64 USER_NO_GID = ~0ull;         // /etc/passwd names no group for the user
constexpr u64 USER_PATH_CAP = 512;         // longest path walked
constexpr u64 USER_NAME_CAP = 256;         // longest component
constexpr u64 USER_HOME_DEPTH = 2;         // "/users/<name>": deeper folders are the user's
constexpr u32 USER_MAY_READ = 4, USER_MAY_WRITE = 2, USER_MAY_SEARCH = 1;

struct UserIds {
  u64 uid;
  u64 gid;  // USER_NO_GID when /etc/passwd does not name the user
};

// The id of the logged-in user from kernel call 1870 (selector 8); when that
// call fails or gives 0, the effective user id.
u64 current_uid();
// The user the kernel names as logged in, with the primary group; false when
// it names none (the program's own id never stands in).
bool user_logged_in(UserIds* u);
// "/users/<name>" and the rest for the logged-in user; false when no user is
// named, the user has no plain name or it does not fit.
bool user_tree_path(const char* rest, char* out, u64 cap);

// Whether the user may do `want` (USER_MAY_* bits) to a file with this
// owner and mode; uid 0 may do everything.
bool user_may(const SysStat& st, const UserIds& u, u32 want);

// Opens the folder of an absolute path (the last component goes to `last`):
// every folder on the way must be a real folder the user may search, the
// last one also writable when `write`. Missing folders deeper than
// `create_depth` components are made and given to the user (0: none made).
// The folder's descriptor or a raw failure.
i64 user_folder_open(const char* path, const UserIds& u, bool write, u64 create_depth, char last[USER_NAME_CAP]);

// Opens the folder itself (a trailing "/" allowed) by the same walk.
i64 user_dir_open(const char* path, const UserIds& u, bool write, u64 create_depth);

// Reads a regular file the user could read (never through a link, a FIFO
// refused) whole into buf, NUL-terminated; its length, 0 when refused,
// missing, empty or longer than cap - 1 bytes.
u64 user_file_read(const char* path, char* buf, u64 cap);
// Copies a regular file the user could read (never through a link, a FIFO
// refused), of 1 to max bytes, to a path of the system's own through a side
// file renamed over it, the copy made with the mode; the bytes copied, 0
// when refused or failed (the destination is then left as it was).
u64 user_file_copy_out(const char* path, const char* dst, u64 max, u32 mode);
// Replaces (or makes) the file for the user: only in a folder the user may
// write, only a new file or a regular file the user owns, through a side
// file renamed over it; the file is the user's, in the user's group from
// /etc/passwd or, when that names none, the old file's group. False on any
// refusal or failure, the old file then left whole.
bool user_file_write(const char* path, const void* bytes, u64 n, u64 create_depth);
