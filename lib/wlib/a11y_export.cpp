#include "lib/wlib/a11y_export.h"

#include "lib/base/sys.h"
#include "lib/wlib/painter.h"
#include "lib/wlib/platform.h"
#include "lib/wlib/pointer.h"
#include "lib/base/sys_flags.h"
#include "lib/wlib/widgets.h"
#include "lib/wlib/window.h"

namespace {

constexpr u64 FNV_OFFSET = 0xcbf29ce484222325;
constexpr u64 FNV_PRIME = 0x100000001b3;

struct ExportState {
  A11yNode nodes[WLIB_A11Y_NODES];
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

u64 node_role(const A11yNode& n) { return n.head & 0xFF; }
u64 node_states(const A11yNode& n) { return (n.head >> 8) & 0xFF; }
u64 node_id(const A11yNode& n) { return n.head >> 48; }

// A node of secret text, whoever wrote it, goes out protected: no name, no
// value.
void protect(A11yNode& n) {
  if (node_role(n) != A11Y_PROTECTED && !(node_states(n) & A11Y_PROTECTED_TEXT)) return;
  n.head = (n.head & ~(u64)0xFFFF) | A11Y_PROTECTED | (node_states(n) | A11Y_PROTECTED_TEXT) << 8;
  n.value = 0;
  for (u64 i = 0; i < WLIB_A11Y_NAME; ++i) n.name[i] = 0;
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

void a11y_text_fill(char* field, u64 cap, const char* text) {
  u64 i = 0;
  if (text)
    for (; i + 1 < cap && text[i] && text[i] != '\t' && text[i] != '\n'; ++i) field[i] = text[i];
  for (; i < cap; ++i) field[i] = 0;
}

void wlib_a11y_extension_set(A11yAppendFn append, void* append_user, A11yActionFn action, void* action_user) {
  g_a11y.append = append;
  g_a11y.append_user = append_user;
  g_a11y.action = action;
  g_a11y.action_user = action_user;
}

u64 wlib_a11y_build() {
  u64 n = 0;
  for (u64 w = 0; w < wlib_window_count() && n < WLIB_A11Y_NODES; ++w) {
    if (!wlib_window_open_slot(w)) continue;
    A11yNode& node = g_a11y.nodes[n++];
    a11y_node_clear(&node);
    node.head = a11y_head(role_of_window(wlib_win_get(w, WF_TYPE)), A11Y_ENABLED, w, 0, 0);
    node.rect = a11y_rect(0, 0, wlib_window_width(w), wlib_window_height(w));
    node.value = (u64)sys_window_attribute(wlib_window_handle(w), WIN_ATTR_VALUE);
    a11y_text_fill(node.name, WLIB_A11Y_NAME, wlib_window_title_store(w));
  }
  u64 count = wlib_widget_count();
  for (u64 i = 0; i < count && n < WLIB_A11Y_NODES; ++i) {
    u64 window = wd_get(i, WD_WINDOW);
    u64 role = role_of_widget(wd_get(i, WD_KIND), wd_get(i, WD_FLAGS));
    if (role == 0 || !wlib_window_open_slot(window)) continue;
    A11yNode& node = g_a11y.nodes[n++];
    a11y_node_clear(&node);
    node.head = a11y_head(role, widget_states(i, role), window, window, i);
    node.rect = a11y_rect(wd_get(i, WD_X), wd_get(i, WD_Y), wd_get(i, WD_W), wd_get(i, WD_H));
    node.value = widget_value(i, role);
    bool nameless = role == A11Y_PROTECTED || role == A11Y_LIST || role == A11Y_TABLE;
    a11y_text_fill(node.name, WLIB_A11Y_NAME, nameless ? nullptr : (const char*)wd_get(i, WD_DATA));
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
  if (!wlib_widget_exists(id) || wd_get(id, WD_WINDOW) != window) return;
  if (wd_get(id, WD_FLAGS) & (WDF_HIDDEN | WDF_DISABLED)) return;
  u64 kind = wd_get(id, WD_KIND);
  if (kind == WK_BUTTON || kind == WK_TILE) {
    wlib_widget_damage(id);
    wlib_result_set(id, kind, 0, window);
  } else if (kind == WK_CHECKBOX) {
    wlib_checkbox_flip(id);
  }
}

void wlib_a11y_reset_for_tests() { g_a11y = ExportState{}; }
