/*
 * Builds one window of sample widgets with fixed contents and answers the events that need the
 * program's help. gallery_open opens the window, fills the static pixel, palette and chart arrays,
 * then registers the widgets, many of which are handed addresses of those arrays. The widget
 * numbers go into the caller's Gallery, which gallery_answer later compares with the widget of
 * each event. Since the arrays are shared by the whole program, a second gallery would use the
 * same data.
 */
#include "host/tools/gallery/gallery.h"

#include "lib/qex/scene/editor/editor_model.h"
#include "lib/wlib/editor.h"
#include "lib/wlib/event_loop.h"
#include "lib/wlib/icons.h"
#include "lib/wlib/menus.h"
#include "lib/wlib/pointer.h"
#include "lib/wlib/popups.h"
#include "lib/wlib/tabs.h"
#include "lib/wlib/tile_chart.h"
#include "lib/wlib/controls.h"
#include "lib/wlib/widgets.h"
#include "lib/wlib/window.h"

namespace {

constexpr u64 ICON_GEAR = 0xE009;
constexpr u64 ICON_INFO = 0xE00A;
constexpr u64 ICON_WARNING = 0xE00B;
constexpr u32 PIXEL_ICON_MAGIC = 0x43495A51;  // "QZIC" read as a little-endian word
constexpr u64 ICON_SIDE = 12;
constexpr u64 CANVAS_W = 160, CANVAS_H = 80;
constexpr u64 PIC_W = 40, PIC_H = 20;
constexpr u64 LEFT = 16, LEFT_W = 340, RIGHT = 380, RIGHT_W = 364;

const char* const MENU_TITLES = "File\nEdit\nView\nHelp";
// One entry per title in MENU_TITLES, in the same order: gallery_answer uses the chosen title's
// index here, so a new title needs its menu at the same place.
const char* const MENUS[] = {"New\nOpen\nQuit", "Undo\nCut\nCopy\nPaste", "Zoom in\nZoom out", "About"};

char g_field[64] = "Plain text, part selected";
char g_secret[32] = "hunter2";
u32 g_canvas[CANVAS_W * CANVAS_H];
u32 g_picture[PIC_W * PIC_H];
// A PixelIcon: magic, width, height, then the pixels (tone in the top byte).
u32 g_icon[3 + ICON_SIDE * ICON_SIDE];
// One entry per list row. Rows 3 and 4 keep 0 here and rows 0 to 2 keep 0 in g_icons, so each row
// has a value in just one of the two arrays.
u64 g_images[5];
u64 g_icons[5];
u8 g_list_bits[1];
u64 g_columns[2] = {84, 58};
i64 g_palette[WLIB_TILE_WORDS];
u64 g_bold[24], g_thin[24];
u64 g_chart[WLIB_CHART_WORDS];

u64 add(u64 kind, const void* data, u64 x, u64 y, u64 w, u64 h, bool focusable = true) {
  return wlib_widget_register_at(kind, data, x, y, w, h, focusable);
}

// Adds to the flags already there, so bits set at registration or by an earlier call stay.
void flag(u64 widget, u64 bits) { wd_set(widget, WD_FLAGS, wd_get(widget, WD_FLAGS) | bits); }

// The canvas is a gradient, red growing with x and green with y over a fixed blue: at (80, 40)
// both come to 127, giving 0x7F7F80. Multiplying before dividing matters, as x / CANVAS_W alone
// would be 0 everywhere.
void fill_pictures() {
  for (u64 y = 0; y < CANVAS_H; ++y)
    for (u64 x = 0; x < CANVAS_W; ++x)
      g_canvas[y * CANVAS_W + x] = (u32)((x * 255 / CANVAS_W) << 16 | (y * 255 / CANVAS_H) << 8 | 0x80);
  // Quarters: opaque red, half-transparent blue, clear, and a green diagonal.
  for (u64 y = 0; y < PIC_H; ++y)
    for (u64 x = 0; x < PIC_W; ++x) {
      u32 p = 0;
      if (x < PIC_W / 2 && y < PIC_H / 2) p = 0xFFD03030;
      else if (x >= PIC_W / 2 && y < PIC_H / 2) p = 0x803050E0;
      else if (x < PIC_W / 2) p = 0;
      else p = 0xFFF0F0F0;
      // Drawn over the quarters, so it replaces their colour: one line runs from (0, 0) to (19,
      // 19), the other from (20, 0) to (39, 19).
      if (x == y + PIC_W / 2 || x == y) p = 0xFF20A040;
      g_picture[y * PIC_W + x] = p;
    }
  g_icon[0] = PIXEL_ICON_MAGIC;
  g_icon[1] = ICON_SIDE;
  g_icon[2] = ICON_SIDE;
  for (u64 y = 0; y < ICON_SIDE; ++y)
    for (u64 x = 0; x < ICON_SIDE; ++x) {
      // Three nested parts: a border one pixel wide, a ring two pixels wide in a colour of its
      // own, and a 6 by 6 centre covering 3 to 8 both ways.
      bool edge = x == 0 || y == 0 || x == ICON_SIDE - 1 || y == ICON_SIDE - 1;
      bool inner = x > 2 && y > 2 && x < ICON_SIDE - 3 && y < ICON_SIDE - 3;
      g_icon[3 + y * ICON_SIDE + x] = edge ? 0x01000000 : inner ? 0x03000000 : 0xFFFFC040;
    }
}

void fill_tile() {
  const i64 colours[] = {0xE8EEF4, 0xFFFFFF, 0x3A6EA5, 0xFFFFFF, 0x44505C, 0x9AA8B8, 0x24303C, 0, 0x3A6EA5};
  for (u64 i = 0; i < sizeof colours / sizeof colours[0]; ++i) g_palette[i] = colours[i];
  g_palette[TILE_WINDOW_RADIUS] = 4;
  g_palette[TILE_BUTTON_RADIUS] = 3;
  g_palette[TILE_SHADOW] = 40;
  g_palette[TILE_EDGE] = 0;  // bottom
  g_palette[TILE_ALIGN] = 1;
  // The palette holds plain numbers, so the text goes in as its address; a string literal lasts
  // for the whole run.
  g_palette[TILE_LABEL] = (i64) "Slate";
}

void fill_chart() {
  const u64 bold[] = {10, 14, 12, 30, 42, 38, 55, 60, 48, 72, 80, 75, 64, 90, 96, 88, 70, 52, 58, 66, 40, 35, 28, 20};
  const u64 thin[] = {5, 8, 20, 22, 18, 26, 30, 24, 35, 40, 38, 44, 50, 47, 55, 60, 58, 52, 49, 45, 43, 39, 30, 25};
  for (u64 i = 0; i < 24; ++i) {
    g_bold[i] = bold[i];
    g_thin[i] = thin[i];
  }
  g_chart[CHART_COUNT] = 24;
  // 24 points have 23 gaps between them; change this together with CHART_COUNT and the loop bound
  // above.
  g_chart[CHART_DIVISIONS] = 23;
  g_chart[CHART_BOLD] = (u64)g_bold;
  g_chart[CHART_THIN] = (u64)g_thin;
  g_chart[CHART_MAX] = 100;
}

void left_column(Gallery* g) {
  static const char* const label =
      "A label hangs from its top edge and, when it may wrap, breaks once at a blank; what still does not fit "
      "is cut with dots.";
  g->label = add(WK_LABEL, label, LEFT, 72, LEFT_W, 0, false);
  flag(g->label, WDF_WRAP);
  // Registered with height 0 and measured only now, because the height depends on the wrap flag
  // set just before and on the width.
  wd_set(g->label, WD_H, wlib_label_height(g->label, LEFT_W));
  g->apply = add(WK_BUTTON, "Apply", LEFT, 116, 80, 28);
  flag(g->apply, WDF_PRIMARY);
  g->cancel = add(WK_BUTTON, "Cancel", LEFT + 88, 116, 80, 28);
  g->disabled = add(WK_BUTTON, "Disabled", LEFT + 176, 116, 96, 28);
  flag(g->disabled, WDF_DISABLED);
  g->gear = add(WK_BUTTON, "", LEFT + 280, 116, 40, 28);
  wd_set(g->gear, WD_ICON, ICON_GEAR);
  g->check_on = add(WK_CHECKBOX, "Checked", LEFT, 152, 160, 24);
  wd_set(g->check_on, WD_VALUE, 1);
  g->check_off = add(WK_CHECKBOX, "Not checked", LEFT + 170, 152, 160, 24);
  g->field = add(WK_FIELD, g_field, LEFT, 184, LEFT_W, 28);
  // The size of the whole buffer, its terminating zero included, not the length of the present
  // text.
  wd_set(g->field, WD_AUX_D, sizeof g_field);
  // Offsets 6 and 11 enclose the five characters "text," in g_field, the part its wording calls
  // selected; new wording there needs new offsets.
  wd_set(g->field, WD_AUX_B, 11);
  wd_set(g->field, WD_AUX_C, 6);
  g->secret = add(WK_FIELD, g_secret, LEFT, 220, LEFT_W, 28);
  flag(g->secret, WDF_SECRET | WDF_MASKED);
  wd_set(g->secret, WD_AUX_D, sizeof g_secret);
  g->slider = add(WK_SLIDER, "Volume", LEFT, 256, LEFT_W, 28);
  wd_set(g->slider, WD_RANGE_MIN, 0);
  wd_set(g->slider, WD_RANGE_MAX, 100);
  wd_set(g->slider, WD_VALUE, 40);
  wd_set(g->slider, WD_AUX_A, 5);
  g->dropdown = add(WK_DROPDOWN, "Light\nDark\nBy the clock", LEFT, 292, 200, 28);
  wd_set(g->dropdown, WD_VALUE, 2);
  g->divider = add(WK_DIVIDER, nullptr, LEFT, 326, LEFT_W, 8, false);
  g->canvas = add(WK_CANVAS, g_canvas, LEFT, 340, CANVAS_W, CANVAS_H);
  wlib_canvas_set_pixels(g->canvas, g_canvas, CANVAS_W, CANVAS_H, CANVAS_W);
  g->picture = add(WK_PICTURE, nullptr, LEFT + 176, 340, LEFT_W - 176, CANVAS_H);
  // A picture uses the two range words differently from the slider above: the first holds the
  // address of the pixels, the second their width.
  wd_set(g->picture, WD_RANGE_MIN, (u64)g_picture);
  wd_set(g->picture, WD_RANGE_MAX, PIC_W);
  wd_set(g->picture, WD_PIC_H, PIC_H);
  wd_set(g->picture, WD_ZOOM, 300);
  static const char code[] =
      "// Greets the world.\n"
      "fn main() {\n"
      "    let count = 3;\n"
      "    print(\"hello\", count);\n"
      "}\n";
  g->editor = add(WK_EDITOR, nullptr, LEFT, 428, LEFT_W, 120);
  // The same editor number 0 is passed to the link, load and language calls below, so all four
  // must change together.
  wd_set(g->editor, WD_VALUE, 0);
  wlib_editor_link_set(0, g->editor);
  // The length leaves out the literal's terminating zero, which is no part of the text.
  wlib_editor_load(0, (const u8*)code, sizeof code - 1);
  wlib_editor_set(0, EDITOR_LANGUAGE, EDITOR_LANG_SYSTEM);
}

void right_column(Gallery* g) {
  g->list = add(WK_LIST, "Slate\tcalm grey\nOcean\tblue and deep\nForest\tgreen\nInfo\tan icon row\nWarning\tand another",
                RIGHT, 72, 176, 150);
  wd_set(g->list, WD_AUX_A, 5);
  wd_set(g->list, WD_VALUE, 1);
  wd_set(g->list, WD_TALL_ROWS, 1);
  wd_set(g->list, WD_SEL_BITS, (u64)g_list_bits);
  // Must match the five rows of the list; their selection bits fit in the single byte of
  // g_list_bits.
  wd_set(g->list, WD_SEL_CAP, 5);
  g_list_bits[0] = 1 << 2;
  // An entry is either a plain colour, as for rows 0 and 2, or the address of a pixel icon, as for
  // row 1.
  g_images[0] = 0x6A7B8C;
  g_images[1] = (u64)g_icon;
  g_images[2] = 0x2E7D32;
  // Stores the icon number as a negative value: 0x10000 - 0xE00A is 0x1FF6, and its negation ends
  // in the 16 bits 0xE00A with all higher bits set. That keeps it apart from small positive
  // numbers.
  g_icons[3] = (u64)(-(i64)(0x10000 - ICON_INFO));
  g_icons[4] = (u64)(-(i64)(0x10000 - ICON_WARNING));
  wd_set(g->list, WD_AUX_D, (u64)g_images);
  wd_set(g->list, WD_ICON_COL, (u64)g_icons);
  g->table = add(WK_TABLE, "Name\tSize\nkernel\t1,2 MiB\nsettings\t840 KiB\nfonts\t2,4 MiB\ntravin\t96 KiB\nkonto\t64 KiB",
                 RIGHT + 184, 72, 164, 150);
  // Six lines counting the heading "Name, Size", then two columns, whose widths come from
  // g_columns.
  wd_set(g->table, WD_AUX_A, 6);
  wd_set(g->table, WD_AUX_C, 2);
  wd_set(g->table, WD_AUX_D, (u64)g_columns);
  wd_set(g->table, WD_VALUE, 0);
  g->scrollbar = add(WK_SCROLLBAR, nullptr, RIGHT + RIGHT_W - 12, 72, 16, 150, false);
  wd_set(g->scrollbar, WD_VALUE, 12);
  wd_set(g->scrollbar, WD_AUX_B, 10);
  wd_set(g->scrollbar, WD_AUX_A, 40);
  g->card = add(WK_CARD, nullptr, RIGHT, 236, RIGHT_W, 112, false);
  // Lies 12 pixels inside the card on every side: the card covers x 380 to 744 and y 236 to 348,
  // the tile 392 to 732 and 248 to 336.
  g->tile = add(WK_TILE, nullptr, RIGHT + 12, 248, RIGHT_W - 24, 88);
  wd_set(g->tile, WD_AUX_A, (u64)g_palette);
  wd_set(g->tile, WD_VALUE, 1);
  g->chart = add(WK_CHART, nullptr, RIGHT, 364, RIGHT_W, 184, false);
  wd_set(g->chart, WD_AUX_A, (u64)g_chart);
}

}  // namespace

bool gallery_open(Gallery* g, uint64_t x, uint64_t y) {
  *g = Gallery{};
  g->window = wlib_window_open(x, y, GALLERY_W, GALLERY_H, "wlib gallery");
  // Window numbers below WLIB_WINDOWS are valid; anything else means no window was opened, and no
  // widget is registered.
  if (g->window >= WLIB_WINDOWS) return false;
  fill_pictures();
  fill_tile();
  fill_chart();
  g->menubar = add(WK_MENUBAR, MENU_TITLES, 0, 0, GALLERY_W, 26);
  g->tabs = add(WK_TABS, "General\nDisplay\nNetwork\nSound\nAbout this machine", 0, 28, GALLERY_W, 28);
  wd_set(g->tabs, WD_VALUE, 1);
  // The tabs' height can be asked for only once they are registered, so the 28 above is
  // provisional. The columns begin at y 72, which leaves the tabs 44 pixels.
  wd_set(g->tabs, WD_H, wlib_tabs_height_for(g->tabs, GALLERY_W));
  left_column(g);
  right_column(g);
  return true;
}

void gallery_answer(const Gallery* g, uint64_t widget) {
  // A menu that closed without a choice leaves the bar with nothing open.
  if (wlib_menu_window() >= WLIB_WINDOWS && wd_get(g->menubar, WD_VALUE)) {
    wd_set(g->menubar, WD_VALUE, 0);
    wlib_widget_damage(g->menubar);
  }
  // Placed after the menu bar check, so that a step without a valid widget number still clears the
  // bar when its menu has closed.
  if (widget >= WLIB_WIDGETS) return;
  const WlibResult* r = wlib_result();
  // A dropdown takes two events: WR_CHOICE opens its list, and a later WR_MENU brings the chosen
  // value, which is stored and repainted.
  if (widget == g->dropdown && r->code == WR_CHOICE) {
    wlib_dropdown_open(widget);
  } else if (widget == g->dropdown && r->code == WR_MENU) {
    wd_set(widget, WD_VALUE, r->value);
    wlib_widget_damage(widget);
  } else if (widget == g->menubar && r->code == WR_MENU && r->value >= WLIB_CHOICE_VALUE) {
    // The bar's own titles arrive offset by WLIB_CHOICE_VALUE: "Edit" gives item 1 and opens
    // MENUS[1]. The bar then stores item + 1, here 2, because 0 means that nothing is open.
    u64 item = r->value - WLIB_CHOICE_VALUE;
    // Opens only for a title that has a menu and while no other menu is open, directly below the
    // bar and at the title's own x.
    if (item < sizeof MENUS / sizeof MENUS[0] && wlib_menu_window() >= WLIB_WINDOWS)
      wlib_menu_open(widget, MENUS[item], wlib_window_inner_x(g->window) + wlib_menubar_item_x(widget, item),
                     wlib_window_inner_y(g->window) + wd_get(widget, WD_Y) + wd_get(widget, WD_H), 0);
    // The bar keeps its item shown open while the menu is.
    wd_set(widget, WD_VALUE, item + 1);
  }
}
