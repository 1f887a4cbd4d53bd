/*
 * Builds the settings window's element tree for the current canvas size and paints its drawn
 * parts. settings_build clears what the last build left, refreshes the texts and the search
 * filter, and then adds the columns that the layout calls for. The page column works out the card
 * widths and the room inside them before it calls the current page's own builder, which fills the
 * cards. The paint functions run later as callbacks and read the current page again, so the build
 * records with element_set_look what they depend on beyond their arguments.
 */
#include "kernel/user/settings/build.h"

#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/layout.h"
#include "kernel/user/settings/page_rows.h"
#include "kernel/user/settings/routes.h"
#include "kernel/user/settings/overview_texts.h"
#include "kernel/user/settings/search.h"
#include "lib/base/msg.h"
#include "lib/base/text.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/qexapp/a11y_nodes.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/controls.h"
#include "lib/qexapp/roles.h"
#include "lib/qexapp/scroll_area.h"
#include "lib/qexapp/text_entry.h"
#include "lib/qexapp/ui_state.h"

u64 card_left_node = 0;
u64 card_right_node = 0;
u64 card_left_room = 0;
u64 card_right_room = 0;

namespace {

// Colour roles of ui_role_colour.
constexpr i64 ROLE_INPUT_BG = 0;
constexpr i64 ROLE_BORDER = 1;
constexpr i64 ROLE_ACCENT = 2;
constexpr i64 ROLE_TEXT = 4;
constexpr i64 ROLE_TEXT_SECONDARY = 5;
constexpr i64 ROLE_PANEL = 6;

constexpr u64 NAV_STATE_FOCUSED = 8;
constexpr i64 HEADER_HEIGHT = 52;

// True when the navigation of the two-column layout is taller than the body
// row: its rows then scroll as the narrow list's do, instead of running over
// the status line.
bool nav_overflows(u64 w, u64 h, u64 rh, u64 gap) {
  u64 label_h = (u64)(ui_compact() ? UI_LABEL_HEIGHT_COMPACT : UI_LABEL_HEIGHT);
  return nav_list_height_at(visible_category_count(), visible_count, rh, gap, label_h) > body_height_at(w, h, label_h);
}

void nav_column_build(i64 body, u64 w, u64 h) {
  i64 nav = column_create(body);
  element_set_size(nav, (i64)nav_column_width(), 0);
  element_keep_opaque(nav);
  // Windows below LAYOUT_TALL_FROM close the gap between rows and start from a lower row height,
  // 25 or, when short, 23 instead of 32.
  u64 base = 32, gap = 2;
  if (h < LAYOUT_TALL_FROM) {
    gap = 0;
    base = layout_is_short() ? 23 : 25;
  }
  element_set_gap(nav, (i64)gap);
  u64 rh = layout_nav_only() ? 32 : nav_row_height(base, h < LAYOUT_TALL_FROM);
  // The search field is made before any scroll area, so it stays in place while the rows move
  // beneath it.
  i64 field = text_field_create(nav, ID_SEARCH, 0, search_text);
  element_set_size(field, 0, NAV_SEARCH_HEIGHT);
  text_field_set_placeholder(ID_SEARCH,
                             msg_text(nav_column_width() < 160 ? "settings.search.short" : "settings.search"));
  spacer_create(nav, 0, NAV_SEARCH_SPACE);
  // Where the rows scroll, nav is pointed at the scroll area's content, so the loops below fill
  // that. If the area cannot be created, the rows go straight into the column.
  if (layout_nav_only()) {
    i64 content = scroll_area_create(nav, 1, 0, (i64)scroll_area_height(106));
    if (content >= 0) {
      element_set_gap(content, 2);
      nav = content;
    }
  } else if (nav_overflows(w, h, rh, gap)) {
    i64 content = scroll_area_create(nav, 1, 0, 0);  // the rest of the column
    if (content >= 0) {
      element_set_gap(content, (i64)gap);
      nav = content;
    }
  }
  for (u64 c = 0; c < CATEGORY_COUNT; c++) {
    bool heading = false;
    for (SettingsPage p = 0; p < page_count(); p++) {
      if (!page_visible[p] || page_category(p) != c) continue;
      // A heading waits for its category's first visible page, so a category the search has
      // emptied shows none.
      if (!heading) {
        note_create(nav, category_name(c));
        heading = true;
      }
      // The value carries the drawn kind above the page index, and nav_paint splits them again; an
      // index too large for DRAWN_INDEX_MASK would run into the kind.
      i64 row = custom_row_create(nav, (ElementId)page_nav_id(p), page_title(p), 0, (i64)rh,
                                  (DRAWN_NAV_ROW << DRAWN_KIND_SHIFT) + p, nav_paint);
      element_set_look(row, p == page_table.current);  // what nav_row_paint reads beyond the row
    }
  }
}

namespace {

// Multiplying after each xor makes the order count, so a title and a category that trade places
// give another look.
u64 text_look(u64 h, const char* text) { return (h ^ msg_hash(text, str_len(text))) * 0x100000001B3ull; }

u64 header_look() {
  if (visible_count == 0) return text_look(PAGE_NONE, msg_text("settings.nohit"));
  SettingsPage p = page_table.current;
  return text_look(text_look(p, page_title(p)), category_name(page_category(p)));
}

}  // namespace

void page_column_build(i64 body, u64 w) {
  i64 col = column_weighted_create(body, 1);
  element_set_gap(col, 8);
  UiAreaPaint header = {page_header_paint, 0};
  i64 area;
  if (layout_page_only()) {
    i64 bar = row_create(col);
    element_set_gap(bar, 8);
    element_set_size(bar, 0, HEADER_HEIGHT);
    i64 back = button_create(bar, msg_text("settings.back"), ID_BACK);
    element_set_size(back, 84, 40);
    area = drawn_area_create(bar, ID_PAGE_HEADER, 0, HEADER_HEIGHT, header);
    element_set_weight(area, 1);
  } else {
    area = drawn_area_create(col, ID_PAGE_HEADER, 0, HEADER_HEIGHT, header);
  }
  // What page_header_paint reads: the page and the texts it shows (they
  // follow the language), or that no page matched.
  element_set_look(area, header_look());
  // The header is drawn, not built of labels: its accessible name is the
  // title it shows, so a screen reader learns which page is open.
  a11y_name_set((ElementId)ID_PAGE_HEADER, visible_count == 0 ? msg_text("settings.nohit")
                                                               : page_title(page_table.current));
  u64 nav_w = nav_column_width();
  i64 holder = col;
  bool scrolled = false;
  // A page also scrolls by itself on a canvas lower than its row's scroll_below; a 0 there never
  // asks for it.
  if (layout_scrolls() || ui_canvas_height() < page_row(page_table.current).scroll_below) {
    // Beside a navigation column, its width and the gap of 8 come off too: 800 wide with 200 of
    // navigation gives 784 - 208 = 576. A negative rest becomes 0.
    i64 sw = (i64)w - 16;
    if (!layout_page_only()) sw = sw - (i64)(nav_w + 8) < 0 ? 0 : sw - (i64)(nav_w + 8);
    i64 content = scroll_area_create(col, 0, sw, (i64)scroll_area_height(112));
    if (content >= 0) {
      holder = content;
      scrolled = true;
    }
  }
  bool narrow = layout_is_narrow();
  i64 box = narrow ? column_create(holder) : row_stretch_create(holder);
  if (!narrow && holder == col) element_set_weight(box, 1);
  element_set_gap(box, 8);
  u64 f = page_content_width_at(w, layout_page_only(), scrolled, nav_w);
  i64 left = card_create(box);
  card_left_node = (u64)(left + 1);
  if (visible_count == 0) {
    element_set_size(left, (i64)f, 0);
    label_create(left, msg_text("settings.nohit"));
    note_create(left, msg_text("settings.nohit2"));
    return;
  }
  SettingsPage page = page_table.current;
  bool two = page_has_two_columns(page);
  CardWidths cw = page_card_widths(f, two, narrow, w);
  element_set_size(left, (i64)cw.left, 0);
  // A page of one card gets it as both arguments, so its builder may use either side.
  i64 right = left;
  if (two) {
    right = card_create(box);
    card_right_node = (u64)(right + 1);
    element_set_size(right, (i64)cw.right, 0);
  }
  // The padding of both sides comes off each card: 300 wide with 12 of padding leaves 276. The
  // test before subtracting keeps a narrower card at 0, where unsigned arithmetic would wrap to a
  // huge room.
  u64 pad = 2 * (u64)card_padding_x();
  card_left_room = cw.left > pad ? cw.left - pad : 0;
  card_right_room = two ? (cw.right > pad ? cw.right - pad : 0) : card_left_room;
  // The limit has to stand before the page is built, because its labels are created under the
  // budget; 0 leaves the budget as settings_build cleared it.
  content_width_limit = cw.limit;
  if (content_width_limit != 0) label_width_budget_set(content_width_limit);
  if (page_row(page).build) page_row(page).build(left, right);
}

}  // namespace

bool page_has_two_columns(SettingsPage page) {
  const PageRow& r = page_row(page);
  return r.two_columns && r.two_columns();
}

void settings_build() {
  i64 root = ui_content_parent();
  // Nothing of the last build's page column outlives it: the narrow list
  // view builds none, and its cards and width limit must not be traced or
  // used there.
  card_left_node = 0;
  card_right_node = 0;
  content_width_limit = 0;
  label_width_budget_set(0);
  page_titles_load();
  nav_texts_load();
  // The filter decides which pages are visible and how many, which both columns read, so it runs
  // before them.
  search_filter_update();
  u64 w = ui_canvas_width(), h = ui_canvas_height();
  i64 body = row_stretch_create(root);
  element_set_weight(body, 1);
  element_set_gap(body, 8);
  // A canvas 600 high gives the body 552; at 148 or less the height passed is 0.
  if (layout_scrolls()) element_set_size(body, 0, h > 148 ? (i64)h - 48 : 0);
  if (!layout_page_only()) nav_column_build(body, w, h);
  if (!layout_nav_only()) page_column_build(body, w);
  label_create(root, overview.status_line);
}

void label_with_note(i64 parent, const char* label, const char* note) {
  label_create(parent, label);
  if (!layout_is_short()) note_create(parent, note);
}

namespace {

// A wrapped text is as high as its lines, which are closer than labels
// stand: it keeps at least a label's height, so that a one-line text spaces
// like a label.
void at_least_label_high(i64 node) {
  // A failed create passes through here untouched, so the callers can return its node as it is.
  if (node < 0) return;
  SceneNode* n = scene_node(ui_scene(), (u64)node);
  if (n) n->flex_min = ui_compact() ? UI_LABEL_HEIGHT_COMPACT : UI_LABEL_HEIGHT;
}

}  // namespace

i64 label_wrapped_create(i64 parent, const char* text, u64 lines) {
  i64 node = paragraph_create(parent, text, lines);
  element_set_size(node, 0, 0);
  at_least_label_high(node);
  return node;
}

i64 label_sized_create(i64 parent, const char* text, i64 w) {
  i64 node = paragraph_create(parent, text, 2);
  element_set_size(node, w, 0);
  at_least_label_high(node);
  return node;
}

i64 button_sized_create(i64 parent, const char* text, i32 id, i64 w, i64 h, bool primary) {
  i64 row = row_create(parent);
  i64 b = primary ? button_primary_create(row, text, id) : button_create(row, text, id);
  element_set_size(b, w, h);
  return b;
}

i64 button_text_sized_create(i64 parent, const char* text, i32 id, u64 w) {
  i64 b = button_create(row_create(parent), text, id);
  element_size_for_text(b, text, w);
  return b;
}

i64 text_field_sized_create(i64 parent, i32 id, const char* buffer, i64 w, i64 h) {
  i64 f = text_field_create(row_create(parent), id, w, buffer);
  element_set_size(f, w, h);
  return f;
}

void nav_paint(u64 value, i64 x, i64 y, i64 w, i64 h, u32 state) {
  // A value of 0x305 picks kind 3 and paints index 5; a kind without an entry paints nothing.
  const DrawnKind* k = drawn_kind(value >> DRAWN_KIND_SHIFT);
  if (k != nullptr) k->paint(value & DRAWN_INDEX_MASK, x, y, w, h, state);
}

void nav_row_paint(u64 index, i64 x, i64 y, i64 w, i64 h, u32 state) {
  SettingsPage p = index;
  // The rectangle arrives in canvas pixels while the sizes here are logical, so only the latter
  // are multiplied by the scale.
  i64 s = (i64)ui_scale();
  i64 m = y + h / 2;
  bool current = p == page_table.current;
  if (current) {
    ui_fill_rrect((double)x, (double)y, (double)w, (double)h, (double)(6 * s), ROLE_INPUT_BG);
    ui_stroke_rrect((double)x, (double)y, (double)w, (double)h, (double)(6 * s), ROLE_BORDER);
    ui_fill_rrect((double)(x + 3 * s), (double)(m - 8 * s), (double)(3 * s), (double)(16 * s), (double)(2 * s),
                  ROLE_ACCENT);
  }
  // Drawn after the current row's border and along the same outline, so the accent colour covers
  // it.
  if (state & NAV_STATE_FOCUSED) {
    ui_stroke_rrect((double)x, (double)y, (double)w, (double)h, (double)(6 * s), ROLE_ACCENT);
  }
  // The text starts 18 in from the left, which leaves 6 free at the right.
  i64 tw = w - 24 * s;
  if (tw < 0) tw = 0;
  // A title wider than the row ends in "..." instead of being cut mid-letter.
  const char* title = ui_text_ellipsize(page_title(p), tw, (u64)(14 * s));
  ui_draw_text(x + 18 * s, m + 5 * s, tw, title, (u64)(14 * s), current, ROLE_TEXT);
}

void header_panel_paint(i64 x, i64 y, i64 w, i64 h, i64 r) {
  ui_fill_rrect((double)x, (double)y, (double)w, (double)h, (double)r, ROLE_PANEL);
  ui_fill_rrect_rgba((double)x, (double)y, (double)w, (double)h, (double)r, 0xFFFFFF, 46);
  ui_stroke_rrect((double)x, (double)y, (double)w, (double)h, (double)r, ROLE_BORDER);
  // The light line along the top starts and ends where the corners round, and a panel with no
  // straight edge between them gets none.
  if (w > 2 * r) ui_fill_rrect_rgba((double)(x + r), (double)(y + 1), (double)(w - 2 * r), 1, 0, 0xFFFFFF, 90);
}

void page_header_paint(u64, i64 x, i64 y, i64 w, i64 h) {
  i64 s = (i64)ui_scale();
  i64 m = y + h / 2;
  i64 tw = w - 40 * s;
  if (tw < 0) tw = 0;
  header_panel_paint(x, y, w, h, 10 * s);
  ui_fill_rrect((double)(x + 10 * s), (double)(m - 12 * s), (double)(4 * s), (double)(24 * s), (double)(2 * s),
                ROLE_ACCENT);
  i64 tx = x + 24 * s;
  if (visible_count == 0) {
    ui_draw_text(tx, m + 7 * s, tw, msg_text("settings.nohit"), (u64)(20 * s), true, ROLE_TEXT);
    return;
  }
  SettingsPage p = page_table.current;
  ui_draw_text(tx, y + 20 * s, tw, page_title(p), (u64)(18 * s), true, ROLE_TEXT);
  ui_draw_text(tx, y + 38 * s, tw, category_name(page_category(p)), (u64)(12 * s), false, ROLE_TEXT_SECONDARY);
}
