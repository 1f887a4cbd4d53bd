// The application's dropdowns, sliders and registered text fields.
//
// A dropdown's selected index is at the same time the page state of the
// setting it stands for; sliders map the element layer's per mille into each
// setting's range; the registry ties the 23 page text fields to the page
// buffers that the actions read and write.
#pragma once
#include "lib/base/types.h"

constexpr u64 DROPDOWN_IDS = 200;        // element ids 0..199
constexpr u64 DROPDOWN_CAPTIONS = 110;   // caption slot = id mod 110
constexpr u64 DROPDOWN_CAPTION_SLOT = 40;
constexpr u64 DROPDOWN_CAPTION_KEEP = 38;
constexpr u64 DROPDOWN_MENU_BYTES = 480;
constexpr u64 DROPDOWN_MENU_TEXT = 470;  // text bytes of the menu items
constexpr u64 DROPDOWN_MENU_MIN_W = 160;
constexpr u64 FIELD_REGISTRY_MAX = 24;

struct DropdownState {
  u64 selected[DROPDOWN_IDS];
  const char* choices[DROPDOWN_IDS];
  char captions[DROPDOWN_CAPTIONS][DROPDOWN_CAPTION_SLOT];
  char menu_items[DROPDOWN_MENU_BYTES];
  u64 open_id;
};
extern DropdownState dropdowns;

bool dropdown_ids_contain(u64 id);
bool slider_ids_contain(u64 id);

// Remembers the choices and answers the caption of the selected choice.
const char* dropdown_caption(u64 id, const char* choices);
// Fills menu_items (NUL-separated, two NULs at the end); the item count.
u64 dropdown_menu_items(const char* choices);
// Opens the popup menu of a dropdown under its element.
void dropdown_open(u64 id);
// Takes the popup menu's choice for the dropdown opened last: stores it as
// the dropdown's selection, writes the menu-choice trace line and answers the
// dropdown's id, or DROPDOWN_NO_CHOICE when nothing was chosen or the id is
// no dropdown.
constexpr u64 DROPDOWN_NO_CHOICE = ~0ull;
u64 dropdown_choice_take();
// Columns 0..count-1 of a table element get the widths, in column order.
void list_column_widths_set(u64 table_id, const u64* widths, u64 count);

// Slider ranges: lo..hi with hi above lo.
u64 slider_permille_of(u64 id, u64 lo, u64 hi, u64 value);
u64 slider_value_of_permille(u64 permille, u64 lo, u64 hi);
u64 slider_value_get(u64 id, u64 lo, u64 hi);
void slider_value_set(u64 id, u64 lo, u64 hi, u64 value);

struct TextFieldRegistry {
  u64 ids[FIELD_REGISTRY_MAX];
  char* buffers[FIELD_REGISTRY_MAX];
  u64 capacities[FIELD_REGISTRY_MAX];
  u64 count;
};
extern TextFieldRegistry field_registry;

void field_registry_add(u64 id, char* buffer, u64 capacity);
void field_registry_init();
void field_registry_pull();
void field_registry_push();
// Wipes a secret field: every byte of its registered buffer and of the
// element layer's text of it, which is left empty.
void field_registry_wipe(u64 id);
// The field's text fills its buffer to the last byte: the field may have
// refused what was typed or pasted past it, so a name or secret read from it
// may be cut and is not to be used.
bool field_registry_full(u64 id);
