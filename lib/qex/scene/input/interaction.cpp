/*
 * Turns pointer positions and key steps into hover, pressed, focus and value changes on a bound
 * widget array, and returns bits that tell the caller what happened. A press hit-tests the array,
 * moves the focus and may start a drag; while a drag runs, moves go only to the dragged widget,
 * and the release ends the drag before it decides on activation. Widgets are remembered by index,
 * so a stored index is checked against the count before its widget is touched. Pointer and focus
 * changes also note their widgets in the changed list until it is taken. Init must precede bind,
 * which leaves the hit test and focus alone.
 */
#include "lib/qex/scene/input/interaction.h"

InteractionState* interact_init(InteractionState* s) {
  *s = InteractionState{};
  // Zero is a valid index, so the cleared state still needs -1 in each index field.
  s->hover = s->pressed = s->focus = s->drag = -1;
  s->hit_test = interact_default_hit;
  return s;
}

void interact_bind(InteractionState* s, void* widgets, u64 count) {
  s->widgets = (u8*)widgets;
  s->count = widgets ? count : 0;
  // These indexes would point into the new array at unrelated widgets, so they are dropped. The
  // focus is kept and may now lie beyond the count.
  s->hover = s->pressed = s->drag = -1;
  s->stride = 0;
  s->focus_order = nullptr;
  s->focus_order_count = 0;
}

void interact_bind_strided(InteractionState* s, void* widgets, u64 count, u64 stride) {
  interact_bind(s, widgets, count);
  // Must follow interact_bind, which resets the stride to 0. Each record has to begin with its
  // WidgetNode, because interact_widget casts the record's address.
  s->stride = stride;
}

void interact_set_hit_test(InteractionState* s, u64 hit_data, InteractHitFn fn) {
  s->hit_data = hit_data;
  s->hit_test = fn ? fn : interact_default_hit;
}

WidgetNode* interact_widget(const InteractionState* s, i64 index) {
  u64 stride = s->stride ? s->stride : sizeof(WidgetNode);
  return (WidgetNode*)(s->widgets + (u64)index * stride);
}

static bool interact_valid(const InteractionState* s, i64 index) {
  return index >= 0 && (u64)index < s->count;
}

bool interact_default_hit(u64, const WidgetNode* w, double x, double y) { return widget_hit(w, x, y); }

bool interact_hit_widget(const InteractionState* s, const WidgetNode* w, double x, double y) {
  return s->hit_test(s->hit_data, w, x, y);
}

i64 interact_hit(const InteractionState* s, double x, double y) {
  // Walks from last to first, so where widgets overlap the later one wins.
  for (u64 i = s->count; i > 0; --i)
    if (interact_hit_widget(s, interact_widget(s, (i64)(i - 1)), x, y)) return (i64)(i - 1);
  return -1;
}

void interact_mark_changed(InteractionState* s, i64 index) {
  if (index < 0 || s->changed_count == INTERACT_CHANGED_ALL) return;
  for (u64 i = 0; i < s->changed_count; ++i)
    if (s->changed[i] == (u64)index) return;
  // A seventh distinct widget turns the count into 255, and nothing more is recorded until the
  // list is taken. That count is a marker and must not be used as a loop bound over the array.
  if (s->changed_count == INTERACT_CHANGED_CAP) {
    s->changed_count = INTERACT_CHANGED_ALL;
    return;
  }
  s->changed[s->changed_count++] = (u64)index;
}

u64 interact_take_changed(InteractionState* s, u64 out[INTERACT_CHANGED_CAP]) {
  // All six slots are copied whatever the count, so entries past the returned count are leftovers.
  for (u64 i = 0; i < INTERACT_CHANGED_CAP; ++i) out[i] = s->changed[i];
  u64 n = s->changed_count;
  s->changed_count = 0;
  return n;
}

u32 interact_pointer_move(InteractionState* s, double x, double y) {
  if (s->drag != -1) return interact_drag_update(s, x, y);
  i64 h = interact_hit(s, x, y);
  if (h == s->hover) return 0;
  u32 r = 0;
  if (interact_valid(s, s->hover)) {
    widget_set_hover(interact_widget(s, s->hover), false);
    interact_mark_changed(s, s->hover);
    r = INTERACT_REPAINT;
  }
  if (h != -1) {
    interact_mark_changed(s, h);
    widget_set_hover(interact_widget(s, h), true);
    r = INTERACT_REPAINT;
  }
  s->hover = h;
  // Leaving the pressed widget only clears its pressed look. The index stays, so coming back shows
  // it pressed again and the release can still activate it.
  if (interact_valid(s, s->pressed)) {
    widget_set_pressed(interact_widget(s, s->pressed), h == s->pressed);
    interact_mark_changed(s, s->pressed);
    r |= INTERACT_REPAINT;
  }
  return r;
}

u32 interact_pointer_down(InteractionState* s, double x, double y) {
  i64 h = interact_hit(s, x, y);
  if (h == -1) {
    if (s->focus == -1) return INTERACT_REPAINT;
    return interact_set_focus(s, -1) | INTERACT_REPAINT;
  }
  WidgetNode* w = interact_widget(s, h);
  widget_set_pressed(w, true);
  interact_mark_changed(s, h);
  s->pressed = h;
  u32 r = interact_set_focus(s, h) | INTERACT_REPAINT;
  // The value jumps to the press position at once, without waiting for a move.
  if (widget_drags(w->type)) {
    s->drag = h;
    r |= interact_drag_update(s, x, y);
  }
  return r;
}

u32 interact_pointer_up(InteractionState* s, double x, double y) {
  u32 r = interact_drag_end(s);
  // A drag started through interact_drag_begin sets no pressed widget, so its release ends here
  // with only the repaint bit.
  if (s->pressed == -1) return r;
  i64 p = s->pressed;
  s->pressed = -1;
  r |= INTERACT_REPAINT;
  if (!interact_valid(s, p)) return r;
  WidgetNode* w = interact_widget(s, p);
  widget_set_pressed(w, false);
  interact_mark_changed(s, p);
  // Only a release over the widget that was pressed activates it; moving off before letting go
  // abandons the click. The hit test asks this widget alone, not which one is topmost.
  if (interact_hit_widget(s, w, x, y)) r |= INTERACT_ACTIVATED | widget_activate(w);
  return r;
}

// Ends a press and a drag without activating anything. The focus and any value the drag already
// set remain.
u32 interact_cancel(InteractionState* s) {
  u32 r = 0;
  if (interact_valid(s, s->pressed)) {
    widget_set_pressed(interact_widget(s, s->pressed), false);
    interact_mark_changed(s, s->pressed);
    r = INTERACT_REPAINT;
  }
  s->pressed = -1;
  return r | interact_drag_end(s);
}

u32 widget_activate(WidgetNode* w) {
  switch (w->type) {
    case WIDGET_SWITCH:
    case WIDGET_CHECKBOX:
      w->value = w->value == 0 ? 1 : 0;
      widget_set_selected(w, w->value != 0);
      return INTERACT_VALUE;
    // Selects this node only; interact_key clears the rest of the radio run before it calls this.
    case WIDGET_RADIO:
      w->value = 1;
      widget_set_selected(w, true);
      return INTERACT_VALUE;
    case WIDGET_TAB:
      widget_set_selected(w, true);
      return INTERACT_VALUE;
    default:
      return 0;
  }
}

// Decides where Tab may stop. interact_set_focus does not ask it and refuses only disabled
// widgets.
bool widget_focusable(const WidgetNode* w) {
  if (widget_is_disabled(w)) return false;
  switch (w->type) {
    case WIDGET_BOX:
    case WIDGET_LABEL:
    case WIDGET_PROGRESS:
    case WIDGET_SEPARATOR:
    case WIDGET_GROUP_BOX:
    case WIDGET_PANEL:
    case WIDGET_NOTICE:
    case WIDGET_GLASS_TILE:
      return false;
    default:
      return true;
  }
}

bool widget_drags(u32 type) { return type == WIDGET_SLIDER || type == WIDGET_SCROLLBAR; }

u32 interact_set_focus(InteractionState* s, i64 index) {
  if (index == s->focus) return 0;
  if (interact_valid(s, s->focus)) {
    interact_mark_changed(s, s->focus);
    widget_set_focused(interact_widget(s, s->focus), false);
  }
  interact_mark_changed(s, index);
  if (interact_valid(s, index)) {
    WidgetNode* w = interact_widget(s, index);
    // A disabled target ends with no focus at all, since the old widget has already lost it. An
    // index beyond the count is stored as given.
    if (widget_is_disabled(w)) index = -1;
    else widget_set_focused(w, true);
  }
  s->focus = index;
  return INTERACT_REPAINT | INTERACT_FOCUS;
}

// Candidate i of n in Tab order from position `from` (-1 none).
static u64 interact_candidate(i64 from, u64 i, u64 n, bool backwards) {
  // With n = 4 and from = 1, forwards gives 2, 3, 0, 1 and backwards gives 0, 3, 2, 1, so the
  // start comes last. Adding n before subtracting keeps the unsigned value from wrapping below
  // zero.
  if (from < 0) return backwards ? n - 1 - i : i;
  return backwards ? ((u64)from + n - 1 - i) % n : ((u64)from + i + 1) % n;
}

u32 interact_focus_next(InteractionState* s, bool backwards) {
  if (s->count == 0) return 0;
  if (s->focus_order && s->focus_order_count > 0) {
    u64 n = s->focus_order_count;
    // A focus missing from the order leaves -1, so the search begins at the order's first or last
    // entry. A repeated entry counts at its last place.
    i64 p = -1;
    for (u64 k = 0; k < n; ++k)
      if ((i64)s->focus_order[k] == s->focus) p = (i64)k;
    for (u64 i = 0; i < n; ++i) {
      u64 idx = s->focus_order[interact_candidate(p, i, n, backwards)];
      // The order may name widgets beyond the bound count; those are skipped.
      if (idx < s->count && widget_focusable(interact_widget(s, (i64)idx)))
        return interact_set_focus(s, (i64)idx);
    }
    return 0;
  }
  i64 f = interact_valid(s, s->focus) ? s->focus : -1;
  for (u64 i = 0; i < s->count; ++i) {
    u64 idx = interact_candidate(f, i, s->count, backwards);
    if (widget_focusable(interact_widget(s, (i64)idx))) return interact_set_focus(s, (i64)idx);
  }
  return 0;
}

u32 interact_activate_focused(InteractionState* s) {
  if (!interact_valid(s, s->focus)) return 0;
  WidgetNode* w = interact_widget(s, s->focus);
  if (widget_is_disabled(w)) return 0;
  return widget_activate(w) | INTERACT_REPAINT | INTERACT_ACTIVATED;
}

i64 interact_radio_step(const InteractionState* s, i64 index, bool forwards) {
  if (!interact_valid(s, index)) return index;
  // The group is the unbroken run of radio nodes around the index, so any other widget type
  // between two radios separates groups.
  i64 first = index, last = index;
  while (first > 0 && interact_widget(s, first - 1)->type == WIDGET_RADIO) --first;
  while ((u64)(last + 1) < s->count && interact_widget(s, last + 1)->type == WIDGET_RADIO) ++last;
  i64 members = last - first + 1;
  i64 j = index;
  // Wraps within the run and skips disabled nodes. For a run 3 to 5, going forwards from 5 tries
  // 3, then 4, then 5 itself; if no other node is enabled, the index comes back unchanged.
  for (i64 t = 0; t < members; ++t) {
    j = forwards ? (j == last ? first : j + 1) : (j == first ? last : j - 1);
    if (!widget_is_disabled(interact_widget(s, j))) return j;
  }
  return index;
}

u32 interact_key(InteractionState* s, u32 step) {
  if (!interact_valid(s, s->focus)) return 0;
  WidgetNode* w = interact_widget(s, s->focus);
  if (widget_is_disabled(w)) return 0;
  if (widget_drags(w->type)) {
    // Signed, so that a step below zero can be clamped: value 5 minus a step of 10 becomes -5 and
    // then 0.
    i64 v = (i64)w->value;
    switch (step) {
      case STEP_LEFT: case STEP_DOWN: v -= (i64)SLIDER_STEP; break;
      case STEP_RIGHT: case STEP_UP: v += (i64)SLIDER_STEP; break;
      case STEP_HOME: v = 0; break;
      case STEP_END: v = (i64)SLIDER_MAX; break;
      case STEP_PAGE_UP: v += (i64)SLIDER_PAGE; break;
      case STEP_PAGE_DOWN: v -= (i64)SLIDER_PAGE; break;
      default: return 0;
    }
    if (v < 0) v = 0;
    if (v > (i64)SLIDER_MAX) v = (i64)SLIDER_MAX;
    if ((u64)v == w->value) return 0;
    w->value = (u64)v;
    return INTERACT_REPAINT | INTERACT_VALUE;
  }
  if (w->type == WIDGET_RADIO) {
    bool forwards;
    if (step == STEP_LEFT || step == STEP_UP) forwards = false;
    else if (step == STEP_RIGHT || step == STEP_DOWN) forwards = true;
    else return 0;
    i64 j = interact_radio_step(s, s->focus, forwards);
    if (j == s->focus) return 0;
    // The two loops clear the whole run on both sides of the focus, including the node about to be
    // chosen. Activation therefore has to come after them.
    for (i64 k = s->focus; k >= 0 && interact_widget(s, k)->type == WIDGET_RADIO; --k) {
      interact_widget(s, k)->value = 0;
      widget_set_selected(interact_widget(s, k), false);
      interact_mark_changed(s, k);
    }
    for (i64 k = s->focus + 1; (u64)k < s->count && interact_widget(s, k)->type == WIDGET_RADIO; ++k) {
      interact_widget(s, k)->value = 0;
      widget_set_selected(interact_widget(s, k), false);
      interact_mark_changed(s, k);
    }
    widget_activate(interact_widget(s, j));
    interact_set_focus(s, j);
    return INTERACT_REPAINT | INTERACT_VALUE | INTERACT_FOCUS;
  }
  return 0;
}

u32 interact_drag_begin(InteractionState* s, i64 index, double x, double y) {
  s->drag = index;
  return interact_drag_update(s, x, y);
}

u32 interact_drag_update(InteractionState* s, double x, double y) {
  if (!interact_valid(s, s->drag)) return 0;
  WidgetNode* w = interact_widget(s, s->drag);
  u64 v = slider_value_at(w, x, y);
  if (v == w->value) return 0;
  w->value = v;
  interact_mark_changed(s, s->drag);
  return INTERACT_REPAINT | INTERACT_VALUE;
}

u32 interact_drag_end(InteractionState* s) {
  if (s->drag == -1) return 0;
  s->drag = -1;
  return INTERACT_REPAINT;
}

u64 slider_value_from_pos(double position, double origin, double length, double thumb) {
  double travel = length - thumb;
  // A track no longer than its thumb has no room to move; this also avoids dividing by zero.
  if (travel <= 0) return 0;
  // Puts the thumb's centre under the pointer. Position 60, origin 10, length 120 and thumb 20
  // leave a travel of 100, giving (60 - 10 - 10) * 1000 / 100 = 400.
  double v = (position - origin - thumb / 2) * (double)SLIDER_MAX / travel;
  if (v != v) return 0;
  i64 t = v < -1e18 ? -1 : v > 1e18 ? (i64)SLIDER_MAX + 1 : (i64)v;  // truncated toward zero
  if (t < 0) return 0;
  if (t > (i64)SLIDER_MAX) return SLIDER_MAX;
  return (u64)t;
}

u64 slider_value_at(const WidgetNode* w, double x, double y) {
  // The longer side is the track and the shorter side is taken as the thumb length. Equal sides
  // count as horizontal.
  if (w->width >= w->height) return slider_value_from_pos(x, w->x, w->width, w->height);
  return slider_value_from_pos(y, w->y, w->height, w->width);
}
