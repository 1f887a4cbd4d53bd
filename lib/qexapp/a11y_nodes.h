// Accessibility nodes: the element layer is the window library's
// accessibility extension. It describes the toolkit scene node by node (role,
// states, rectangle, value, name, description of every element a reader can
// use) and carries out a reader's action on those nodes.
//
// Node ids: 0x8000 + state slot x 4096 + scene node index. A slot holds at
// most 4096 nodes and there are at most 8 slots, so every node of every slot
// has an id of its own within the 16-bit field and every node can be reached
// by an action. An action is carried out only for an id published in the last
// exported tree, and only while that node still carries the element it
// carried then. Secret elements go out protected, without value or
// description, under the name the application gave them (their label).
#pragma once
#include "lib/base/types.h"
#include "lib/qexapp/ui_state.h"

struct A11yNode;

constexpr u64 A11Y_ID_BASE = 0x8000;
constexpr u64 A11Y_SLOT_NODES = 4096;  // ids per state slot
constexpr u64 A11Y_EXPORTED = 224;     // the window library's whole table
// The open popup menu's items take the last ids of the slot, counting down.
constexpr u64 A11Y_POPUP_ITEMS = 64;

// Role code of a scene node, 0 when it is not exported.
u64 a11y_role_of(SceneTree* scene, i64 node);
u64 a11y_node_id(u64 slot, u64 node);
// The node index whose id an item of the open popup menu takes.
u64 a11y_popup_node(u64 item);

// The extension callbacks handed to wlib_a11y_extension_set.
u64 a11y_snapshot(void* user, A11yNode* nodes, u64 start, u64 capacity);
u64 a11y_snapshot_window(A11yNode* nodes, u64 start, u64 capacity, u64 slot);
void a11y_activate(void* user, u64 id);

// Accessible names by element id (48 pairs), given by the build and cleared
// at every rebuild. An element of no role of its own (one the application
// draws itself) that has a name is exported as text under that name; any
// other element with a name is exported under it, with what it shows (a
// field's text, a caption) as the description.
bool a11y_name_set(ElementId id, const char* name);
const char* a11y_name(ElementId id);
// Tests: forget the last exported tree.
void a11y_nodes_reset();
