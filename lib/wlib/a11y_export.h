// The accessibility export: while a screen reader listens, the window library
// publishes a flat tree of 96-byte nodes for its windows and widgets (and the
// nodes an extension adds after them), uploaded only when its hash changed,
// and carries out the reader's actions on them.
#pragma once
#include "lib/base/sys_abi.h"
#include "lib/base/types.h"

constexpr u64 WLIB_A11Y_NODES = 224;
constexpr u64 WLIB_A11Y_RUN = 32;
constexpr u64 WLIB_A11Y_NAME = 40;         // 39 bytes and a NUL
constexpr u64 WLIB_A11Y_DESCRIPTION = 32;  // 31 bytes and a NUL
constexpr u64 WLIB_A11Y_ASK_EVERY = 4;     // reader flag asked every 4th step
constexpr u64 WLIB_A11Y_REHASH_EVERY = 16;
constexpr u64 WLIB_A11Y_EXTENSION_MIN = 0x8000;  // node ids of the extension
// The whole names that do not fit a node's name field, each ended by a NUL.
constexpr u64 WLIB_A11Y_NAME_TABLE = A11Y_NAME_TABLE_MAX;
// Node ids of the parts the library exports for a widget or a menu window:
// a tab of a tab bar is (tab + 1) << 8 | widget; an item of a menu window is
// WLIB_A11Y_MENU_ITEM + window << 5 + item.
constexpr u64 WLIB_A11Y_PART_SHIFT = 8;
constexpr u64 WLIB_A11Y_MENU_ITEM = 0x4000;
constexpr u64 WLIB_A11Y_MENU_ITEMS = 32;

// Little-endian, 96 bytes: the unit of the upload. A name longer than the
// name field keeps there the most of its head that fits in whole
// characters, and goes whole to the name table: bits 32-47 of the head are
// then its offset in the table + 1 (0 when the field holds the whole name).
struct A11yNode {
  u64 head;   // role | states << 8 | window << 16 | window << 24 (widgets) | long name << 32 | widget << 48
  u64 rect;   // x | y << 16 | w << 32 | h << 48, 16 bits each
  u64 value;
  char name[WLIB_A11Y_NAME];
  char description[WLIB_A11Y_DESCRIPTION];
};
static_assert(sizeof(A11yNode) == 96);

enum A11yRole : u64 {
  A11Y_WINDOW = 1,
  A11Y_LABEL = 2,
  A11Y_BUTTON = 3,
  A11Y_CHECKBOX = 4,
  A11Y_TEXT = 5,
  A11Y_PROTECTED = 6,
  A11Y_LIST = 7,
  A11Y_TABLE = 8,
  A11Y_TABS = 9,
  A11Y_MENUBAR = 10,
  A11Y_DROPDOWN = 11,
  A11Y_DIVIDER = 12,
  A11Y_SCROLLBAR = 13,
  A11Y_MENU = 14,
  A11Y_DIALOG = 15,
  A11Y_SLIDER = 16,
};

enum A11yState : u64 {
  A11Y_ENABLED = 0x01,
  A11Y_FOCUSABLE = 0x02,
  A11Y_FOCUSED = 0x04,
  A11Y_SELECTED = 0x08,
  A11Y_HIDDEN = 0x10,
  A11Y_CHECKED = 0x20,
  A11Y_PROTECTED_TEXT = 0x40,
};

inline u64 a11y_head(u64 role, u64 states, u64 window, u64 window_again, u64 widget) {
  return (role & 0xFF) | (states & 0xFF) << 8 | (window & 0xFF) << 16 | (window_again & 0xFF) << 24 |
         (widget & 0xFFFF) << 48;
}
inline u64 a11y_head_long_name(u64 head) { return (head >> 32) & 0xFFFF; }
inline u64 a11y_rect(u64 x, u64 y, u64 w, u64 h) {
  return (x & 0xFFFF) | (y & 0xFFFF) << 16 | (w & 0xFFFF) << 32 | (h & 0xFFFF) << 48;
}

// The extension: the append callback gets the first free node, the nodes used
// so far and the room left, and answers how many it wrote; the action
// callback gets a node id of 0x8000 or above that it published.
using A11yAppendFn = u64 (*)(void* user, A11yNode* first, u64 used, u64 room);
using A11yActionFn = void (*)(void* user, u64 id);
void wlib_a11y_extension_set(A11yAppendFn append, void* append_user, A11yActionFn action, void* action_user);

u64 wlib_a11y_build();  // node count, at most 224
const A11yNode* wlib_a11y_nodes();
u64 wlib_a11y_hash(u64 count);
u64 wlib_a11y_publish();  // node count, 0 when nothing was published
void wlib_a11y_tick(bool changed);
void wlib_a11y_action(u64 window, u64 id);
void a11y_node_clear(A11yNode* node);
// The node's name: the text up to its first NUL, at most length bytes, with
// every tab, line feed and carriage return heard as a blank. What does not
// fit the name field goes whole to the name table (while it has room; else
// the field keeps the head alone).
void a11y_name_fill(A11yNode* node, const char* text, u64 length);
// A node's whole name (the field, or the table entry it points to).
const char* wlib_a11y_name(const A11yNode* node);
// The name table of the last build and the bytes of it in use.
const char* wlib_a11y_name_table();
u64 wlib_a11y_name_table_used();
// Copies text as a name does, at most cap - 1 bytes ending on a whole
// character, and zeroes the rest of the field (the description).
void a11y_text_fill(char* field, u64 cap, const char* text, u64 length = ~0ull);

// Tests: state back to its start.
void wlib_a11y_reset_for_tests();
