// The driving tool's view of a program's accessibility tree: the nodes the
// window server hands over (one line each, texts in hex), read with every
// field checked, then shown as indented text or JSON, and searched by name.
//
// Depth: the upload is flat, so a node's depth is how many nodes before it
// (within its window, from the window node down) hold its whole rectangle.
// A protected node (a secret field) carries no value or description here,
// and none is ever printed for it; it is found by the name of its label.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr unsigned A11Y_VIEW_ROLES = 17;  // role codes 0..16

// State bits of a node.
enum A11yViewState : unsigned {
  A11Y_VIEW_ENABLED = 0x01,
  A11Y_VIEW_FOCUSABLE = 0x02,
  A11Y_VIEW_FOCUSED = 0x04,
  A11Y_VIEW_SELECTED = 0x08,
  A11Y_VIEW_HIDDEN = 0x10,
  A11Y_VIEW_CHECKED = 0x20,
  A11Y_VIEW_PROTECTED = 0x40,
};

struct A11yViewNode {
  uint64_t handle;  // the window server's handle of the node's window, 0 unknown
  unsigned id;      // the node id a reader action names (0 for a window node)
  unsigned role, states, window;
  unsigned x, y, w, h;  // window pixels
  uint64_t value;
  std::string name, description;
  unsigned depth;
  bool is_protected() const;
  bool is_window() const;
};

// Reads the server's answer (after its "ok" line); false on any line that is
// not a well-formed node, and the tree is then empty.
bool a11y_view_parse(const std::string& answer, std::vector<A11yViewNode>* out);

// Role names: "window", "label", "button", "checkbox", "textfield",
// "password", "list", "table", "tab", "menubar", "dropdown", "separator",
// "scrollbar", "menu", "dialog", "slider"; "role<n>" for another code.
std::string a11y_view_role_name(unsigned role);
// A role by name or by number; false when it is neither.
bool a11y_view_role_parse(const std::string& text, unsigned* role);
// "disabled" (enabled clear), "focusable", "focused", "selected", "hidden",
// "checked", "protected", and "0x80" for a bit of no name.
std::vector<std::string> a11y_view_state_names(unsigned states);

// One node as a line of the text view (without indent or line feed):
//   ID ROLE [STATES] X,Y WxH value=V "NAME" description="D" handle=H
// description only when not empty, handle only on window nodes; a protected
// node ends after its size and the name of its label.
std::string a11y_view_line(const A11yViewNode& n);
// The whole tree, one line a node, two spaces of indent per depth level.
std::string a11y_view_text(const std::vector<A11yViewNode>& nodes);
// The same as a JSON array of objects (keys depth, id, role, role_code,
// states, x, y, w, h, value, name, description, window; a protected node has
// no value or description). Bytes that are not UTF-8 become U+FFFD.
std::string a11y_view_json(const std::vector<A11yViewNode>& nodes);

// Whether the name holds the text, letters compared without case (ASCII,
// Latin-1, Latin Extended-A, Greek and Cyrillic capitals fold).
bool a11y_view_name_has(const std::string& name, const std::string& text);
// The nodes whose name holds the text, in tree order; role 0 takes any role.
// When no name holds it, the nodes whose description does.
std::vector<const A11yViewNode*> a11y_view_find(const std::vector<A11yViewNode>& nodes, const std::string& text,
                                                unsigned role);

// Where a click on the node lands: the centre of the part of it inside its
// window; false when none of it is (scrolled out of view, or of no size).
bool a11y_view_click_point(const std::vector<A11yViewNode>& nodes, const A11yViewNode& n, unsigned* x, unsigned* y);
