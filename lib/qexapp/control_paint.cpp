// Painters of the controls: the toggle row (track, knob and a label that may
// wrap to three lines), the segmented option, and the slider value labels
// drawn as an overlay after the scene.
#include "lib/base/mem.h"
#include "lib/base/text.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/text.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/controls.h"
#include "lib/qexapp/keep_opaque.h"
#include "lib/qexapp/roles.h"
#include "lib/qexapp/ui_paint.h"

namespace {

// Draws controls from what their widgets hold: box, value, focus, hover and text. toggle_row_paint
// and segmented_paint are paint callbacks that receive a user word with the widget, and they
// multiply design lengths by the integer UI scale to get canvas pixels. Slider labels take another
// path: slider_label_set fills a table in the UI state, and slider_labels_paint walks it, asking
// slider_label_box where each label goes and slider_label_text what it says. That text lives in
// one shared buffer, so a second label's text replaces the first.
constexpr u64 LABEL_BYTES = 256;
constexpr u32 WHITE = 0xFFFFFF;
constexpr u32 HOVER_ALPHA = 30;

// A negative coordinate on either axis makes both callbacks return before they draw anything.
bool placed(const WidgetNode* w) { return widget_x(w) >= 0 && widget_y(w) >= 0; }

// The widget's text as a NUL-terminated copy (scene texts carry a length).
void widget_text_copy(const WidgetNode* w, char* out, u64 capacity) {
  u64 n = widget_text_length(w);
  // Leaves one byte for the NUL. The capacity must be at least 1, since 0 - 1 would wrap to a huge
  // u64 and lift the limit.
  if (n > capacity - 1) n = capacity - 1;
  if (n) mem_copy(out, widget_text(w), n);
  out[n] = 0;
}

i64 max0(i64 v) { return v > 0 ? v : 0; }

}  // namespace

// ---- Toggle row ------------------------------------------------------------------

u64 toggle_label_wrap(const char* text, i64 width, char* out) {
  // Greedy wrap at spaces: a line takes as many whole words as measure within width, and the third
  // line takes what is left without being measured. out must have room for 3 x 80 = 240 bytes. An
  // empty text gives 0 lines.
  char copy[200];
  mem_fill(copy, 0, sizeof copy);
  u64 length = 0;
  while (length < TOGGLE_WRAP_COPY && text[length] != 0) {
    copy[length] = text[length];
    ++length;
  }
  u64 size = 13 * ui_scale();
  u64 p = 0, lines = 0;
  while (p < length && lines < TOGGLE_WRAP_LINES) {
    u64 end = length;
    bool at_space = false;
    if (lines < TOGGLE_WRAP_LINES - 1 && (i64)wlib_text_width(0, size, copy + p, length - p) > width) {
      // fit is the last space before which the text still fits, first is the first space at all.
      // For "Show hidden files" with room for "Show hidden", the spaces are at 4 and 11, fit ends
      // as 11, and the next line starts at 12. When even the first word is too wide, first gives
      // it a line of its own; with no space left, the rest stays in one piece.
      i64 fit = -1, first = -1;
      for (u64 k = p; k < length; ++k) {
        if (copy[k] != ' ') continue;
        if (first < 0) first = (i64)k;
        if ((i64)wlib_text_width(0, size, copy + p, k - p) <= width) fit = (i64)k;
      }
      i64 cut = fit >= 0 ? fit : first;
      if (cut >= 0) {
        end = (u64)cut;
        at_space = true;
      }
    }
    // Keeps the line and its NUL inside its 80-byte slot, so it can't run into the next line's.
    u64 n = end - p < TOGGLE_WRAP_STRIDE - 1 ? end - p : TOGGLE_WRAP_STRIDE - 1;
    char* line = out + lines * TOGGLE_WRAP_STRIDE;
    mem_copy(line, copy + p, n);
    line[n] = 0;
    ++lines;
    // Steps over the space the line was broken at, or the next line would begin with it.
    p = end + (at_space ? 1 : 0);
  }
  return lines;
}

void toggle_row_paint(u64 mode, PaintContext*, WidgetNode* w) {
  if (!placed(w)) return;
  i64 s = (i64)ui_scale();
  i64 x = (i64)widget_x(w), y = (i64)widget_y(w), ww = (i64)widget_width(w), h = (i64)widget_height(w);
  ui_fill_rect(x, y, ww, h, UI_ROLE_PANEL);
  i64 tw = 36 * s, th = 18 * s, r = 9 * s;
  // The track sits in a strip of 40 units at the right: in a row 200 wide at scale 1 it covers 160
  // to 196. In a row narrower than the strip, max0 keeps it from starting left of the row.
  i64 tx = x + max0(ww - 40 * s), ty = y + (h - th) / 2;
  bool on = widget_value(w) != 0;
  if (on) {
    ui_fill_rrect(tx, ty, tw, th, r, UI_ROLE_ACCENT);
  } else {
    ui_fill_rrect(tx, ty, tw, th, r, UI_ROLE_BORDER);
    // The off state is an outline made of two fills: the panel colour, inset by one pixel, leaves
    // a ring of the border colour. That pixel is not scaled.
    ui_fill_rrect(tx + 1, ty + 1, tw - 2, th - 2, r, UI_ROLE_PANEL);
  }
  // The knob is 18 - 8 = 10 units across with 4 units around it, so it starts 4 units into the
  // track when off and 36 - 4 - 10 = 22 when on.
  i64 d = th - 8 * s;
  if (on)
    ui_fill_rrect_rgb(tx + tw - 4 * s - d, ty + 4 * s, d, d, d / 2.0, WHITE);
  else
    ui_fill_rrect(tx + 4 * s, ty + 4 * s, d, d, d / 2.0, UI_ROLE_MUTED);
  if (widget_is_focused(w)) ui_stroke_rrect(tx - 2, ty - 2, tw + 4, th + 4, (th + 4) / 2.0, UI_ROLE_ACCENT);
  char label[LABEL_BYTES];
  widget_text_copy(w, label, sizeof label);
  // The label starts 4 units in and its width is 52 less than the row's, so it ends 8 units before
  // the track: 4 to 152 against 160 in a row 200 wide.
  i64 width = max0(ww - 52 * s);
  u64 size = (u64)(13 * s);
  i64 baseline = y + h / 2 + 5 * s;
  if (mode != TOGGLE_ROW_WRAPPED) {
    ui_draw_text(x + 4 * s, baseline, width, label, size, false, UI_ROLE_TEXT);
    return;
  }
  char lines[TOGGLE_WRAP_LINES * TOGGLE_WRAP_STRIDE];
  // The lines found here decide the placing, not the count the builder reserved. Lines are 14
  // units apart and the block is centred: three lines sit at -14, 0 and +14 from the baseline, and
  // a single one lands where the one-line mode puts it.
  i64 n = (i64)toggle_label_wrap(label, width, lines);
  for (i64 i = 0; i < n; ++i)
    ui_draw_text(x + 4 * s, baseline - (n - 1) * 7 * s + i * 14 * s, width, lines + i * TOGGLE_WRAP_STRIDE, size,
                 false, UI_ROLE_TEXT);
}

// ---- Segmented option ---------------------------------------------------------------

void segmented_paint(u64 word, PaintContext*, WidgetNode* w) {
  if (!placed(w)) return;
  i64 s = (i64)ui_scale();
  i64 x = (i64)widget_x(w), y = (i64)widget_y(w), ww = (i64)widget_width(w), h = (i64)widget_height(w);
  double r = (double)(6 * s);
  // Undoes segmented_word: the low byte is this option's index, the next byte the selected one.
  // Option 1 of 3 with 1 selected has the word 196865, whose two low bytes are both 1. Both
  // indices must stay below 256.
  bool selected = (word & 0xFF) == ((word >> 8) & 0xFF);
  i64 text_role = UI_ROLE_TEXT;
  if (selected) {
    ui_fill_rrect(x, y, ww, h, r, UI_ROLE_ACCENT);
    text_role = UI_ROLE_INPUT_ALT;
  } else {
    ui_fill_rrect(x, y, ww, h, r, UI_ROLE_INPUT);
    ui_stroke_rrect(x, y, ww, h, r, UI_ROLE_BORDER);
    if (widget_is_hover(w)) ui_fill_rrect_rgba(x, y, ww, h, r, WHITE, HOVER_ALPHA);
  }
  if (widget_is_focused(w)) ui_stroke_rrect(x - 2, y - 2, ww + 4, h + 4, r + 1, UI_ROLE_ACCENT);
  char label[LABEL_BYTES];
  widget_text_copy(w, label, sizeof label);
  u64 size = (u64)(13 * s);
  i64 tw = (i64)ui_text_width(label, size);
  // Text wider than the option starts at its left edge; centring it would begin outside the box.
  i64 tx = tw < ww ? x + (ww - tw) / 2 : x;
  ui_draw_text(tx, y + h / 2 + 5 * s, ww, label, size, selected, text_role);
}

// ---- Slider labels ---------------------------------------------------------------------

void slider_label_set(ElementId id, i64 low, i64 high, bool percent) {
  UiState* st = ui_state();
  u64 i = 0;
  while (i < st->slider_label_count && st->slider_labels[i].id != (i64)id) ++i;
  // i equal to the count means the id has no entry yet. A full table returns with nothing changed,
  // while a known id has its whole entry overwritten.
  if (i == st->slider_label_count) {
    if (i >= UI_SLIDER_LABELS) return;
    ++st->slider_label_count;
  }
  st->slider_labels[i] = SliderLabel{(i64)id, low, high, (u8)(percent ? 1 : 0)};
}

u64 slider_label_count() { return ui_state()->slider_label_count; }

const char* slider_label_text(u64 index) {
  UiState* st = ui_state();
  char* out = st->slider_text;
  out[0] = 0;
  if (index >= st->slider_label_count) return out;
  const SliderLabel& l = st->slider_labels[index];
  i64 v = control_value((ElementId)l.id);
  if (v < 0) v = 0;
  // Maps a slider value of 0 to 1000 onto low to high; the 500 rounds to the nearest whole number.
  // With 50 to 150 and a value of 333 this is 50 + 33800 / 1000 = 83.
  i64 value = l.low + (v * (l.high - l.low) + 500) / 1000;
  u64 p = text_append_int_bounded(out, 0, UI_SLIDER_TEXT_BYTES, value);
  if (l.percent) text_append_bounded(out, p, UI_SLIDER_TEXT_BYTES, " %");
  return out;
}

namespace {

// Whether the node lies wholly inside the view of the scroll container it
// is in (true when it is in none): a slider scrolled out of view, or cut by
// the view's edge, gets no value label over what lies outside the view.
bool inside_its_scroll_view(SceneTree* scene, i64 node) {
  i64 top = element_y(node), bottom = top + element_height(node);
  u64 at = scene_parent(scene, (u64)node);
  // Only the nearest scroll container counts, and only vertically. The step limit ends the walk
  // even in a very deep tree, and the node then counts as inside.
  for (u64 step = 0; step < SLIDER_LABEL_WALK && at != SCENE_NONE; ++step) {
    if (scene_kind(scene, at) == SCENE_SCROLL) {
      i64 view_top = element_y((i64)at), view_bottom = view_top + element_height((i64)at);
      return top >= view_top && bottom <= view_bottom;
    }
    at = scene_parent(scene, at);
  }
  return true;
}

}  // namespace

// Places the label 12 units right of the slider. On false the outputs are not written: the index
// is past the table, the element is not in the scene or has no width, or its scroll view cuts it.
bool slider_label_box(u64 index, i64* x, i64* y, i64* w, i64* h) {
  UiState* st = ui_state();
  SceneTree* scene = ui_scene();
  if (index >= st->slider_label_count) return false;
  i64 node = element_find((ElementId)st->slider_labels[index].id);
  if (node < 0 || (u64)node >= scene_node_count(scene) || element_width(node) == 0) return false;
  if (!inside_its_scroll_view(scene, node)) return false;
  i64 s = (i64)ui_scale();
  const char* text = slider_label_text(index);
  i64 tw = (i64)wlib_text_width(0, wlib_font_px(), text, str_len(text));
  i64 ny = element_y(node), nh = element_height(node);
  // Centres the 24-unit label on the slider. For a slider 20 high at scale 1 it moves up by 2,
  // unless the slider is less than 2 pixels from the top, where moving up would leave the canvas.
  if (nh > 24 * s)
    ny += (nh - 24 * s) / 2;
  else if (ny >= (24 * s - nh) / 2)
    ny -= (24 * s - nh) / 2;
  *x = element_x(node) + element_width(node) + 12 * s;
  *y = ny;
  *w = tw + 8 * s;
  *h = 24 * s;
  return true;
}

void slider_labels_paint() {
  UiState* st = ui_state();
  i64 s = (i64)ui_scale();
  for (u64 i = 0; i < st->slider_label_count; ++i) {
    i64 x, y, w, h;
    if (!slider_label_box(i, &x, &y, &w, &h)) continue;
    const char* text = slider_label_text(i);
    u64 size = wlib_font_px();
    // Takes off the 8 units slider_label_box added to the text width, so that the mark covers the
    // text and not the spare room.
    i64 tw = w - 8 * s;
    i64 lh = (i64)wlib_line_height(size) + 2;
    i64 row = lh < 24 * s ? y + (24 * s - lh) / 2 : y;
    // Drawn first, then marked: the mark finds the text by its pixels, so
    // before the drawing it would find nothing (or a frame's stale text).
    ui_draw_label_coloured(x, y, w, text, UI_TEXT_MUTED);
    keep_opaque_text(x, row, tw, lh);
  }
}
