// The assistant bridge page: what the assistant (quillo) may do, by its
// permission file, and what the kernel's bridge is doing; one button switches
// the bridge off and writes both permissions as "no".
#pragma once
#include "lib/base/types.h"

constexpr const char* BRIDGE_PERMISSIONS = "/etc/quillo/permissions.conf";
constexpr u64 BRIDGE_FILE_READ = 2039;  // bytes of the permission file that are read
// Room for the rewritten file: every key line may grow by three bytes
// ("input=" becomes "input= no") and two lines may be appended, so a whole
// file of the read size always fits.
constexpr u64 BRIDGE_REWRITE_CAP = 3072;

// Selectors of the bridge call, (operation, selector): the state, the two
// counters and switching off.
constexpr u64 BRIDGE_OP_QUERY = 0;
constexpr u64 BRIDGE_OP_OFF = 2;
constexpr u64 BRIDGE_SEL_STATE = 0;
constexpr u64 BRIDGE_SEL_COUNT1 = 3;
constexpr u64 BRIDGE_SEL_COUNT2 = 4;

struct BridgeTexts {
  char title[64];
  char off[64];
  char hint1[128];
  char hint2[128];
  char list[128];    // whether the permission file has content
  char rights[160];  // the screenshot and input permissions; empty without the file
  char typing[128];  // the bridge's activity, or that the kernel has none
  char counts[128];  // the two counters; empty without a bridge
};
extern BridgeTexts bridge;

// Composes every line (at start-up and after every switch-off).
void bridge_texts();
// What the switch-off did to the permission file.
enum BridgeRewrite : u8 {
  BRIDGE_REWRITTEN = 0,     // both rights say "no"
  BRIDGE_NO_FILE = 1,       // missing or empty: nothing to withdraw, nothing written
  BRIDGE_TOO_LONG = 2,      // longer than is read: written back it would lose its end
  BRIDGE_WRITE_FAILED = 3,  // the file stays as it was
};
// Rewrites the permission file with every screenshot and input line saying
// "no" (appending a line for a key the file lacks), through a side file and a
// rename. Nothing is written unless the whole new text is.
BridgeRewrite bridge_switch_off();
// Some line begins with the key, blanks, "=", blanks and "yes".
bool line_says_yes(const char* text, const char* key);
// The key's bytes stand at the position, followed by a blank, "=" or TAB.
bool line_has_key(const char* text, u64 position, const char* key);

// Rows of the page table: the texts at start-up, the layout.
void bridge_load();
void bridge_page_build(i64 left, i64 right);
// Route of the dispatch: switch the bridge off, rewrite the file, show it.
void bridge_switch_off_pressed(i32 id);
