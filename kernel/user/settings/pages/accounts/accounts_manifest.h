// The accounts page's own settings manifest, built into the program, and the
// binding of its field keys to the page's fixed element ids and buffers: the
// page is laid out from the manifest while its actions keep working on those
// ids and buffers.
#pragma once
#include "lib/base/types.h"

constexpr u64 ACCT_FIELD_COUNT = 14;
constexpr u64 ACCT_FIELD_NONE = 99;  // a key outside the list

enum BuiltinManifestState : u8 { BUILTIN_NOT_PARSED = 0, BUILTIN_PARSED = 1, BUILTIN_FAILED = 2 };

// The manifest text and its length.
const char* builtin_manifest_text();
u64 builtin_manifest_length();

// Parses the built-in manifest on the first call (which empties every
// manifest table, so it comes before any app's manifest); later calls only
// tell whether it parsed.
bool manifest_builtin_ready();
BuiltinManifestState manifest_builtin_state();

// The position of the key in the list of bound keys; ACCT_FIELD_NONE when absent.
u64 acct_field_index(const char* key);
// The element id of field index k; 0 for the status lines and unknown indexes.
i32 acct_field_widget(u64 k);
// The value buffer of field index k; null for the actions and unknown indexes.
char* acct_field_buffer(u64 k);
