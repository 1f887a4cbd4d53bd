// The general builders, the setters and the tree accessors.
#include "lib/qexapp/builders.h"

#include "lib/base/text.h"
#include "lib/base/utf8.h"
#include "lib/qex/scene/paint/paint_ctx.h"
#include "lib/qex/scene/tree/style.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/element_node.h"
#include "lib/qexapp/ui_paint.h"
#include "lib/qexapp/ui_parts.h"
#include "lib/qexapp/ui_tree.h"
#include "lib/wlib/text.h"

namespace {

// Builds the window's element tree: the builders append nodes to the scene of ui_scene() under a
// parent and return an index, or -1 when no node could be added. Setters and accessors then work
// on that index, or find a node by its ElementId. Drawn buttons start as ordinary buttons, then
// get classes that strip the toolkit's face and a paint callback that forwards to one shared draw
// function. That function and the rebuild whose style rules were added live in g_custom, outside
// the UI state. The text and colour helpers at the end touch no nodes.
constexpr u32 PALETTE_BUTTON_HOVER = 4;
constexpr u32 PALETTE_BUTTON_PRESSED = 5;
constexpr u32 PALETTE_TITLE_TEXT = 13;
constexpr u32 STATE_HOVER = 1;
constexpr u32 STATE_PRESSED = 2;

// Outside the state block: one draw callback for every custom button, and
// the number of the rebuild whose class rules are in the sheet.
struct CustomButtons {
  UiCustomDrawFn draw;
  // Holds rebuild_count + 1, so the initial 0 stands for no rules added yet.
  u64 rules_rebuild;
};
CustomButtons g_custom;

// Setters ask this before casting to u64, where a failed builder's -1 would turn into a huge
// index.
bool node_valid(i64 node) { return element_node_live(ui_scene(), node); }

i64 add_box(i64 parent, i32 direction, i32 align) {
  return element_node_result(scene_add_box(ui_scene(), element_node_arg(parent), 0, direction, FLEX_JUSTIFY_START, align));
}

i64 add_widget(i64 parent, u32 type) {
  SceneTree* scene = ui_scene();
  u64 node = scene_add(scene, element_node_arg(parent), SCENE_WIDGET);
  if (node == SCENE_NONE) return -1;
  scene_set_widget_type(scene, node, type);
  return (i64)node;
}

// Null leaves the node's text as it was created.
void set_text(i64 node, const char* text) {
  if (text) scene_set_text(ui_scene(), (u64)node, (const u8*)text, str_len(text));
}

void add_rule(const Selector& sel, const StyleProps& props) { stylesheet_add_rule(ui_stylesheet(), sel, props); }

void add_custom_rules() {
  // With rebuild_count at 5, the first drawn button stores 6 and adds the three rules; later ones
  // in the same rebuild find 6 and return at once, so the sheet gets no duplicates.
  u64 current = ui_state()->rebuild_count + 1;  // the rebuild under way
  if (g_custom.rules_rebuild == current) return;
  g_custom.rules_rebuild = current;
  Selector cls = selector_for_class(UI_CLASS_DRAWN_BUTTON);
  // The application draws the whole face: no fill, caption or push-button
  // border of the toolkit's own.
  StyleProps plain = style_with_text_colour(style_with_background(style_initial(), colour_ref_none()), colour_ref_none());
  plain = style_with_border(plain, colour_ref_none(), 0);
  add_rule(cls, plain);
  // The plain rule removed the fill, so hover and press each name a palette colour to bring one
  // back.
  add_rule(selector_with_state(cls, STATE_HOVER),
           style_with_background(style_initial(), colour_ref_palette(PALETTE_BUTTON_HOVER)));
  add_rule(selector_with_state(cls, STATE_PRESSED),
           style_with_background(style_initial(), colour_ref_palette(PALETTE_BUTTON_PRESSED)));
}

void custom_paint(u64 value, PaintContext*, WidgetNode* w) {
  // A negative position means the node is not placed, so there is nothing to draw.
  if (w->x < 0 || w->y < 0 || !g_custom.draw) return;
  // These bits are the draw callback's own and differ from the STATE_ selector values: hover 2,
  // pressed 4, focus 8, so a hovered and focused button passes 10.
  u32 state = (widget_is_hover(w) ? 2u : 0u) | (widget_is_pressed(w) ? 4u : 0u) | (widget_is_focused(w) ? 8u : 0u);
  g_custom.draw(value, (i64)w->x, (i64)w->y, (i64)w->width, (i64)w->height, state);
}

// The value is kept per node but the draw function is shared: the latest call replaces it for
// earlier buttons too, so one function must tell them apart by value. When the scene is full, it
// returns before touching the shared state.
i64 custom_create(i64 parent, ElementId id, const char* text, i64 w, i64 h, u64 value, UiCustomDrawFn draw,
                  u32 extra_class) {
  i64 node = button_create(parent, text, id);
  if (node < 0) return -1;
  SceneTree* scene = ui_scene();
  scene_set_fixed_size(scene, (u64)node, (double)w, (double)h);
  scene_add_class(scene, (u64)node, UI_CLASS_DRAWN_BUTTON);
  if (extra_class) scene_add_class(scene, (u64)node, extra_class);
  element_paint_callback_set(scene, (u64)node, value, custom_paint);
  g_custom.draw = draw;
  add_custom_rules();
  return node;
}

}  // namespace

// ---- Builders -------------------------------------------------------------------

i64 row_create(i64 parent) { return add_box(parent, FLEX_ROW, FLEX_ALIGN_CENTER); }
i64 row_stretch_create(i64 parent) { return add_box(parent, FLEX_ROW, FLEX_ALIGN_STRETCH); }
i64 column_create(i64 parent) { return add_box(parent, FLEX_COLUMN, FLEX_ALIGN_STRETCH); }

i64 spacer_create(i64 parent, i64 w, i64 h) {
  u64 node = scene_add(ui_scene(), element_node_arg(parent), SCENE_BOX);
  if (node == SCENE_NONE) return -1;
  scene_set_fixed_size(ui_scene(), node, (double)w, (double)h);
  return (i64)node;
}

i64 separator_create(i64 parent) {
  i64 node = add_widget(parent, WIDGET_SEPARATOR);
  if (node >= 0) scene_set_fixed_size(ui_scene(), (u64)node, 0, 1);
  return node;
}

i64 label_create(i64 parent, const char* text) {
  SceneTree* scene = ui_scene();
  u64 node = scene_add(scene, element_node_arg(parent), SCENE_TEXT);
  if (node == SCENE_NONE) return -1;
  scene_set_widget_type(scene, node, WIDGET_LABEL);
  // The height is fixed here, so ui_set_compact affects only labels created after it.
  scene_set_fixed_size(scene, node, 0, (double)(ui_compact() ? UI_LABEL_HEIGHT_COMPACT : UI_LABEL_HEIGHT));
  set_text((i64)node, text);
  return (i64)node;
}

i64 button_create(i64 parent, const char* text, ElementId id) {
  i64 node = add_widget(parent, WIDGET_BUTTON);
  if (node < 0) return -1;
  set_text(node, text);
  scene_set_id(ui_scene(), (u64)node, (u32)id);
  return node;
}

i64 button_primary_create(i64 parent, const char* text, ElementId id) {
  i64 node = button_create(parent, text, id);
  if (node < 0) return -1;
  widget_set_selected(scene_widget(ui_scene(), (u64)node), true);
  // The rule selects by id, so the id should be unique to this button for the text colour to stay
  // with it.
  add_rule(selector_for_id((u32)id), style_with_text_colour(style_initial(), colour_ref_palette(PALETTE_TITLE_TEXT)));
  UiState* s = ui_state();
  // Once the list is full, further primary buttons are still built but are not recorded for a
  // focus frame.
  if (s->focus_frame_count < UI_FOCUS_FRAMES) s->focus_frames[s->focus_frame_count++] = id;
  return node;
}

i64 custom_button_create(i64 parent, ElementId id, const char* text, i64 w, i64 h, u64 value, UiCustomDrawFn draw) {
  return custom_create(parent, id, text, w, h, value, draw, 0);
}

i64 custom_row_create(i64 parent, ElementId id, const char* text, i64 w, i64 h, u64 value, UiCustomDrawFn draw) {
  return custom_create(parent, id, text, w, h, value, draw, UI_CLASS_DRAWN_ROW);
}

i64 custom_tile_create(i64 parent, ElementId id, const char* text, i64 w, i64 h, u64 value, UiCustomDrawFn draw) {
  return custom_create(parent, id, text, w, h, value, draw, UI_CLASS_DRAWN_TILE);
}

UiCustomDrawFn ui_custom_draw_callback() { return g_custom.draw; }
void builders_reset_for_tests() { g_custom = CustomButtons{}; }

// ---- Setters --------------------------------------------------------------------

void ui_set_compact(bool on) { ui_state()->compact = on ? 1 : 0; }
bool ui_compact() { return ui_state()->compact != 0; }

void element_set_size(i64 node, i64 w, i64 h) {
  if (node_valid(node)) scene_set_fixed_size(ui_scene(), (u64)node, (double)w, (double)h);
}

void element_set_gap(i64 node, i64 gap) {
  if (node_valid(node)) scene_set_gap(ui_scene(), (u64)node, gap, gap);
}

void element_set_weight(i64 node, i64 weight) {
  if (!node_valid(node)) return;
  // Weights 1 and 2 become grow 1000 and 2000, so 300 free units are split 100 to 200.
  scene_set_flex(ui_scene(), (u64)node, (u64)weight * 1000, 1000);
  // Without a zero basis the content size would count first and the shares would no longer follow
  // the weights alone.
  scene_set_basis(ui_scene(), (u64)node, 0);
}

void element_set_enabled(i64 node, bool enabled) {
  if (node_valid(node)) widget_set_disabled(scene_widget(ui_scene(), (u64)node), !enabled);
}

void element_keep_opaque(i64 node) {
  if (node_valid(node)) scene_add_class(ui_scene(), (u64)node, UI_CLASS_KEEP_OPAQUE);
}

void element_set_look(i64 node, u64 look) {
  // Multiplying by an odd constant modulo 2^64 spreads small words over the high bits and keeps
  // different looks different; 0 stays 0.
  if (node_valid(node)) scene_set_paint_look(ui_scene(), (u64)node, look * 0x9E3779B97F4A7C15ull);
}

u64 element_shared_painters() {
  const UiButtonPaint& button = ui_state()->drawn.button;
  // The factors keep equal words from cancelling: with a bare XOR, the same function in both
  // places would give 0.
  return (u64)(uintptr_t)g_custom.draw ^ (u64)(uintptr_t)button.fn * 31 ^ button.data * 0x100000001B3ull;
}

// ---- Accessors ------------------------------------------------------------------

i64 element_find(ElementId id) { return element_node_result(scene_find_id(ui_scene(), (u32)id)); }

// The caller's array must hold `ids` entries.
void element_find_all(i64* node_of, u64 ids) {
  for (u64 id = 0; id < ids; id++) node_of[id] = -1;
  SceneTree* scene = ui_scene();
  u64 count = scene_node_count(scene);
  for (u64 node = 0; node < count; node++) {
    u32 id = scene_id(scene, node);
    // The -1 filled in above marks a free entry, so the first node wins: if nodes 3 and 7 both
    // have id 5, node_of[5] stays 3. Larger ids are skipped.
    if (id < ids && node_of[id] < 0) node_of[id] = (i64)node;
  }
}

// An id not in the tree leaves the focus as it is.
void element_focus(ElementId id) {
  i64 node = element_find(id);
  if (node < 0) return;
  interact_set_focus(router_interaction(ui_router()), node);
  ui_request_repaint();
}

i64 element_focused_id() {
  u64 node = router_focused(ui_router());
  // The router keeps a node index, so one beyond the current tree is treated as no focus.
  if (node == SCENE_NONE || node >= scene_node_count(ui_scene())) return 0;
  return (i64)scene_id(ui_scene(), node);
}

i64 element_x(i64 node) {
  double x = scene_x(ui_scene(), (u64)node);
  // The cast drops the fraction, so 12.7 gives 12.
  return x < 0 ? UI_NOT_PLACED : (i64)x;
}

i64 element_y(i64 node) {
  double y = scene_y(ui_scene(), (u64)node);
  return y < 0 ? UI_NOT_PLACED : (i64)y;
}

i64 element_width(i64 node) { return (i64)scene_width(ui_scene(), (u64)node); }
i64 element_height(i64 node) { return (i64)scene_height(ui_scene(), (u64)node); }

// A hit on a node whose id is 0 looks the same as no hit.
i64 element_at_point(i64 x, i64 y) {
  u64 node = scene_hit_test(ui_scene(), (double)x, (double)y);
  if (node == SCENE_NONE || node >= scene_node_count(ui_scene())) return 0;
  return (i64)scene_id(ui_scene(), node);
}

u64 ui_text_width(const char* text, u64 size) { return wlib_text_width(0, size, text, str_len(text)); }

// Tries ever shorter prefixes until prefix and dots fit. If every glyph and dot is 10 wide,
// "abcdefgh" in a width of 60 fails for 7 down to 4 characters and returns "abc...".
const char* ui_text_ellipsize(const char* text, i64 width, u64 size) {
  static char shortened[UI_ELLIPSIS_MAX + 4];
  u64 n = text ? str_len(text) : 0;
  if (n == 0 || n > UI_ELLIPSIS_MAX || width < UI_ELLIPSIS_MIN_WIDTH * (i64)ui_scale()) return text;
  if ((i64)wlib_text_width(0, size, text, n) <= width) return text;
  // The longest cut is 254 bytes, which puts the terminator at index 257, inside the 259-byte
  // buffer.
  for (u64 k = n - 1; k > 0; --k) {
    if (utf8_is_continuation((u8)text[k])) continue;  // k must start a character (or end the text)
    for (u64 i = 0; i < k; ++i) shortened[i] = text[i];
    shortened[k] = '.';
    shortened[k + 1] = '.';
    shortened[k + 2] = '.';
    shortened[k + 3] = 0;
    if ((i64)wlib_text_width(0, size, shortened, k + 3) <= width) return shortened;
  }
  // Not even one character with dots fits, so the caller gets the full text, still wider than
  // asked.
  return text;
}

void ui_draw_text(i64 x, i64 baseline, i64 width, const char* text, u64 size, bool bold, i64 role) {
  ui_draw_text_clipped(x, baseline, width, text, size, bold, ui_role_colour(role));
}

// Red and blue swap ends: 0x0030201000000000 gives 0xFF102030. Alpha is forced opaque, and the top
// 8 and low 32 bits are ignored.
u32 ui_colour_from_packed(u64 w) {
  u32 r = (u32)((w >> 32) & 0xFF), g = (u32)((w >> 40) & 0xFF), b = (u32)((w >> 48) & 0xFF);
  return 0xFF000000u | r << 16 | g << 8 | b;
}

// Works in thousandths, half the height plus 0.318 of the size, with 500 added to round to
// nearest: top 10, height 24, size 14 gives 10 + 16952 / 1000 = 26.
i64 ui_row_baseline(i64 top, i64 height, i64 size) { return top + (height * 500 + size * 318 + 500) / 1000; }
