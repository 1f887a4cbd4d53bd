/*
 * Turns terminal-style key bytes into key codes and acts on them. The decoder collects a byte at a
 * time until a key is complete, and the router then picks an open dialog, an open menu, focus
 * cycling or the focused widget. Handlers change the widget's or window's stored values, mark it
 * for repainting and post results for the program to collect. One decoder serves all windows, so a
 * sequence must arrive unbroken. A held ESC needs either another byte or the flush call to come
 * out as a key.
 */
#include "lib/wlib/keyboard.h"

#include "lib/base/clip.h"
#include "lib/base/utf8.h"
#include "lib/qex/scene/input/edit_buffer.h"
#include "lib/wlib/editor.h"
#include "lib/wlib/event_loop.h"
#include "lib/wlib/painter.h"
#include "lib/wlib/pointer.h"
#include "lib/wlib/tabs.h"
#include "lib/wlib/widgets.h"
#include "lib/wlib/window.h"

namespace {

// Progress through an escape sequence: first and second are its numeric parameters. The modifier
// outlives the sequence so that a handler can ask about it while acting on the key.
struct Decoder {
  u64 state;
  u64 first, second;
  u64 modifier;
};

Decoder g_dec{};

// Maps the letter that ends a sequence, with or without numbers before it; 0 means no known key.
u64 final_letter(u8 byte) {
  switch (byte) {
    case 'A': return WKEY_UP;
    case 'B': return WKEY_DOWN;
    case 'C': return WKEY_RIGHT;
    case 'D': return WKEY_LEFT;
    case 'F': return WKEY_END;
    case 'H': return WKEY_HOME;
    case 'Z': return WKEY_BACK_TAB;
    default: return 0;
  }
}

// Maps ESC [ n ; m ~, where m is 0 when absent. The order matters: 20 and 21 with modifier 3 must
// be tested before the 17 to 21 range, which would give 280 and 281 instead of 289 and 290.
u64 tilde_code(u64 n, u64 m) {
  // 11 becomes 272 and 15 becomes 276.
  if (n >= 11 && n <= 15) return n + 261;
  if ((n == 20 || n == 21) && m == 3) return n == 20 ? WKEY_ALT_VT20 : WKEY_ALT_VT21;
  if (n >= 17 && n <= 21) return n + 260;
  if (n == 22 && m == 3) return WKEY_ALT_VT22;
  if (n == 80 && m == 3) return WKEY_ALT_VT80;
  if (n == 27 && m == 3) return WKEY_ALT_VT27;
  if ((n == 30 || n == 31) && m == 5) return n == 30 ? WKEY_CTRL_VT30 : WKEY_CTRL_VT31;
  switch (n) {
    case 1: return WKEY_HOME;
    case 3: return m == 2 ? WKEY_SHIFT_DELETE : WKEY_DELETE;
    case 4: return WKEY_END;
    case 5: return WKEY_PAGE_UP;
    case 6: return WKEY_PAGE_DOWN;
    default: return 0;
  }
}

bool is_digit(u8 b) { return b >= '0' && b <= '9'; }

// Numbers stop growing at a bound no sequence of the tables reaches, so a
// long run of digits cannot wrap into a known code.
constexpr u64 SEQ_NUMBER_CAP = 100000;
u64 number_grow(u64 n, u8 digit) { return n >= SEQ_NUMBER_CAP ? n : n * 10 + (digit - '0'); }

bool enter_or_space(u64 key) { return key == WKEY_ENTER || key == WKEY_SPACE; }

// The highlighted row counts from 1, with 0 for none, while the result counts from 0: Enter on row
// 3 reports 2.
void menu_key(u64 window, u64 key) {
  u64 hot = wlib_win_get(window, WF_MENU_HOT);
  u64 count = wlib_win_get(window, WF_MENU_COUNT);
  u64 owner = wlib_win_get(window, WF_OWNER);
  if (key == WKEY_DOWN || key == WKEY_UP) {
    // Movement stops at both ends. Up cannot go back to 0, so once a row is highlighted only Esc
    // clears it here.
    if (key == WKEY_DOWN && hot < count) ++hot;
    else if (key == WKEY_UP && hot > 1) --hot;
    else return;
    wlib_win_set(window, WF_MENU_HOT, hot);
    wlib_damage_reset(window);
  } else if (key == WKEY_ENTER && hot > 0) {
    wlib_result_set(owner, WR_MENU, hot - 1, window);
  } else if (key == WKEY_ESC) {
    wlib_win_set(window, WF_MENU_HOT, 0);
    wlib_result_set(owner, WR_MENU, WLIB_MENU_CANCELLED, window);
  }
}

// Enter and Esc report the same result as a press of the default or cancel button. Other keys, Tab
// included, go to the dialog's field if there is one, so Tab does not move the focus here.
void dialog_key(u64 window, u64 key) {
  const WlibDialog* d = wlib_dialog();
  if (key == WKEY_ENTER) wlib_result_set(d->default_button, WR_BUTTON, 0, window);
  else if (key == WKEY_ESC) wlib_result_set(d->cancel_button, WR_BUTTON, 0, window);
  else if (wlib_widget_exists(d->field)) wlib_field_edit(d->field, key);
}

// Moves the selection without posting a result; the program hears of a row only on Enter. The row
// must already be in range.
void list_select(u64 widget, u64 row) {
  wd_set(widget, WD_VALUE, row);
  wlib_row_scroll_into_view(widget, row);
  wlib_widget_damage(widget);
}

void list_key(u64 widget, u64 key) {
  u64 count = wlib_list_row_count(widget);
  // Also keeps count - 1 from wrapping for an empty list.
  if (count == 0) return;
  u64 cur = wd_get(widget, WD_VALUE);
  u64 last = count - 1;
  switch (key) {
    case WKEY_DOWN:
      if (cur < last) list_select(widget, cur + 1);
      return;
    case WKEY_UP:
      // The selection may lie past the end, for example 9 in a list of 5 rows; Up then selects row
      // 4, the last.
      if (cur > 0) list_select(widget, (cur > last ? last + 1 : cur) - 1);
      return;
    case WKEY_ENTER: wlib_result_set(widget, WR_ROW, cur, wd_get(widget, WD_WINDOW)); return;
    case WKEY_HOME: list_select(widget, 0); return;
    case WKEY_END: list_select(widget, last); return;
    case WKEY_PAGE_UP: list_select(widget, cur > WLIB_LIST_PAGE_ROWS ? cur - WLIB_LIST_PAGE_ROWS : 0); return;
    case WKEY_PAGE_DOWN:
      // With 25 rows, Page Down from row 18 stops at row 24.
      list_select(widget, cur + WLIB_LIST_PAGE_ROWS < last ? cur + WLIB_LIST_PAGE_ROWS : last);
      return;
    default: return;
  }
}

void tabs_key(u64 widget, u64 key) {
  u64 tab = wd_get(widget, WD_VALUE);
  if (key == WKEY_RIGHT) {
    // A natural width of 0 is taken to mean that there is no such tab, so the last tab stays
    // selected.
    if (wlib_tab_natural_width(widget, tab + 1) == 0) return;
    ++tab;
  } else if (key == WKEY_LEFT) {
    if (tab == 0) return;
    --tab;
  } else {
    return;
  }
  wd_set(widget, WD_VALUE, tab);
  wlib_widget_damage(widget);
  // Unlike a list, tabs report each move at once.
  wlib_result_set(widget, WR_TAB, tab, wd_get(widget, WD_WINDOW));
}

// The slider's keys stay within its own range (range_min..range_max), as its
// pointer mapping does.
void slider_key(u64 widget, u64 key) {
  i64 lo = (i64)wd_get(widget, WD_RANGE_MIN), hi = (i64)wd_get(widget, WD_RANGE_MAX);
  // A reversed range shrinks to the single value lo.
  if (hi < lo) hi = lo;
  i64 step = (i64)wd_get(widget, WD_AUX_A);
  i64 value = (i64)wd_get(widget, WD_VALUE);
  i64 next = value;
  switch (key) {
    case WKEY_UP:
    // A step that would pass the end lands on it: with hi 100 and step 15, 90 goes to 100.
    case WKEY_RIGHT: next = value > hi - step ? hi : value + step; break;
    case WKEY_DOWN:
    case WKEY_LEFT: next = value < lo + step ? lo : value - step; break;
    case WKEY_HOME: next = lo; break;
    case WKEY_END: next = hi; break;
    default: return;
  }
  // Brings back a value that started outside the range: 120 minus 15 is 105, which becomes 100.
  if (next > hi) next = hi;
  if (next < lo) next = lo;
  // At an end of the range a key causes neither a repaint nor a result.
  if (next == value) return;
  wd_set(widget, WD_VALUE, (u64)next);
  wlib_widget_damage(widget);
  wlib_result_set(widget, WR_SLIDER, (u64)next, wd_get(widget, WD_WINDOW));
}

// Gives the key its meaning for the widget's kind. Buttons, checkboxes, dropdowns and tiles react
// only to Enter and Space, while canvases and editors receive every key that reaches them; kinds
// not listed ignore keys.
void widget_key(u64 widget, u64 key) {
  u64 window = wd_get(widget, WD_WINDOW);
  switch (wd_get(widget, WD_KIND)) {
    case WK_BUTTON:
      if (enter_or_space(key)) wlib_result_set(widget, WR_BUTTON, 0, window);
      return;
    case WK_CHECKBOX:
      if (enter_or_space(key)) wlib_checkbox_flip(widget);
      return;
    case WK_FIELD:
      if (key == WKEY_ENTER) wlib_result_set(widget, WR_ENTER, 0, window);
      else wlib_field_edit(widget, key);
      return;
    case WK_LIST:
    case WK_TABLE: list_key(widget, key); return;
    case WK_TABS: tabs_key(widget, key); return;
    case WK_DROPDOWN:
      if (enter_or_space(key)) wlib_result_set(widget, WR_CHOICE, WLIB_CHOICE_VALUE, window);
      return;
    case WK_TILE:
      if (enter_or_space(key)) wlib_result_set(widget, WR_TILE, 0, window);
      return;
    case WK_CANVAS: wlib_canvas_queue_push(widget, CANVAS_KEY, key, 0); return;
    case WK_SLIDER: slider_key(widget, key); return;
    case WK_EDITOR: wlib_editor_key(widget, key); return;
    default: return;
  }
}

// Inserts what the clipboard holds, at most 127 bytes, character by
// character: only whole, well-formed UTF-8 characters that are not control
// characters; a character cut at the end of the read is left out.
void paste(EditBuffer* b) {
  u8 got[WLIB_PASTE_MAX];
  u64 n = clip_paste(got, sizeof got);
  // The reported length is limited to the buffer before it bounds any read.
  if (n > sizeof got) n = sizeof got;
  for (u64 i = 0; i < n;) {
    Utf8Decoded d = utf8_decode(got, n, i);
    u64 len = utf8_len(d);
    // A length of 0 would leave i where it is and loop forever.
    if (len == 0) break;
    u32 cp = utf8_cp(d);
    // The decoder's replacement character may stand for bad bytes or be real text. Only the three
    // bytes EF BF BD are the real one, and the length is tested first so that the later two are
    // not read past the end.
    bool malformed = cp == UTF8_REPLACEMENT && !(len == 3 && got[i] == 0xEF && got[i + 1] == 0xBF && got[i + 2] == 0xBD);
    if (!malformed && cp >= WKEY_SPACE && cp != WKEY_DEL_BACK)
      editbuf_replace_range(b, editbuf_selection_start(b), editbuf_selection_end(b), &got[i], len);
    i += len;
  }
}

bool focusable_in(u64 widget, u64 window) {
  u64 f = wd_get(widget, WD_FLAGS);
  return wd_get(widget, WD_WINDOW) == window && (f & WDF_FOCUSABLE) && !(f & (WDF_HIDDEN | WDF_DISABLED));
}

}  // namespace

// A state machine fed one byte per call. ESC [ 1 ; 5 C goes through KDS_ESC, KDS_CSI, KDS_FIRST
// and KDS_SECOND, returning 0 each time, until C returns WKEY_RIGHT and leaves modifier 5.
u64 wlib_key_decode(u8 byte) {
  Decoder& d = g_dec;
  switch (d.state) {
    case KDS_PLAIN:
      if (byte == WKEY_ESC) {
        // ESC may be the key itself or the start of a sequence, so it is held until the next byte
        // or a flush decides.
        d.state = KDS_ESC;
        return 0;
      }
      if (byte == WKEY_UP_BYTE) return WKEY_UP;
      d.modifier = 0;
      return byte == WKEY_LINE_FEED ? (u64)WKEY_ENTER : (u64)byte;
    case KDS_ESC:
      if (byte == '[') {
        d.state = KDS_CSI;
        return 0;
      }
      // A second ESC releases the first as a key and is itself held, so ESC ESC [ A gives Esc and
      // then Up.
      if (byte != WKEY_ESC) d.state = KDS_PLAIN;  // the byte after a lone ESC is dropped
      return WKEY_ESC;
    case KDS_CSI:
      if (is_digit(byte)) {
        d.first = byte - '0';
        // Cleared so that a sequence with nothing after its semicolon does not inherit an older
        // number.
        d.second = 0;
        d.state = KDS_FIRST;
        return 0;
      }
      d.state = KDS_PLAIN;
      d.modifier = 0;
      return final_letter(byte);
    case KDS_FIRST:
      if (is_digit(byte)) {
        d.first = number_grow(d.first, byte);
        return 0;
      }
      if (byte == ';') {
        d.state = KDS_SECOND;
        return 0;
      }
      d.state = KDS_PLAIN;
      d.modifier = 0;
      return byte == '~' ? tilde_code(d.first, 0) : final_letter(byte);
    default:  // KDS_SECOND
      if (is_digit(byte)) {
        d.second = number_grow(d.second, byte);
        return 0;
      }
      d.state = KDS_PLAIN;
      d.modifier = d.second;
      return byte == '~' ? tilde_code(d.first, d.second) : final_letter(byte);
  }
}

void wlib_key_input(u64 window, u8 byte) {
  u64 key = wlib_key_decode(byte);
  if (key) wlib_key_route(window, key);
}

// For the moment when no further byte is waiting. Called between ESC and [, it would split a
// sequence and the rest would arrive as typed text. Longer unfinished sequences are left alone.
void wlib_key_flush_escape(u64 window) {
  if (g_dec.state != KDS_ESC) return;
  g_dec.state = KDS_PLAIN;
  wlib_key_route(window, WKEY_ESC);
}

// Terminals send the modifier as 1 plus 1 for Shift, 2 for Alt and 4 for Ctrl. Ctrl+Shift is
// therefore 6, the even values up to 8 include Shift, and those from 5 include Ctrl.
u64 wlib_key_modifier() { return g_dec.modifier; }
bool wlib_key_shift() {
  u64 m = g_dec.modifier;
  return m == 2 || m == 4 || m == 6 || m == 8;
}
bool wlib_key_ctrl() { return g_dec.modifier > 4; }

void wlib_key_route(u64 window, u64 key) {
  wlib_caret_restart();
  u64 dialog = wlib_dialog_window();
  u64 menu = wlib_menu_window();
  // An open dialog takes the keys whichever window they came for, and goes before an open menu. An
  // index of WLIB_WINDOWS or more means that none is open.
  if (dialog < WLIB_WINDOWS) window = dialog;
  else if (menu < WLIB_WINDOWS) window = menu;
  u64 type = wlib_win_get(window, WF_TYPE);
  if (type == WIN_MENU && window == menu) {
    menu_key(window, key);
    return;
  }
  if (type == WIN_DIALOG && window == dialog) {
    dialog_key(window, key);
    return;
  }
  u64 focus = wlib_focus_get();
  if (key == WKEY_TAB || key == WKEY_BACK_TAB) {
    // A focused canvas in this window can claim Tab and Shift+Tab for itself; otherwise they move
    // the focus.
    if (wlib_canvas_tab_keys() && focus < WLIB_WIDGETS && wd_get(focus, WD_KIND) == WK_CANVAS &&
        wd_get(focus, WD_WINDOW) == window) {
      wlib_canvas_queue_push(focus, CANVAS_KEY, key, 0);
      return;
    }
    wlib_focus_cycle(window, key == WKEY_BACK_TAB);
    return;
  }
  // Keys for a window that does not hold the focus are dropped.
  if (focus >= WLIB_WIDGETS || wd_get(focus, WD_WINDOW) != window) return;
  widget_key(focus, key);
}

// One pass in index order finds the neighbours of the focus and the two ends to wrap to. With
// candidates 2, 5 and 9 and focus on 9, forwards gives 2 and backwards gives 5. Without a focus,
// forwards takes the first and backwards the last; without candidates the focus stays as it is.
void wlib_focus_cycle(u64 window, bool backwards) {
  u64 n = wlib_widget_count();
  u64 focus = wlib_focus_get();
  u64 first = WLIB_NO_WIDGET, last = WLIB_NO_WIDGET, before = WLIB_NO_WIDGET, after = WLIB_NO_WIDGET;
  for (u64 i = 0; i < n; ++i) {
    if (!focusable_in(i, window)) continue;
    if (first == WLIB_NO_WIDGET) first = i;
    last = i;
    if (focus < WLIB_WIDGETS && i < focus) before = i;
    if (after == WLIB_NO_WIDGET && (focus >= WLIB_WIDGETS || i > focus)) after = i;
  }
  if (first == WLIB_NO_WIDGET) return;
  u64 next = backwards ? (before != WLIB_NO_WIDGET ? before : last) : (after != WLIB_NO_WIDGET ? after : first);
  wlib_focus_set(next);
}

// Builds a temporary edit buffer over the widget's own text for each key, applies the key, then
// stores cursor and anchor back. Between keys the state lives only in the widget: AUX_B is the
// cursor, AUX_C the anchor and AUX_D the capacity with its closing zero.
void wlib_field_edit(u64 widget, u64 key) {
  u8* text = (u8*)wd_get(widget, WD_DATA);
  u64 cap = wd_get(widget, WD_AUX_D);
  if (!text || cap == 0) return;
  EditBuffer b;
  // One byte is kept for the closing zero: a capacity of 64 holds 63 bytes of text.
  editbuf_init(&b, text, cap - 1);
  u64 len = 0;
  while (len < cap - 1 && text[len]) ++len;
  // The length is set before the selection, whose positions refer to that text.
  editbuf_set_length(&b, len);
  editbuf_set_selection(&b, wd_get(widget, WD_AUX_B), wd_get(widget, WD_AUX_C));
  // A masked text is never copied, whether or not it has the eye.
  editbuf_set_secret(&b, (wd_get(widget, WD_FLAGS) & (WDF_SECRET | WDF_MASKED)) != 0);
  // Static to keep 4096 bytes off the stack; its contents matter only within one call.
  static u8 clip[WLIB_CLIP_COPY_MAX];
  switch (key) {
    case WKEY_SELECT_ALL: editbuf_select_all(&b); break;
    case WKEY_COPY:
    case WKEY_CUT: {
      u64 n = editbuf_copy_selection(&b, clip, sizeof clip);
      if (n == 0) break;
      u64 stored = clip_copy(clip, n);
      // A cut deletes only what the clipboard took: nothing when it took
      // nothing, the head of the selection when it took a part.
      if (key == WKEY_CUT && stored > 0) {
        u64 start = editbuf_selection_start(&b);
        // The end is counted from what was stored, not taken from the selection, which may be
        // longer than the copy buffer.
        editbuf_delete_range(&b, start, start + utf8_fit(clip, n, stored));
      }
      break;
    }
    case WKEY_BACKSPACE:
    case WKEY_DEL_BACK: editbuf_backspace(&b); break;
    case WKEY_PASTE: paste(&b); break;
    case WKEY_LEFT: editbuf_move_left(&b, false); break;
    case WKEY_RIGHT: editbuf_move_right(&b, false); break;
    case WKEY_HOME: editbuf_move_home(&b, false); break;
    case WKEY_END: editbuf_move_end(&b, false); break;
    case WKEY_DELETE: editbuf_delete_forward(&b); break;
    default:
      // Bytes from 128 up are accepted because a UTF-8 character arrives one byte per call. Codes
      // above 255 must stay out, since the cast would turn 257 into 1.
      if (key >= 32 && key <= 255 && key != WKEY_DEL_BACK) {
        u8 byte = (u8)key;
        editbuf_replace_range(&b, editbuf_selection_start(&b), editbuf_selection_end(&b), &byte, 1);
      }
      break;
  }
  // The length is at most cap - 1, so the zero stays inside the storage.
  text[editbuf_length(&b)] = 0;
  wd_set(widget, WD_AUX_B, editbuf_cursor(&b));
  wd_set(widget, WD_AUX_C, editbuf_anchor(&b));
  wlib_widget_damage(widget);
}

// The number of bytes the clipboard took is not passed on to the caller.
void wlib_clipboard_put(const char* text, u64 length) { clip_copy(text, length); }
u64 wlib_clipboard_get(char* buffer, u64 capacity) { return clip_paste(buffer, capacity); }

u64 wlib_editor_max_lines() { return WLIB_EDITOR_MAX_LINES; }
u64 wlib_editor_line_base(u64 slot) { return slot * WLIB_EDITOR_MAX_LINES; }

void wlib_keyboard_reset_for_tests() { g_dec = Decoder{}; }
