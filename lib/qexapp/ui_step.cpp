// The input step.
#include "lib/qexapp/ui_step.h"

#include "lib/base/clip.h"
#include "lib/base/print.h"
#include "lib/qex/text/draw/run_cache.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/dialog.h"
#include "lib/qexapp/document_area.h"
#include "lib/qexapp/image_view.h"
#include "lib/qexapp/popup_menu.h"
#include "lib/qexapp/state_swap.h"
#include "lib/qexapp/text_area.h"
#include "lib/qexapp/title_strip.h"
#include "lib/qexapp/ui_paint.h"
#include "lib/qexapp/ui_parts.h"
#include "lib/qexapp/ui_tree.h"
#include "lib/wlib/event_loop.h"
#include "lib/wlib/window.h"

namespace {

constexpr i64 WHEEL_MAX = 16;
constexpr i64 WHEEL_TABLE_ROWS = 3;  // rows a table scrolls per wheel step
constexpr u64 BLINK_MS = 500;
constexpr i64 CHAR_FIRST = 32, CHAR_LAST = 126;

i64 focused_node() {
  u64 node = router_focused(ui_router());
  return node == SCENE_NONE || node >= scene_node_count(ui_scene()) ? UI_NONE : (i64)node;
}

bool is_doc_area(i64 node) {
  if (node < 0) return false;
  for (u64 i = 0; i < UI_DOC_AREAS; ++i)
    if (ui_state()->docs.nodes[i] == node) return true;
  return false;
}

void store_pointer(const InputRecord& r) {
  ui_state()->pointer_x = r.x;
  ui_state()->pointer_y = r.y;
}

i64 step_move(const InputRecord& r, i64 result) {
  UiState* s = ui_state();
  image_view_move(r.x, r.y);
  router_pointer_move(&s->router, (double)r.x, (double)r.y);
  store_pointer(r);
  document_area_move(r.x, r.y, r.flags);
  i64 moved = table_pointer_move(r.x, r.y, r.flags);
  if (moved) result = moved;
  if (s->tables.dragging || clip_drag_active()) {
    table_drop_target_update(r.x, r.y);
  } else {
    table_hover_update(r.x, r.y);
    tooltip_hover(r.x, r.y);
  }
  ui_pointer_shape_update(r.x, r.y);
  return result;
}

i64 step_press(const InputRecord& r, i64 result) {
  UiState* s = ui_state();
  tooltip_hide();
  if (clip_drag_active()) clip_drag_end();
  store_pointer(r);
  router_pointer_move(&s->router, (double)r.x, (double)r.y);
  router_button_down(&s->router, 1, (double)r.x, (double)r.y);
  text_entry_click(r.x, r.y);
  text_area_click(r.x, r.y);
  i64 candidate = image_view_press(r.x, r.y);
  document_area_press(r.x, r.y, r.flags);
  i64 slot = table_at_point(r.x, r.y);
  i64 pressed = slot >= 0 ? table_press((u64)slot, r.x, r.y, r.flags) : 0;
  return pressed ? pressed : candidate ? candidate : result;
}

i64 step_drop(const InputRecord& r) {
  UiState* s = ui_state();
  s->tables.pressed = UI_NONE;
  s->tables.dragging = 0;
  s->tables.resize = UI_NONE;
  s->tables.drop_slot = UI_NONE;
  s->tables.drop_row = UI_NONE;
  i64 slot = table_at_point(r.x, r.y);
  if (slot >= 0) {
    i64 id = s->tables.slots[slot].id;
    s->drop_table = id;
    s->drop_row = table_row_at_point(id, r.x, r.y);
  } else {
    s->drop_table = 0;
    s->drop_row = UI_NONE;
  }
  s->drop_x = r.x;
  s->drop_y = r.y;
  ui_request_repaint();
  return UI_STEP_DROP;
}

void step_release(const InputRecord& r) {
  UiState* s = ui_state();
  s->images.selecting = UI_NONE;
  s->images.panning = UI_NONE;
  s->tables.pressed = UI_NONE;
  s->tables.dragging = 0;
  s->tables.bar_drag = UI_NONE;
  s->tables.resize = UI_NONE;
  table_column_drag_end();
  s->docs.dragged = UI_NONE;
  if (s->tables.drop_slot != UI_NONE) {
    s->tables.drop_slot = UI_NONE;
    s->tables.drop_row = UI_NONE;
    ui_request_repaint();
  }
  router_button_up(&s->router, 1, (double)r.x, (double)r.y);
}

i64 step_key(i64 key, i64 result) {
  UiState* s = ui_state();
  ++s->key_serial;
  s->last_key = key;
  i64 f = focused_node();
  i64 entry = f >= 0 ? text_field_index_of_node(f) : UI_NONE;
  i64 table = f >= 0 ? table_index_of_node(f) : UI_NONE;
  if (key == UKEY_SHIFT_TAB) {
    router_key(&s->router, RKEY_TAB, ROUTER_MOD_SHIFT);
    text_caret_restart();
    return result;
  }
  if (key != UKEY_TAB) {
    if (is_doc_area(f)) {
      document_area_key(f, key);
      return result;
    }
    if (table >= 0) {
      i64 r = table_key((u64)table, key);
      return r ? r : result;
    }
    if (f >= 0 && f == s->text_area.node) {
      text_area_key(key, element_height(f));  // never an id, not even on Enter
      return result;
    }
    if (entry >= 0 && key == UKEY_ENTER) return (i64)(u32)s->text.id[entry];
    if (entry >= 0) {
      if (key == UKEY_CTRL_C) text_entry_copy(entry, false);
      else if (key == UKEY_CTRL_X) text_entry_copy(entry, true);
      else if (key == UKEY_CTRL_V) text_entry_paste(entry);
      else
        text_edit_key(s->text.text[entry], text_entry_capacity(entry), &s->text.caret[entry], key,
                      s->text.secret[entry]);
      text_caret_restart();
      return result;
    }
  }
  i64 nav = ui_nav_code(key);
  if (nav) router_key(&s->router, nav, 0);
  else if (key >= CHAR_FIRST && key <= CHAR_LAST) router_char(&s->router, key, 0);
  return result;
}

// The router's activation as an element id: not for text entries and the
// text area (their Enter is reported above), nor for tables that opted out,
// nor for sliders: a slider is reported by the change of its value, once per
// change, and the release that ends a press or a drag changes nothing.
i64 take_activation() {
  UiState* s = ui_state();
  u64 a = router_take_activated(&s->router);
  if (a == SCENE_NONE || a >= scene_node_count(&s->scene)) return 0;
  u32 id = scene_id(&s->scene, a);
  if (id == 0 || text_field_index_of_node((i64)a) >= 0 || (i64)a == s->text_area.node) return 0;
  if (scene_widget(&s->scene, a)->type == WIDGET_SLIDER) return 0;
  i64 table = table_index_of_node((i64)a);
  if (table >= 0 && s->tables.slots[table].no_router_activation) return 0;
  return (i64)id;
}

bool caret_owner(i64 f) {
  UiState* s = ui_state();
  if (s->dialog.open && s->dialog.mode == DIALOG_ENTRY) return true;
  if (f < 0) return false;
  return text_field_index_of_node(f) >= 0 || f == s->text_area.node || is_doc_area(f);
}

void paint_log_press() {
  if (!wlib_paintlog_enabled()) return;
  print_str("qex: down n=");
  print_int((i64)ui_state()->frames_painted);
  print_newline();
}

}  // namespace

i64 ui_nav_code(i64 key) {
  switch (key) {
    case UKEY_TAB: return RKEY_TAB;
    case UKEY_ENTER: return RKEY_ENTER;
    case UKEY_UP: return RKEY_UP;
    case UKEY_DOWN: return RKEY_DOWN;
    case UKEY_LEFT: return RKEY_LEFT;
    case UKEY_RIGHT: return RKEY_RIGHT;
    default: return 0;
  }
}

i64 table_at_point(i64 x, i64 y) {
  UiState* s = ui_state();
  u64 count = scene_node_count(&s->scene);
  for (u64 i = 0; i < s->tables.count; ++i) {
    i64 node = s->tables.slots[i].node;
    if (node < 0 || (u64)node >= count) continue;
    double nx = scene_x(&s->scene, (u64)node), ny = scene_y(&s->scene, (u64)node);
    double px = (double)x, py = (double)y;
    if (nx <= px && px < nx + scene_width(&s->scene, (u64)node) && ny <= py &&
        py < ny + scene_height(&s->scene, (u64)node))
      return (i64)i;
  }
  return UI_NONE;
}

void ui_step_wheel(const InputRecord& r) {
  i64 d = r.flags;
  if (d == 0) return;
  if (d > WHEEL_MAX) d = WHEEL_MAX;
  if (d < -WHEEL_MAX) d = -WHEEL_MAX;
  bool vertical = r.type == INPUT_WHEEL_V;
  if (vertical) {
    i64 slot = table_at_point(r.x, r.y);
    if (slot >= 0) {
      TableSlot* t = &ui_state()->tables.slots[slot];
      u64 v = table_visible_rows((u64)slot);
      if (v > 0 && t->rows > v) {
        i64 first = (i64)t->first - d * WHEEL_TABLE_ROWS;
        i64 last = (i64)(t->rows - v);
        t->first = (u64)(first < 0 ? 0 : first > last ? last : first);
        ui_request_repaint();
        return;
      }
    }
  }
  i64 button = vertical ? (d > 0 ? 4 : 5) : (d > 0 ? 7 : 6);
  i64 steps = d < 0 ? -d : d;
  for (i64 i = 0; i < steps; ++i) router_button_down(ui_router(), button, (double)r.x, (double)r.y);
}

i64 ui_step_record(const InputRecord& r, i64 result) {
  UiState* s = ui_state();
  if (s->dialog.open) {
    i64 closed = dialog_input(r);
    if (closed) result = closed;
  } else if (s->popup.open) {
    i64 chosen = popup_menu_input(r);
    if (chosen) result = chosen;
  } else {
    switch (r.type) {
      case INPUT_WHEEL_V:
      case INPUT_WHEEL_H: ui_step_wheel(r); break;
      case INPUT_MOVE: result = step_move(r, result); break;
      case INPUT_PRESS:
        if ((r.flags & INPUT_FLAG_SECONDARY) && !(r.flags & INPUT_FLAG_PRIMARY)) {
          s->secondary_x = r.x;
          s->secondary_y = r.y;
          result = UI_STEP_SECONDARY_PRESS;
        } else {
          result = step_press(r, result);
        }
        break;
      case INPUT_DROP: result = step_drop(r); break;
      case INPUT_RELEASE: step_release(r); break;
      case INPUT_KEY: result = step_key(r.key, result); break;
      default: break;
    }
  }
  i64 activated = take_activation();
  return activated ? activated : result;
}

namespace {

// What this step polls by the clock or still owes the window: the window
// library's idle wait ends in time for it (at once for a pending frame).
void wake_for_due_work() {
  UiState* s = ui_state();
  if (s->rebuild_flag || router_needs_redraw(&s->router)) {
    wlib_wake_within(0);
    return;
  }
  if (caret_owner(focused_node()) && wlib_caret_blink_enabled()) {
    u64 since = ui_clock_ms() - s->blink_ms;
    wlib_wake_within(since >= BLINK_MS ? 0 : BLINK_MS - since);
  }
}

}  // namespace

i64 ui_step() {
  UiState* s = ui_state();
  if (s->frames_painted > 0 && wlib_resize_count() != s->resize_serial) {
    s->resize_serial = wlib_resize_count();
    if (canvas_host_follow_resize()) ui_request_rebuild();
  }
  if (s->frames_painted == 0) {
    // The first frame keeps no text runs: the frames after it draw the same
    // runs and keep them, and this one goes out without making their pages.
    run_cache_hold(true);
    ui_rebuild();
    ui_paint_frame();
    run_cache_hold(false);
    // The caller goes on with its first frame at once (start-up traces it):
    // this step takes the input that is there and does not wait for more.
    wlib_wake_within(0);
  }
  if (title_strip_on() && s->frames_painted > 0) title_strip_step();
  tooltip_timer();
  wake_for_due_work();

  i64 result = 0;
  InputRecord record;
  while (canvas_host_next_record(&record)) {
    // The pass goes on with what the record sets in motion (a frame, the
    // shell's shortcuts and dispatch): the event step that ends this loop
    // must not wait for more input first.
    wlib_wake_within(0);
    if (ui_input_hook_run(record)) continue;
    if (record.type == INPUT_PRESS) paint_log_press();
    result = ui_step_record(record, result);
    if (result != 0 && record.type == INPUT_KEY) break;
  }

  i64 f = focused_node();
  scroll_area_reveal(f);
  u64 now = ui_clock_ms();
  if (caret_owner(f) && wlib_caret_blink_enabled() && now - s->blink_ms >= BLINK_MS) {
    s->blink_ms = now;
    s->text.caret_visible ^= 1;
    ui_request_repaint();
  }

  i64 changed = control_value_changed(result > 0 ? result : 0);
  i64 final = result ? result : changed ? changed : s->a11y.pending;
  s->a11y.pending = 0;
  // A change another result held back is reported by the next pass.
  if (control_value_waiting()) wlib_wake_within(0);

  // Hover is looked at again where the pointer rests; a slider held in a
  // drag is not, as that would take its value from the pointer anew and
  // undo the step its page just put it on: only pointer input moves it.
  // An element activated in this step goes to its handler when the step
  // returns; what the handler changes (a page switch, say) is painted by the
  // next step, which comes at once, together with what the input changed: a
  // frame of the state in between would only be painted over.
  if (result > 0) {
    wlib_wake_within(0);
    return final;
  }
  auto rehover = [s] {
    if (router_interaction(&s->router)->drag == -1) router_rehover(&s->router);
  };
  if (s->rebuild_flag) ui_rebuild();
  // A tree rebuilt since the last layout, here or by the application before
  // this step (a page switched by key), is laid out and hit-tested before it
  // is painted, so the frame shows the hover where the pointer rests: one
  // frame, not a second one for the hover alone.
  if (s->frames_painted > 0 && s->laid_out_rebuild != s->rebuild_count) {
    ui_layout_frame();
    rehover();
  }
  if (router_needs_redraw(&s->router)) {
    ui_paint_frame();
    rehover();
    ui_repress_after_rebuild();
  }
  return final;
}

i64 ui_secondary_x() { return ui_state()->secondary_x; }
i64 ui_secondary_y() { return ui_state()->secondary_y; }
