// The message catalogue: every visible text is a key looked up here.
//
// The English catalogue defines the keys; the chosen language's catalogue is
// laid over it and never adds keys. Files: /usr/share/locale/<lang>/messages.
#pragma once
#include "lib/base/passwd.h"
#include "lib/base/types.h"
#include "lib/base/user_tree.h"

constexpr u64 MSG_MAX_KEYS = 1024;
constexpr u64 MSG_KEY_SLOT = 48;     // key of at most 47 bytes and a NUL
constexpr u64 MSG_VALUE_SLOT = 192;  // value of at most 191 bytes and a NUL
constexpr u64 MSG_FILE_MAX = 65536;
constexpr u64 MSG_LANG_MAX = 7;

enum MsgSource : u64 { MSG_SRC_DEFAULT = 0, MSG_SRC_USER = 1, MSG_SRC_SYSTEM = 2 };

struct MsgCounters {
  u64 overlay_accepted;  // lines taken from the last overlay file
  u64 overlay_missing;   // overlay lines whose key English lacks
  u64 values_cut;        // values cut at the length limit
};

u64 msg_init();
const char* msg_text(const char* key);
const char* msg_language();
MsgSource msg_language_source();
MsgSource msg_language_choose(char code[8]);
bool msg_language_switch(const char* code);
bool msg_language_save(const char* code);
// "/users/<name>/config/locale" of the logged-in user (never of the program's
// own id); false when the kernel names no user or the user has no plain name.
constexpr u64 MSG_LOCALE_PATH_CAP = 61;  // 7 + 39 + 14 and the NUL
bool locale_user_path(char* buf);
bool msg_ready();
u64 msg_key_count();
MsgCounters msg_counters();

// A language code as it may enter a path: 1 to 7 letters a..z.
bool msg_code_valid(const char* code);

// FNV-1a 64 over a byte range.
u64 msg_hash(const void* bytes, u64 n);

