// Every page at the three window sizes a person meets (1000 x 700, a middle
// 800 x 600 and a narrow 600 x 700, where the window shows the page alone):
// every element of the page's cards lies inside its card and on no other,
// keeps the width its layout gave it, and shows its text whole (a label or a
// caption cut with "..." while its card has room, a wrapped text taller than
// its box, a column title cut); the status line stays in the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/window_server.h"
#include "kernel/user/settings/build.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/pages.h"
#include "lib/qex/scene/layout/flex.h"
#include "lib/qex/scene/paint/paint_label.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/qex/scene/tree/widget.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/roles.h"
#include "lib/qexapp/table.h"
#include "lib/qexapp/ui_state.h"
#include "lib/qexapp/ui_tree.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/text.h"
#include "tests/support/page_rig.h"

namespace {

constexpr u32 WIDGET_TABLE = 10;
// A table cell's text starts this far into its column and keeps this far
// from its end (the painter's insets).
constexpr i64 CELL_INSET = 10, CELL_TRIM = 12;

struct Rect {
  double x, y, w, h;
  bool overlaps(const Rect& o) const {
    return x + 0.5 < o.x + o.w && o.x + 0.5 < x + w && y + 0.5 < o.y + o.h && o.y + 0.5 < y + h;
  }
};

Rect rect_of(SceneTree* t, u64 n) { return {scene_x(t, n), scene_y(t, n), scene_width(t, n), scene_height(t, n)}; }

std::string text_of(const WidgetNode& w) {
  return w.text ? std::string((const char*)w.text, w.text_length) : std::string();
}

// The leaves under a node: what the person sees (texts, widgets, drawn
// elements), without the boxes that only arrange them.
void leaves_under(SceneTree* t, u64 node, std::vector<u64>* out) {
  for (u64 c = scene_node(t, node)->first_child; c != SCENE_NONE; c = scene_node(t, c)->next_sibling) {
    SceneNode* n = scene_node(t, c);
    if (n->hidden) continue;
    if (n->first_child != SCENE_NONE) {
      leaves_under(t, c, out);
    } else if (n->kind != SCENE_BOX || n->has_paint_callback || n->widget.type != WIDGET_BOX) {
      out->push_back(c);
    }
  }
}

struct Survey {
  std::string where;
  std::vector<std::string> faults;
  void fault(const std::string& what) { faults.push_back(where + ": " + what); }
};

std::string describe(SceneTree* t, u64 n) {
  const SceneNode* s = scene_node(t, n);
  std::string text = text_of(s->widget);
  return "node " + std::to_string(n) + " (id " + std::to_string(s->id) + ", type " +
         std::to_string(s->widget.type) + (text.empty() ? "" : ", \"" + text.substr(0, 40) + "\"") + ")";
}

// A text whose width (or wrapped height) is more than its box gives.
void look_at_text(Survey& s, SceneTree* t, u64 n) {
  SceneNode* node = scene_node(t, n);
  const WidgetNode& w = node->widget;
  if (w.text_length == 0 || (w.flags & WIDGET_SECRET)) return;
  u32 type = w.type;
  if (type != WIDGET_LABEL && type != WIDGET_BUTTON) return;
  PaintContext* pc = ui_paint_context();
  double label_h = (double)((ui_compact() ? UI_LABEL_HEIGHT_COMPACT : UI_LABEL_HEIGHT) * (i64)ui_scale());
  bool in_row = flex_is_row(&scene_node(t, node->parent)->container);  // the row's height counts there
  if (type == WIDGET_LABEL && !in_row && w.height + 0.5 < label_h)
    s.fault(describe(t, n) + " is lower than a label: texts stand closer than on other pages");
  if (node->max_lines > 1 || w.line_count > 1) {
    u64 most = node->max_lines > 1 ? node->max_lines : w.line_count;
    double h = 0;
    u64 lines = paint_measure_wrapped(pc, &w, most + 1, &h, w.width);
    if (lines > most) s.fault(describe(t, n) + " needs more than its " + std::to_string(most) + " lines");
    double need = 0;
    paint_measure_wrapped(pc, &w, most, &need, w.width);
    if (need > w.height + 1) s.fault(describe(t, n) + " wraps taller than its box");
    return;
  }
  double nw = 0, nh = 0;
  paint_measure(pc, &w, &nw, &nh);
  if (nw > w.width + 1) s.fault(describe(t, n) + " is cut: " + std::to_string((int)nw) + " wide in " +
                                std::to_string((int)w.width));
}

// A table showing one message row (nothing listed, no service) gives its
// first column the whole width: the other titles stand past the edge then.
bool message_only(u64 slot) {
  const TableSlot* ts = table_slot(slot);
  if (ts->rows != 1) return false;
  for (u64 c = 1; c < ts->columns; c++)
    if (table_cell_text(slot, 0, c)[0] != 0) return false;
  return true;
}

// As the table painter places them: a column's text starts CELL_INSET into
// it and is cut where it comes within CELL_TRIM of the column's end or of the
// table's edge.
void look_at_table(Survey& s, SceneTree* t, u64 n) {
  i64 slot = table_index_of_node((i64)n);
  if (slot == UI_NONE || message_only((u64)slot)) return;
  const TableSlot* ts = table_slot((u64)slot);
  i64 sc = (i64)ui_scale();
  Rect r = rect_of(t, n);
  i64 edge = (i64)(r.x + r.w) - CELL_TRIM * sc, cx = (i64)r.x;
  for (u64 c = 0; c < ts->columns; c++) {
    i64 cw = table_column_width((u64)slot, c);
    i64 from = cx + CELL_INSET * sc;
    i64 avail = from >= edge ? 0 : std::min(cw - CELL_TRIM * sc, edge - from);
    cx += cw;
    if (!ts->header) continue;
    const char* caption = table_cell_text((u64)slot, -1, c);
    i64 need = (i64)wlib_text_width(0, wlib_font_px(), caption, strlen(caption));
    if (need > avail) s.fault(describe(t, n) + " cuts column title \"" + caption + "\"");
  }
}

// The status line is the root column's last element: whole in the window.
// Its top, or the window's bottom when it has none.
double look_at_status_line(Survey& s) {
  SceneTree* t = ui_scene();
  u64 root = (u64)ui_content_parent();
  u64 last = scene_node(t, root)->last_child;
  double bottom = (double)ui_canvas_height() * (double)ui_scale();
  if (last == SCENE_NONE) {
    s.fault("no status line");
    return bottom;
  }
  Rect r = rect_of(t, last);
  if (r.h <= 0 || r.y < 0 || r.y + r.h > bottom + 0.5) s.fault("the status line is not whole in the window");
  return r.y;
}

bool in_scroll_area(SceneTree* t, u64 n) {
  for (u64 p = scene_parent(t, n); p != SCENE_NONE; p = scene_parent(t, p))
    if (scene_kind(t, p) == SCENE_SCROLL) return true;
  return false;
}

void survey_page(Survey& s) {
  SceneTree* t = ui_scene();
  double status_top = look_at_status_line(s);
  ASSERT_NE(card_left_node, 0u) << s.where;
  std::vector<u64> cards = {card_left_node - 1};
  if (card_right_node) cards.push_back(card_right_node - 1);
  double pad = (double)(card_padding_x() * (i64)ui_scale());
  std::vector<std::pair<u64, Rect>> seen;
  for (u64 card : cards) {
    Rect c = rect_of(t, card);
    std::vector<u64> leaves;
    leaves_under(t, card, &leaves);
    for (u64 n : leaves) {
      Rect r = rect_of(t, n);
      if (r.w <= 0 || r.h <= 0) continue;
      if (r.x + 0.5 < c.x + pad || r.x + r.w > c.x + c.w - pad + 0.5)
        s.fault(describe(t, n) + " stands outside its card");
      if (r.y + r.h > c.y + c.h + 0.5) s.fault(describe(t, n) + " runs below its card");
      // Out of a scroll area, nothing may reach the status line: it could not be scrolled to.
      if (r.y + r.h > status_top + 0.5 && !in_scroll_area(t, n))
        s.fault(describe(t, n) + " stands below the page, where nothing scrolls it into view");
      SceneNode* node = scene_node(t, n);
      bool drawn = node->has_paint_callback != 0;  // the application paints its face
      for (const auto& [o, orect] : seen)
        if (r.overlaps(orect)) s.fault(describe(t, n) + " lies over " + describe(t, o));
      seen.push_back({n, r});
      double asked = node->fixed_width * (double)ui_scale();
      if (asked > 0 && r.w > asked + 0.5) s.fault(describe(t, n) + " is stretched past the width it was given");
      if (!drawn) look_at_text(s, t, n);
      if (node->widget.type == WIDGET_TABLE) look_at_table(s, t, n);
    }
  }
}

struct Size {
  const char* name;
  u64 w, h;
};
constexpr Size SIZES[] = {{"1000x700", 1000, 700}, {"800x600", 800, 600}, {"600x700", 600, 700}};

}  // namespace

// Light and dark lay out alike; the dark pages are looked at in the PNGs.
TEST(LooksSurvey, EveryPageAtEverySize) {
  for (const Size& size : SIZES) {
    SCOPED_TRACE(size.name);
    page_rig_isolated([&] {
      PageRig rig;
      ASSERT_TRUE(rig.service.start_host()) << "is the service built?";
      ASSERT_TRUE(rig.start());
      host_wm_inject_resize(ui_window_handle(), size.w, size.h);
      rig.settle();
      // A change through the system page, so that the audit log lists a line.
      rig.open(PAGE_SYSTEM);
      rig.click_row(ID_SYSTEM_LIST, 0);
      rig.set_text(ID_SYSTEM_VALUE, "40");
      rig.click(ID_SYSTEM_SET);
      std::vector<std::string> faults;
      for (SettingsPage p = 0; p < page_count(); p++) {
        rig.open(p);
        Survey s{std::string(size.name) + " page " + std::to_string(p), {}};
        survey_page(s);
        faults.insert(faults.end(), s.faults.begin(), s.faults.end());
      }
      // The apps page with an app open: its two cards.
      rig.open(PAGE_APPS);
      rig.click(ID_APP_FIRST + 1);
      Survey s{std::string(size.name) + " apps page, an app open", {}};
      EXPECT_NE(card_right_node, 0u) << s.where;
      survey_page(s);
      faults.insert(faults.end(), s.faults.begin(), s.faults.end());
      std::string all;
      for (const std::string& f : faults) all += f + "\n";
      EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << all;
    });
  }
}
