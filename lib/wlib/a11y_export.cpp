#include "lib/wlib/a11y_export.h"

#include "lib/base/sys.h"
#include "lib/base/utf8.h"
#include "lib/wlib/painter.h"
#include "lib/wlib/platform.h"
#include "lib/wlib/pointer.h"
#include "lib/wlib/popups.h"
#include "lib/wlib/tabs.h"
#include "lib/base/sys_flags.h"
#include "lib/wlib/widgets.h"
#include "lib/wlib/window.h"

namespace {

constexpr u64 FNV_OFFSET = 0xcbf29ce484222325;
constexpr u64 FNV_PRIME = 0x100000001b3;

struct ExportState {
  A11yNode nodes[WLIB_A11Y_NODES];
  char names[WLIB_A11Y_NAME_TABLE];
  u64 names_used;
  A11yAppendFn append;
  void* append_user;
  A11yActionFn action;
  void* action_user;
  bool reader;
  bool published;  // hash holds the last tree that went up whole
  u64 hash;
  u64 calls;
  u64 ask_at;
  // Node ids of the extension in the last tree that went up whole.
  u16 extension_ids[WLIB_A11Y_NODES];
  u64 extension_count;
};

ExportState g_a11y{};

u64 role_of_window(u64 type) {
  if (type == WIN_MENU) return A11Y_MENU;
  if (type == WIN_DIALOG) return A11Y_DIALOG;
  return A11Y_WINDOW;
}

u64 role_of_widget(u64 kind, u64 flags) {
  bool hidden_text = (flags & (WDF_MASKED | WDF_SECRET)) != 0;
  switch (kind) {
    case WK_LABEL: return A11Y_LABEL;
    case WK_BUTTON:
    case WK_TILE: return A11Y_BUTTON;
    case WK_CHECKBOX: return A11Y_CHECKBOX;
    case WK_FIELD:
    case WK_EDITOR: return hidden_text ? A11Y_PROTECTED : A11Y_TEXT;
    case WK_LIST: return A11Y_LIST;
    case WK_TABLE: return A11Y_TABLE;
    case WK_TABS: return A11Y_TABS;
    case WK_MENUBAR: return A11Y_MENUBAR;
    case WK_DROPDOWN: return A11Y_DROPDOWN;
    case WK_DIVIDER: return A11Y_DIVIDER;
    case WK_SCROLLBAR: return A11Y_SCROLLBAR;
    case WK_SLIDER: return A11Y_SLIDER;
    default: return 0;  // card, chart, canvas, picture: not exported
  }
}

u64 widget_states(u64 widget, u64 role) {
  u64 flags = wd_get(widget, WD_FLAGS);
  u64 s = 0;
  if (!(flags & WDF_DISABLED)) s |= A11Y_ENABLED;
  if (flags & WDF_FOCUSABLE) s |= A11Y_FOCUSABLE;
  if (wlib_focus_get() == widget) s |= A11Y_FOCUSED;
  if (flags & WDF_HIDDEN) s |= A11Y_HIDDEN;
  if (role == A11Y_CHECKBOX && wd_get(widget, WD_VALUE)) s |= A11Y_CHECKED;
  if (role == A11Y_PROTECTED) s |= A11Y_PROTECTED_TEXT;
  return s;
}

u64 widget_value(u64 widget, u64 role) {
  if (role == A11Y_CHECKBOX) return wd_get(widget, WD_VALUE) ? 1 : 0;
  if ((role >= A11Y_LIST && role <= A11Y_DROPDOWN) || role == A11Y_SLIDER) return wd_get(widget, WD_VALUE);
  return 0;
}

// The byte a name holds for a text byte: a tab or a line break is heard as
// a blank.
char name_byte(char c) { return c == '\t' || c == '\n' || c == '\r' ? ' ' : c; }

u64 text_length(const char* text, u64 length) {
  u64 n = 0;
  if (text)
    while (n < length && text[n]) ++n;
  return n;
}

// The tab bar's nodes: one per tab, named by its label, the selected one
// with the selected state; the bar itself is not a node of its own.
u64 tab_nodes(u64 widget, u64 window, u64 states, A11yNode* out, u64 room) {
  u64 count = wlib_tabs_count(widget), n = 0;
  const char* data = (const char*)wd_get(widget, WD_DATA);
  for (u64 tab = 0; tab < count && n < room; ++tab) {
    const char* line = wlib_line_at(data, tab);
    if (!line) break;
    A11yNode& node = out[n++];
    a11y_node_clear(&node);
    bool selected = wd_get(widget, WD_VALUE) == tab;
    u64 s = selected ? states | A11Y_SELECTED : states & ~(u64)A11Y_FOCUSED;
    node.head = a11y_head(A11Y_TABS, s, window, window, (tab + 1) << WLIB_A11Y_PART_SHIFT | widget);
    node.rect = a11y_rect(wlib_tab_x(widget, tab), wlib_tab_y(widget, tab), wlib_tab_width(widget, tab),
                          wlib_tabs_row_height(widget));
    node.value = selected ? 1 : 0;
    a11y_name_fill(&node, line, wlib_line_length(line));
  }
  return n;
}

// The items of a menu window, each a button named by its line.
u64 menu_item_nodes(u64 window, A11yNode* out, u64 room) {
  const char* texts = (const char*)wlib_win_get(window, WF_MENU_TEXTS);
  u64 count = wlib_win_get(window, WF_MENU_COUNT), hot = wlib_win_get(window, WF_MENU_HOT), n = 0;
  for (u64 item = 0; item < count && item < WLIB_A11Y_MENU_ITEMS && n < room; ++item) {
    const char* line = wlib_line_at(texts, item);
    if (!line) break;
    A11yNode& node = out[n++];
    a11y_node_clear(&node);
    u64 states = A11Y_ENABLED | A11Y_FOCUSABLE | (hot == item + 1 ? (u64)A11Y_FOCUSED : 0);
    node.head = a11y_head(A11Y_BUTTON, states, window, window, WLIB_A11Y_MENU_ITEM + (window << 5) + item);
    node.rect = a11y_rect(0, wlib_menu_item_top(item), wlib_window_width(window), wlib_menu_item_height());
    a11y_name_fill(&node, line, wlib_line_length(line));
  }
  return n;
}

u64 node_role(const A11yNode& n) { return n.head & 0xFF; }
u64 node_states(const A11yNode& n) { return (n.head >> 8) & 0xFF; }
u64 node_id(const A11yNode& n) { return n.head >> 48; }

// A node of secret text, whoever wrote it, goes out protected: no value and
// no description. Its name is the label the extension gave it (the text of
// a secret is never its name).
void protect(A11yNode& n) {
  if (node_role(n) != A11Y_PROTECTED && !(node_states(n) & A11Y_PROTECTED_TEXT)) return;
  n.head = (n.head & ~(u64)0xFFFF) | A11Y_PROTECTED | (node_states(n) | A11Y_PROTECTED_TEXT) << 8;
  n.value = 0;
  for (u64 i = 0; i < WLIB_A11Y_DESCRIPTION; ++i) n.description[i] = 0;
}

// The name a widget is heard under: a window's title, a dropdown's shown
// choice, a widget's text; none for a secret, a list or a table.
void widget_name(A11yNode& node, u64 widget, u64 role) {
  if (role == A11Y_PROTECTED || role == A11Y_LIST || role == A11Y_TABLE) return;
  const char* data = (const char*)wd_get(widget, WD_DATA);
  if (role == A11Y_DROPDOWN) {
    const char* line = wlib_line_at(data, wd_get(widget, WD_VALUE));
    if (line) a11y_name_fill(&node, line, wlib_line_length(line));
    return;
  }
  a11y_name_fill(&node, data, ~0ull);
}

void remember_extension_ids(u64 count) {
  g_a11y.extension_count = 0;
  for (u64 i = 0; i < count; ++i) {
    u64 id = node_id(g_a11y.nodes[i]);
    if (id >= WLIB_A11Y_EXTENSION_MIN) g_a11y.extension_ids[g_a11y.extension_count++] = (u16)id;
  }
}

bool extension_published(u64 id) {
  for (u64 i = 0; i < g_a11y.extension_count; ++i)
    if (g_a11y.extension_ids[i] == id) return true;
  return false;
}

}  // namespace

void a11y_node_clear(A11yNode* node) { *node = A11yNode{}; }

void a11y_text_fill(char* field, u64 cap, const char* text, u64 length) {
  if (cap == 0) return;
  u64 n = text_length(text, length);
  u64 i = utf8_fit(text, n, cap - 1);
  for (u64 k = 0; k < i; ++k) field[k] = name_byte(text[k]);
  for (; i < cap; ++i) field[i] = 0;
}

void a11y_name_fill(A11yNode* node, const char* text, u64 length) {
  node->head &= ~((u64)0xFFFF << 32);
  a11y_text_fill(node->name, WLIB_A11Y_NAME, text, length);
  u64 n = text_length(text, length);
  if (n < WLIB_A11Y_NAME) return;
  u64 at = g_a11y.names_used;
  if (n + 1 > WLIB_A11Y_NAME_TABLE - at) return;  // the table is full: the head alone
  for (u64 k = 0; k < n; ++k) g_a11y.names[at + k] = name_byte(text[k]);
  g_a11y.names[at + n] = 0;
  g_a11y.names_used = at + n + 1;
  node->head |= (at + 1) << 32;
}

const char* wlib_a11y_name(const A11yNode* node) {
  u64 at = a11y_head_long_name(node->head);
  if (at == 0 || at > g_a11y.names_used) return node->name;
  return g_a11y.names + at - 1;
}

const char* wlib_a11y_name_table() { return g_a11y.names; }
u64 wlib_a11y_name_table_used() { return g_a11y.names_used; }

void wlib_a11y_extension_set(A11yAppendFn append, void* append_user, A11yActionFn action, void* action_user) {
  g_a11y.append = append;
  g_a11y.append_user = append_user;
  g_a11y.action = action;
  g_a11y.action_user = action_user;
}

u64 wlib_a11y_build() {
  u64 n = 0;
  g_a11y.names_used = 0;
  for (u64 w = 0; w < wlib_window_count() && n < WLIB_A11Y_NODES; ++w) {
    if (!wlib_window_open_slot(w)) continue;
    A11yNode& node = g_a11y.nodes[n++];
    a11y_node_clear(&node);
    u64 role = role_of_window(wlib_win_get(w, WF_TYPE));
    node.head = a11y_head(role, A11Y_ENABLED, w, 0, 0);
    node.rect = a11y_rect(0, 0, wlib_window_width(w), wlib_window_height(w));
    node.value = (u64)sys_window_attribute(wlib_window_handle(w), WIN_ATTR_VALUE);
    a11y_name_fill(&node, wlib_window_title_store(w), ~0ull);
    if (role == A11Y_MENU) n += menu_item_nodes(w, &g_a11y.nodes[n], WLIB_A11Y_NODES - n);
  }
  u64 count = wlib_widget_count();
  for (u64 i = 0; i < count && n < WLIB_A11Y_NODES; ++i) {
    u64 window = wd_get(i, WD_WINDOW);
    u64 role = role_of_widget(wd_get(i, WD_KIND), wd_get(i, WD_FLAGS));
    if (role == 0 || !wlib_window_open_slot(window)) continue;
    if (role == A11Y_TABS) {
      n += tab_nodes(i, window, widget_states(i, role), &g_a11y.nodes[n], WLIB_A11Y_NODES - n);
      continue;
    }
    A11yNode& node = g_a11y.nodes[n++];
    a11y_node_clear(&node);
    node.head = a11y_head(role, widget_states(i, role), window, window, i);
    node.rect = a11y_rect(wd_get(i, WD_X), wd_get(i, WD_Y), wd_get(i, WD_W), wd_get(i, WD_H));
    node.value = widget_value(i, role);
    widget_name(node, i, role);
  }
  if (g_a11y.append && n < WLIB_A11Y_NODES) {
    u64 room = WLIB_A11Y_NODES - n;
    u64 added = g_a11y.append(g_a11y.append_user, &g_a11y.nodes[n], n, room);
    if (added > room) added = room;
    for (u64 i = n; i < n + added; ++i) protect(g_a11y.nodes[i]);
    n += added;
  }
  return n;
}

const A11yNode* wlib_a11y_nodes() { return g_a11y.nodes; }

u64 wlib_a11y_hash(u64 count) {
  if (count > WLIB_A11Y_NODES) count = WLIB_A11Y_NODES;
  u64 h = FNV_OFFSET;
  const u64* words = (const u64*)g_a11y.nodes;
  for (u64 i = 0; i < count * (sizeof(A11yNode) / 8); ++i) {
    h ^= words[i];
    h *= FNV_PRIME;
  }
  // The whole names past the nodes' fields, byte by byte.
  for (u64 i = 0; i < g_a11y.names_used; ++i) {
    h ^= (u8)g_a11y.names[i];
    h *= FNV_PRIME;
  }
  return h ^ count;
}

u64 wlib_a11y_publish() {
  if (!g_a11y.reader) return 0;
  u64 count = wlib_a11y_build();
  u64 hash = wlib_a11y_hash(count);
  if (g_a11y.published && hash == g_a11y.hash) return count;
  // The hash is kept only once begin, every run and the commit went through,
  // so a failed upload is sent again on the next export.
  g_a11y.published = false;
  if (sys_failed(sys_a11y_begin())) return 0;
  for (u64 i = 0; i < count; i += WLIB_A11Y_RUN) {
    u64 run = count - i < WLIB_A11Y_RUN ? count - i : WLIB_A11Y_RUN;
    if (sys_failed(sys_a11y_chunk(&g_a11y.nodes[i], run))) return 0;
  }
  if (g_a11y.names_used > 0 && sys_failed(sys_a11y_names(g_a11y.names, g_a11y.names_used))) return 0;
  if (sys_failed(sys_a11y_commit())) return 0;
  g_a11y.hash = hash;
  g_a11y.published = true;
  remember_extension_ids(count);
  return count;
}

void wlib_a11y_tick(bool changed) {
  ++g_a11y.calls;
  if (g_a11y.calls >= g_a11y.ask_at) {
    g_a11y.ask_at = g_a11y.calls + WLIB_A11Y_ASK_EVERY;
    bool listens = sys_flag_query(SYS_FLAG_SCREEN_READER) == 1;
    if (listens != g_a11y.reader) {
      g_a11y.reader = listens;
      g_a11y.published = false;  // a reader that just started gets the whole tree
    }
  }
  if (g_a11y.reader && (changed || g_a11y.calls % WLIB_A11Y_REHASH_EVERY == 0)) wlib_a11y_publish();
}

void wlib_a11y_action(u64 window, u64 id) {
  if (id >= WLIB_A11Y_EXTENSION_MIN) {
    // Only an id the extension published in the last tree reaches it.
    if (g_a11y.action && extension_published(id)) g_a11y.action(g_a11y.action_user, id);
    return;
  }
  if (id >= WLIB_A11Y_MENU_ITEM) {
    u64 menu = (id - WLIB_A11Y_MENU_ITEM) >> 5;
    if (menu == window && wlib_window_open_slot(menu) && wlib_win_get(menu, WF_TYPE) == WIN_MENU)
      wlib_menu_choose(menu, (id - WLIB_A11Y_MENU_ITEM) & (WLIB_A11Y_MENU_ITEMS - 1));
    return;
  }
  u64 part = id >> WLIB_A11Y_PART_SHIFT;
  id &= (1 << WLIB_A11Y_PART_SHIFT) - 1;
  if (!wlib_widget_exists(id) || wd_get(id, WD_WINDOW) != window) return;
  if (wd_get(id, WD_FLAGS) & (WDF_HIDDEN | WDF_DISABLED)) return;
  u64 kind = wd_get(id, WD_KIND);
  if (kind == WK_TABS && part > 0) {
    // A tab: selected as a press on it selects it.
    u64 tab = part - 1;
    if (tab >= wlib_tabs_count(id) || tab == wd_get(id, WD_VALUE)) return;
    wd_set(id, WD_VALUE, tab);
    wlib_widget_damage(id);
    wlib_result_set(id, WR_TAB, tab, window);
    return;
  }
  if (part > 0) return;
  if (kind == WK_BUTTON || kind == WK_TILE) {
    wlib_widget_damage(id);
    wlib_result_set(id, kind, 0, window);
  } else if (kind == WK_CHECKBOX) {
    wlib_checkbox_flip(id);
  }
}

void wlib_a11y_reset_for_tests() { g_a11y = ExportState{}; }
