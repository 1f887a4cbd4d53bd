// The sync page: the state of the account synchronisation that other
// programs keep under /konto (provider, target, sync counter, open conflicts)
// and whether the vault is open. The page only reads these files.
#pragma once
#include "lib/base/types.h"

constexpr const char* SYNC_HEADER = "/konto/KOPF";
constexpr const char* SYNC_COUNTER = "/konto/ZAEHLER";
constexpr const char* SYNC_CONFLICTS = "/konto/KONFLIKTE";
constexpr const char* SYNC_VAULT = "/system/tresor.sit";
constexpr u64 SYNC_FILE_READ = 1023;      // bytes of each file that are read
constexpr u64 SYNC_VALUE_CAP = 128;       // a header value keeps at most 127 bytes
constexpr u64 SYNC_CONFLICTS_KEEP = 638;  // bytes of conflict text that are kept

struct SyncTexts {
  char provider[160];
  char target[200];
  char state[96];
  char vault[128];
  char conflicts[640];  // the non-empty lines of the conflicts file
  u64 conflict_count;
  u64 has_account;      // 1 when the account header has content
};
extern SyncTexts sync_state;

// Composes every field from the account files (once, at start-up).
void sync_texts();
// The rest of the first line that begins with the key and one blank, at most
// cap - 1 bytes and a NUL; false (and an empty value) when no line does.
bool line_value_of_key(const char* text, const char* key, char* value, u64 cap);

// Rows of the page table: the texts at start-up, the layout.
void sync_load();
void sync_page_build(i64 left, i64 right);
