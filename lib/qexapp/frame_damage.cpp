// Index of this file
//   looks      the look of every node and overlay of a frame, as a word and ink bounds
//   boxes      damage gathered into at most four rectangles
//   frames     frame_damage_rects: the router's damage, or the frame compared with the last
#include "lib/qexapp/frame_damage.h"

#include <cstring>

#include "lib/base/text.h"
#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/input/input_router.h"
#include "lib/qex/scene/input/scroll_view.h"
#include "lib/qex/scene/paint/paint_box.h"
#include "lib/qex/scene/paint/paint_ctx.h"
#include "lib/qex/scene/tree/damage.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/controls.h"
#include "lib/qexapp/keep_opaque.h"
#include "lib/qexapp/popup_menu.h"
#include "lib/qexapp/state_swap.h"
#include "lib/qexapp/ui_parts.h"
#include "lib/qexapp/ui_state.h"
#include "lib/theme/shape.h"

namespace {

constexpr u64 OVERLAYS_MAX = UI_SLIDER_LABELS + UI_FOCUS_FRAMES;
constexpr i64 OVERLAY_REACH = 4;  // pixels a focus frame's stroke or a label's edge reaches past its box
constexpr i64 FOCUS_FRAME_GAP = 3;
constexpr i64 BOX_JOIN = 8;  // rectangles this close are painted as one

// ---------------------------------------------------------------- looks

struct Box {
  i64 x0, y0, x1, y1;  // canvas pixels, right and bottom exclusive
};

// One node as painted: a word for everything its painting reads, and where
// its own ink may fall.
struct NodeLook {
  u64 word;
  Box ink;
  u8 unbounded;  // ink anywhere: a transform, a paint offset, a callback without bounds
  u8 any;        // a callback that may draw anything: changed in every frame
  u8 bare;       // draws no pixel of its own (a plain container): its place alone damages nothing
};

struct OverlayLook {
  u64 word;
  Box box;
};

// A frame as painted: its canvas and theme, the looks of its nodes and overlays.
struct FrameLooks {
  u64 frame;
  bool modal;  // a popup menu, the dialog, a tooltip or a paint hook was up
  u64 count;
  NodeLook nodes[SCENE_MAX_NODES];
  u64 overlay_count;
  OverlayLook overlays[OVERLAYS_MAX];
};

FrameLooks g_frames[2];
FrameLooks* g_shown = &g_frames[0];  // the frame on screen
FrameLooks* g_next = &g_frames[1];   // the frame being painted
bool g_shown_valid = false;
u64 g_last_rects = 0;
CanvasRect g_last[CANVAS_HOST_MAX_RECTS];

u64 mix(u64 h, u64 v) {
  h = (h ^ v) * 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 29);
}

u64 mix_double(u64 h, double v) {
  u64 b;
  std::memcpy(&b, &v, sizeof b);
  return mix(h, b);
}

u64 mix_bytes(u64 h, const void* bytes, u64 n) {
  const u8* p = (const u8*)bytes;
  u64 i = 0;
  for (; i + 8 <= n; i += 8) {
    u64 w;
    std::memcpy(&w, p + i, 8);
    h = mix(h, w);
  }
  u64 tail = 0;
  for (u64 k = 0; i + k < n; ++k) tail |= (u64)p[i + k] << (8 * k);
  return mix(h, tail ^ n << 56);
}

u64 mix_props(u64 h, const StyleProps& p) {
  h = mix(h, (u64)p.set_bits | (u64)p.background << 32);
  h = mix(h, (u64)p.border_colour | (u64)p.text_colour << 32);
  h = mix(h, (u64)p.border_width | (u64)p.radius << 16 | (u64)p.padding_x << 32 | (u64)p.padding_y << 48);
  h = mix(h, (u64)p.font_size | (u64)p.font_weight << 16 | (u64)p.italic << 32 | (u64)p.font_slot << 48);
  h = mix(h, (u64)p.text_align | (u64)p.opacity << 8 | (u64)(u16)p.letter_spacing << 16 |
                 (u64)(u16)p.word_spacing << 32 | (u64)p.line_height_permille << 48);
  h = mix(h, (u64)p.line_height | (u64)p.kerning << 16 | (u64)p.outline_width << 32 |
                 (u64)(u16)p.text_shadow_dx << 48);
  h = mix(h, (u64)(u16)p.text_shadow_dy | (u64)p.outline_colour << 16);
  h = mix(h, (u64)p.text_shadow_colour | (u64)p.text_gradient_colour << 32);
  // The rest of the block (gradient, shadow, spot, responsive font) as stored.
  const u8* from = (const u8*)&p.text_gradient_colour + sizeof p.text_gradient_colour;
  return mix_bytes(h, from, (u64)((const u8*)(&p + 1) - from));
}

// The style properties that sizes depend on (colours do not).
u64 mix_layout_props(u64 h, const StyleProps& p) {
  constexpr u32 SIZING = STYLE_BORDER_COLOUR | STYLE_BORDER_WIDTH | STYLE_PADDING_X | STYLE_PADDING_Y |
                         STYLE_FONT_SIZE | STYLE_FONT_WEIGHT | STYLE_ITALIC | STYLE_FONT_SLOT | STYLE_LETTER_SPACING |
                         STYLE_WORD_SPACING | STYLE_LINE_HEIGHT | STYLE_KERNING | STYLE_FIXED_WIDTH |
                         STYLE_FIXED_HEIGHT | STYLE_DIRECTION | STYLE_RESPONSIVE_FONT | STYLE_OUTLINE;
  h = mix(h, (u64)(p.set_bits & SIZING) | (u64)p.border_width << 32 | (u64)p.font_size << 48);
  h = mix(h, (u64)p.padding_x | (u64)p.padding_y << 16 | (u64)p.font_weight << 32 | (u64)p.italic << 48);
  h = mix(h, (u64)p.font_slot | (u64)(u16)p.letter_spacing << 16 | (u64)(u16)p.word_spacing << 32 |
                 (u64)p.line_height_permille << 48);
  h = mix(h, (u64)p.line_height | (u64)p.kerning << 16 | (u64)p.direction << 24 | (u64)p.outline_width << 32);
  h = mix(h, (u64)p.fixed_width | (u64)p.fixed_height << 16 | (u64)p.font_size_min << 32 | (u64)p.font_size_max << 48);
  return mix(h, (u64)(u16)p.font_size_base | (u64)p.font_size_slope << 16);
}

u64 widget_word(const WidgetNode& w) {
  u64 h = mix_double(mix_double(mix_double(mix_double(0, w.x), w.y), w.width), w.height);
  h = mix(h, (u64)w.type | (u64)w.flags << 32);
  h = mix_props(h, w.style.props);
  h = mix_bytes(h, w.style.overrides, sizeof w.style.overrides);
  h = mix(h, w.text_length);
  if (w.text) h = mix_bytes(h, w.text, w.text_length);
  h = mix(h, w.value);
  // Only a scroll bar's thumb is drawn from the measured size; a box's
  // follows its content without changing its pixels.
  if (w.type == WIDGET_SCROLLBAR) h = mix_double(mix_double(h, w.measured_width), w.measured_height);
  h = mix(h, (u64)(uintptr_t)w.icon);
  h = mix(h, (u64)w.icon_kind | (u64)w.icon_placement << 32);
  h = mix(h, w.icon_width ^ w.icon_height << 20 ^ w.icon_gap << 40);
  return mix(mix(h, (u64)w.icon_tint), w.line_count);
}

// What a node hands its children besides their own fields: the clip of a
// scroll view, a group opacity, a paint offset, a transform, a merged
// background, whether it is shown at all.
u64 context_word(SceneTree* t, u64 parent, const u64* contexts) {
  if (parent == SCENE_NONE || parent >= t->node_count) return 0;
  const SceneNode* p = scene_node(t, parent);
  u64 h = mix(contexts[parent], (u64)p->opacity | (u64)p->hidden << 8 | (u64)p->kind << 16);
  h = mix_double(mix_double(h, p->paint_offset_x), p->paint_offset_y);
  h = mix(h, p->merge_blend);
  const StyleDecl& d = p->computed;
  h = mix(h, d.transform_bits);
  h = mix_double(mix_double(mix_double(mix_double(mix_double(h, d.translate_x), d.translate_y), d.scale_x), d.scale_y),
                 d.rotate);
  if (p->kind == SCENE_SCROLL && p->scroll_view) h = mix_bytes(h, p->scroll_view, sizeof(ScrollView));
  // A parent without area paints no child; a faded one draws them through a
  // layer of its own box.
  h = mix(h, (u64)(p->width > 0 && p->height > 0));
  if (p->opacity != 0 && p->opacity < 255)
    h = mix_double(mix_double(mix_double(mix_double(h, p->x), p->y), p->width), p->height);
  return h;
}

// True when the node's own painting leaves every pixel as it is, wherever it
// lies: a box without shadow, fill, spot or border, no callback, merged
// background or transform, and no keep-opaque mark of its own (marks follow
// a node's text or its keep-opaque class while the window is translucent).
bool bare_node(SceneTree* t, u64 i, const PaintContext* pc, bool marks) {
  const SceneNode* node = scene_node(t, i);
  if (node->kind != SCENE_BOX || node->has_paint_callback || node->merge_blend != 0) return false;
  if (node->computed.transform_bits != 0 || node->paint_offset_x != 0 || node->paint_offset_y != 0) return false;
  if (marks && (node->widget.text_length != 0 || scene_has_class(t, i, UI_CLASS_KEEP_OPAQUE))) return false;
  return pc && !paint_background_draws(pc, &node->widget);
}

Box clamp_box(double x0, double y0, double x1, double y1, u64 w, u64 h) {
  return {(i64)canvas_floor_index(x0, w), (i64)canvas_floor_index(y0, h), (i64)canvas_ceil_index(x1, w),
          (i64)canvas_ceil_index(y1, h)};
}

// The look of every node of the scene, in index order.
void take_node_looks(FrameLooks* f) {
  UiState* s = ui_state();
  SceneTree* t = &s->scene;
  PaintContext* pc = ui_paint_context();
  u64 n = scene_node_count(t);
  u64 cw = canvas_host_width(), ch = canvas_host_height();
  static u64 contexts[SCENE_MAX_NODES], previous[SCENE_MAX_NODES];
  for (u64 i = 0; i < n; ++i) previous[i] = SCENE_NONE;
  for (u64 i = 0; i < n; ++i) {
    u64 last = SCENE_NONE;
    for (u64 c = scene_node(t, i)->first_child; c != SCENE_NONE && c < n; c = scene_node(t, c)->next_sibling) {
      previous[c] = last;
      last = c;
    }
  }
  const DrawnAreaTable& drawn = s->drawn;
  bool marks = theme_window_alpha_effective() <= KEEP_OPAQUE_ALPHA_LIMIT;
  u64 shared = element_shared_painters();
  for (u64 i = 0; i < n; ++i) {
    const SceneNode* node = scene_node(t, i);
    contexts[i] = context_word(t, node->parent, contexts);
    u64 h = mix(contexts[i], (u64)node->parent ^ previous[i] << 32);
    h = mix(h, (u64)node->kind | (u64)node->hidden << 8 | (u64)node->opacity << 16 | (u64)node->skip_mark << 40);
    h = mix_double(mix_double(mix_double(mix_double(h, node->x), node->y), node->width), node->height);
    h = mix_bytes(h, node->classes, node->class_count * sizeof node->classes[0]);
    h = mix(h, node->merge_blend);
    h = mix(h, widget_word(node->widget));
    h = mix_props(h, node->computed.props);
    if (node->kind == SCENE_SCROLL && node->scroll_view) h = mix_bytes(h, node->scroll_view, sizeof(ScrollView));
    if (node->merge_blend) {
      // A merged background is drawn from the children's boxes and colours.
      for (u64 c = node->first_child; c != SCENE_NONE && c < n; c = scene_node(t, c)->next_sibling)
        h = mix(h, widget_word(scene_node(t, c)->widget));
    }
    bool any = false;
    if (node->has_paint_callback) {
      h = mix(h, (u64)(uintptr_t)node->paint_callback);
      h = mix(h, node->paint_value);
      h = mix(h, node->paint_look);
      // The shared painters of drawn buttons and rows, as this frame paints
      // with them, count as part of every look.
      h = mix(h, shared);
      any = !node->paint_look_set;
      for (u64 k = 0; k < drawn.count; ++k)
        if (drawn.nodes[k] == (i64)i) h = mix(mix(h, (u64)(uintptr_t)drawn.paint[k].fn), drawn.paint[k].data);
    }
    const StyleDecl& d = node->computed;
    bool transformed = d.transform_bits != 0;
    double m = scene_ink_margin(t, pc, i);
    NodeLook& l = f->nodes[i];
    l.word = h;
    l.ink = clamp_box(node->x - m, node->y - m, node->x + node->width + m, node->y + node->height + m, cw, ch);
    l.unbounded = (node->has_paint_callback && node->callback_ink_margin < 0) || node->paint_offset_x != 0 ||
                  node->paint_offset_y != 0 || transformed;
    l.any = any;
    l.bare = bare_node(t, i, pc, marks);
  }
  f->count = n;
}

void add_overlay(FrameLooks* f, u64 word, i64 x, i64 y, i64 w, i64 h) {
  if (f->overlay_count >= OVERLAYS_MAX) return;
  u64 cw = canvas_host_width(), ch = canvas_host_height();
  f->overlays[f->overlay_count++] = {
      word, clamp_box((double)(x - OVERLAY_REACH), (double)(y - OVERLAY_REACH), (double)(x + w + OVERLAY_REACH),
                      (double)(y + h + OVERLAY_REACH), cw, ch)};
}

// The overlays the frame paint draws over the scene, where they are and what
// they show.
void take_overlay_looks(FrameLooks* f) {
  UiState* s = ui_state();
  f->overlay_count = 0;
  for (u64 i = 0; i < s->slider_label_count; ++i) {
    i64 x, y, w, h;
    if (!slider_label_box(i, &x, &y, &w, &h)) continue;
    const char* text = slider_label_text(i);
    add_overlay(f, mix_bytes(i, text, str_len(text)), x, y, w, h);
  }
  i64 id = element_focused_id();
  for (u64 i = 0; id != 0 && i < s->focus_frame_count; ++i) {
    if ((i64)(u32)s->focus_frames[i] != id) continue;
    i64 node = element_find((ElementId)id);
    if (node < 0) break;
    add_overlay(f, mix(0xF0C05, (u64)id), element_x(node) - FOCUS_FRAME_GAP, element_y(node) - FOCUS_FRAME_GAP,
                element_width(node) + 2 * FOCUS_FRAME_GAP, element_height(node) + 2 * FOCUS_FRAME_GAP);
  }
  f->modal = s->popup.open || s->dialog.open || tooltip_shown() || s->paint_hook != nullptr;
}

u64 frame_word() {
  UiTheme* theme = ui_theme();
  // The window's opacity decides the keep-opaque marks of every text.
  u64 h = mix(mix(canvas_host_width(), canvas_host_height()), theme_window_alpha_effective());
  if (!theme) return h;
  h = mix_bytes(h, uitheme_palette(theme), UITHEME_PALETTE_SIZE * sizeof(u32));
  h = mix_bytes(h, uitheme_metrics(theme), UITHEME_METRIC_COUNT * sizeof(i64));
  return mix(mix(h, uitheme_is_dark(theme)), theme->scale);
}

void take_looks(FrameLooks* f) {
  f->frame = frame_word();
  take_node_looks(f);
  take_overlay_looks(f);
}

// ---------------------------------------------------------------- boxes

constexpr u64 BOXES_HELD = 16;  // gathered before they are brought down to the rectangles painted

struct Boxes {
  Box r[BOXES_HELD];
  u64 count;
  bool whole;
};

bool empty(const Box& b) { return b.x0 >= b.x1 || b.y0 >= b.y1; }

bool near(const Box& a, const Box& b) {
  return a.x0 <= b.x1 + BOX_JOIN && b.x0 <= a.x1 + BOX_JOIN && a.y0 <= b.y1 + BOX_JOIN && b.y0 <= a.y1 + BOX_JOIN;
}

Box join(const Box& a, const Box& b) {
  return {a.x0 < b.x0 ? a.x0 : b.x0, a.y0 < b.y0 ? a.y0 : b.y0, a.x1 > b.x1 ? a.x1 : b.x1, a.y1 > b.y1 ? a.y1 : b.y1};
}

i64 area(const Box& b) { return (b.x1 - b.x0) * (b.y1 - b.y0); }

// The pixels a join of two boxes covers beyond the two.
i64 join_waste(const Box& a, const Box& b) {
  Box both = {a.x0 > b.x0 ? a.x0 : b.x0, a.y0 > b.y0 ? a.y0 : b.y0, a.x1 < b.x1 ? a.x1 : b.x1,
              a.y1 < b.y1 ? a.y1 : b.y1};
  return area(join(a, b)) - area(a) - area(b) + (empty(both) ? 0 : area(both));
}

// Two boxes are painted as one when they touch and the one box covers
// little beyond them: a small box beside a large one (a field beside the
// page) stays apart rather than widening the large one to the window.
bool joins(const Box& a, const Box& b) {
  if (!near(a, b)) return false;
  i64 waste = join_waste(a, b);
  return waste * 64 <= area(join(a, b)) - waste;
}

// Joins the two boxes whose join covers least beyond what they cover.
void boxes_join_closest(Boxes* set) {
  u64 bi = 0, bj = 1;
  i64 waste = -1;
  for (u64 i = 0; i < set->count; ++i)
    for (u64 j = i + 1; j < set->count; ++j) {
      i64 w = join_waste(set->r[i], set->r[j]);
      if (waste < 0 || w < waste) {
        waste = w;
        bi = i;
        bj = j;
      }
    }
  set->r[bi] = join(set->r[bi], set->r[bj]);
  set->r[bj] = set->r[--set->count];
}

// Adds a box, joining it with every box it joins well; when every place is
// taken, the two closest boxes are joined.
void boxes_add(Boxes* set, Box b) {
  if (empty(b)) return;
  for (u64 i = 0; i < set->count;) {
    if (joins(set->r[i], b)) {
      b = join(b, set->r[i]);
      set->r[i] = set->r[--set->count];
      i = 0;
    } else {
      ++i;
    }
  }
  if (set->count == BOXES_HELD) boxes_join_closest(set);
  set->r[set->count++] = b;
}

// Brings the boxes down to the rectangles a frame paints.
void boxes_reduce(Boxes* set) {
  while (set->count > CANVAS_HOST_MAX_RECTS) boxes_join_closest(set);
}

// The pixels the boxes cover, each once.
i64 covered(const Boxes& set) {
  i64 xs[2 * BOXES_HELD], ys[2 * BOXES_HELD];
  u64 n = 0;
  for (u64 i = 0; i < set.count; ++i) {
    xs[n] = set.r[i].x0;
    xs[n + 1] = set.r[i].x1;
    ys[n] = set.r[i].y0;
    ys[n + 1] = set.r[i].y1;
    n += 2;
  }
  for (u64 i = 1; i < n; ++i)
    for (u64 j = i; j > 0 && xs[j - 1] > xs[j]; --j) {
      i64 t = xs[j];
      xs[j] = xs[j - 1];
      xs[j - 1] = t;
    }
  for (u64 i = 1; i < n; ++i)
    for (u64 j = i; j > 0 && ys[j - 1] > ys[j]; --j) {
      i64 t = ys[j];
      ys[j] = ys[j - 1];
      ys[j - 1] = t;
    }
  i64 total = 0;
  for (u64 i = 0; i + 1 < n; ++i)
    for (u64 j = 0; j + 1 < n; ++j) {
      if (xs[i] == xs[i + 1] || ys[j] == ys[j + 1]) continue;
      for (u64 k = 0; k < set.count; ++k) {
        const Box& r = set.r[k];
        if (r.x0 <= xs[i] && xs[i + 1] <= r.x1 && r.y0 <= ys[j] && ys[j + 1] <= r.y1) {
          total += (xs[i + 1] - xs[i]) * (ys[j + 1] - ys[j]);
          break;
        }
      }
    }
  return total;
}

void damage_node(Boxes* set, const NodeLook& l) {
  if (l.bare) return;
  if (l.unbounded) set->whole = true;
  else boxes_add(set, l.ink);
}

// The frame being painted against the one on screen.
void compare(Boxes* set, const FrameLooks& a, const FrameLooks& b) {
  // The nodes added after a part of the tree that changed its node count
  // (the status line after the page) keep their looks, only their index
  // moves: the last nodes of both frames are matched from the end while
  // their looks agree, the rest by index.
  u64 tail = 0;
  while (tail < a.count && tail < b.count) {
    const NodeLook& x = a.nodes[a.count - 1 - tail];
    const NodeLook& y = b.nodes[b.count - 1 - tail];
    if (x.word != y.word || x.any || y.any) break;
    ++tail;
  }
  u64 na = a.count - tail, nb = b.count - tail;
  u64 n = na > nb ? na : nb;
  for (u64 i = 0; i < n && !set->whole; ++i) {
    if (i >= na) {
      damage_node(set, b.nodes[i]);
    } else if (i >= nb) {
      damage_node(set, a.nodes[i]);
    } else if (a.nodes[i].word != b.nodes[i].word || a.nodes[i].any || b.nodes[i].any) {
      damage_node(set, a.nodes[i]);
      damage_node(set, b.nodes[i]);
    }
  }
  u64 m = a.overlay_count > b.overlay_count ? a.overlay_count : b.overlay_count;
  for (u64 i = 0; i < m; ++i) {
    bool same = i < a.overlay_count && i < b.overlay_count && a.overlays[i].word == b.overlays[i].word &&
                std::memcmp(&a.overlays[i].box, &b.overlays[i].box, sizeof(Box)) == 0;
    if (same) continue;
    if (i < a.overlay_count) boxes_add(set, a.overlays[i].box);
    if (i < b.overlay_count) boxes_add(set, b.overlays[i].box);
  }
}

// The rectangles out, or 0 when they cover more than `share` per mille.
u64 boxes_out(const Boxes& set, CanvasRect* out, u64 share) {
  u64 w = canvas_host_width(), h = canvas_host_height();
  for (u64 i = 0; i < set.count; ++i)
    out[i] = {(u64)set.r[i].x0, (u64)set.r[i].y0, (u64)set.r[i].x1, (u64)set.r[i].y1};
  if ((u64)covered(set) * 1000 > w * h * share) return 0;
  return set.count;
}

// The router's damage, when it may stand for the frame; 0 otherwise.
u64 router_rects(CanvasRect* out, bool same_layout) {
  UiState* s = ui_state();
  const DamageRegion& d = s->router.damage;
  if (!same_layout || s->painted_rebuild != s->rebuild_count || d.everything || d.count == 0 ||
      d.count > CANVAS_HOST_MAX_RECTS)
    return 0;
  u64 w = canvas_host_width(), h = canvas_host_height();
  u64 n = 0, total = 0;
  for (u64 i = 0; i < d.count; ++i) {
    CanvasRect r = {canvas_floor_index(d.x0[i], w), canvas_floor_index(d.y0[i], h), canvas_ceil_index(d.x1[i], w),
                    canvas_ceil_index(d.y1[i], h)};
    if (r.x0 >= r.x1 || r.y0 >= r.y1) continue;
    total += (r.x1 - r.x0) * (r.y1 - r.y0);
    out[n++] = r;
  }
  if (n == 0 || total * 1000 > w * h * FRAME_DAMAGE_MAX_SHARE) return 0;
  return n;
}

void remember(const CanvasRect* rects, u64 n) {
  g_last_rects = n;
  for (u64 i = 0; i < n; ++i) g_last[i] = rects[i];
}

// Frames painted from the router's damage take no looks (a look of every
// node is the costliest step of a frame whose caches went cold): what they
// changed on screen since the looks were last taken is kept as boxes, which
// the next compared frame repaints too.
Boxes g_pending;
bool g_looks_taken = false;  // by this frame

}  // namespace

// ---------------------------------------------------------------- frames

u64 frame_layout_inputs() {
  SceneTree* t = ui_scene();
  PaintContext* pc = ui_paint_context();
  u64 n = scene_node_count(t);
  u64 h = mix(mix(n, canvas_host_width()), canvas_host_height());
  if (UiTheme* theme = ui_theme()) {
    h = mix_bytes(h, uitheme_metrics(theme), UITHEME_METRIC_COUNT * sizeof(i64));
    h = mix(h, theme->scale);
  }
  if (pc && pc->draw) h = mix(h, (u64)(uintptr_t)draw_font(pc->draw));
  for (u64 i = 0; i < n; ++i) {
    const SceneNode* node = scene_node(t, i);
    const WidgetNode& w = node->widget;
    h = mix(h, (u64)node->kind | (u64)node->hidden << 8 | (u64)node->align_self << 16 | (u64)w.type << 32 |
                   (u64)(w.flags & WIDGET_SECRET) << 48);
    h = mix_double(mix_double(h, node->fixed_width), node->fixed_height);
    h = mix(mix(mix(h, node->flex_grow), node->flex_shrink), (u64)node->flex_basis);
    h = mix(mix(h, (u64)node->flex_min), (u64)node->flex_max);
    h = mix_bytes(h, &node->container, sizeof node->container);
    h = mix_double(mix(h, node->max_lines), node->wrap_width);
    h = mix(h, node->measure_text_length);
    if (node->measure_text) h = mix_bytes(h, node->measure_text, node->measure_text_length);
    h = mix(h, w.text_length);
    if (w.text) h = mix_bytes(h, w.text, w.text_length);
    h = mix(h, w.value);
    h = mix(h, (u64)(uintptr_t)w.icon ^ (u64)w.icon_kind << 56 ^ (u64)w.icon_placement << 60);
    h = mix(h, w.icon_width ^ w.icon_height << 20 ^ w.icon_gap << 40);
    h = mix_layout_props(h, w.style.props);
    if (node->kind == SCENE_SCROLL && node->scroll_view) {
      // What the layout takes from a scroll view; its viewport is what it gives.
      const ScrollView* v = node->scroll_view;
      h = mix_double(mix_double(mix_double(mix_double(h, v->content_w), v->content_h), v->offset_x), v->offset_y);
      h = mix_double(mix_double(mix(h, (u64)v->bar), v->overscroll_x), v->overscroll_y);
    }
  }
  return h;
}

u64 frame_layout_signature() {
  SceneTree* scene = ui_scene();
  u64 count = scene_node_count(scene);
  u64 h = mix(mix(count, canvas_host_width()), canvas_host_height());
  for (u64 i = 0; i < count; ++i) {
    const SceneNode* n = scene_node(scene, i);
    h = mix_double(mix_double(mix_double(mix_double(h, n->x), n->y), n->width), n->height);
    h = mix_double(mix_double(mix_double(mix_double(h, n->ink_left), n->ink_top), n->ink_right), n->ink_bottom);
    h = mix(h, (u64)n->ink_unbounded | (u64)n->hidden << 1 | (u64)n->opacity << 8);
  }
  return h;
}

u64 frame_damage_rects(CanvasRect* out) {
  g_last_rects = 0;
  g_looks_taken = false;
  UiState* s = ui_state();
  scene_compute_ink(&s->scene, ui_paint_context());
  u64 signature = frame_layout_signature();
  bool same_layout = signature == s->painted_signature;
  s->painted_signature = signature;
  bool kept = s->frames_painted > 0 && canvas_host_frame_kept() && g_shown_valid;
  if (kept && !s->repaint_whole && !g_shown->modal) {
    u64 n = router_rects(out, same_layout);
    if (n) {
      remember(out, n);
      return n;
    }
  }
  take_looks(g_next);
  g_looks_taken = true;
  if (!kept || s->repaint_whole) return 0;
  if (g_next->frame != g_shown->frame || g_next->modal || g_shown->modal) return 0;
  Boxes set = g_pending;
  compare(&set, *g_shown, *g_next);
  if (set.whole) return 0;
  if (set.count == 0) return FRAME_DAMAGE_NOTHING;
  boxes_reduce(&set);
  u64 n = boxes_out(set, out, FRAME_DAMAGE_COMPARED_MAX_SHARE);
  remember(out, n);
  return n;
}

void frame_damage_painted(bool laid_out_again) {
  UiState* s = ui_state();
  s->painted_rebuild = s->rebuild_count;
  s->repaint_whole = 0;
  canvas_host_frame_kept_set();
  if (!laid_out_again && !g_looks_taken) {
    // A frame of the router's damage: what it repainted waits for the next
    // compared frame.
    for (u64 i = 0; i < g_last_rects; ++i)
      boxes_add(&g_pending, {(i64)g_last[i].x0, (i64)g_last[i].y0, (i64)g_last[i].x1, (i64)g_last[i].y1});
    return;
  }
  if (laid_out_again) take_looks(g_next);
  FrameLooks* t = g_shown;
  g_shown = g_next;
  g_next = t;
  g_shown_valid = canvas_host()->bound;
  g_pending = Boxes{};
}

u64 frame_damage_last_rects() { return g_last_rects; }
CanvasRect frame_damage_last_rect(u64 i) { return i < g_last_rects ? g_last[i] : CanvasRect{0, 0, 0, 0}; }
