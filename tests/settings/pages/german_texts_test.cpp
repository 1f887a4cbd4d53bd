// Every page in German as a reader of German sees it: after the language is
// switched in the running program each page shows what a program started in
// German shows, pixel for pixel; and in both languages every button's caption
// fits the room the layout gives it, so none ends in an ellipsis.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/user/settings/overview_texts.h"
#include "kernel/user/settings/pages.h"
#include "lib/base/msg.h"
#include "lib/base/text.h"
#include "lib/qex/scene/paint/paint_label.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/ui_state.h"
#include "lib/qexapp/ui_tree.h"
#include "tests/support/page_rig.h"

namespace {

// The pages a person opens from the navigation (the package pages too).
std::vector<SettingsPage> every_page() {
  std::vector<SettingsPage> out;
  for (SettingsPage p = 0; p < page_count(); p++) out.push_back(p);
  return out;
}

// Applies the language chosen on the language page (its request leaves the
// same answer on the system page in both runs).
void apply_language(PageRig& rig, uint64_t row) {
  rig.open(PAGE_LANGUAGE);
  ASSERT_TRUE(rig.choose(ID_LANGUAGE, row));
  ASSERT_TRUE(rig.click(ID_LANGUAGE_APPLY));
}

// The status line says what the last action did; both runs show "ready" in
// it, so the rest of the window is compared.
void status_ready(PageRig& rig) {
  rig.click_at(PageRig::WINDOW_W - 4, PageRig::WINDOW_H - 4);  // the pointer rests on no control
  status_set("settings.status.ready");
  ui_request_rebuild();
  rig.settle();
}

// The window's pixels of the open page, one line of hex per row.
std::string window_pixels(const PageRig& rig) {
  std::string out;
  char word[12];
  for (int64_t y = 0; y < (int64_t)PageRig::WINDOW_H; y++) {
    for (int64_t x = 0; x < (int64_t)PageRig::WINDOW_W; x++) {
      snprintf(word, sizeof word, "%06x", rig.pixel(x, y));
      out += word;
    }
    out += "\n";
  }
  return out;
}

std::string file_path(const std::string& name) {
  return std::string(IVRA_BINARY_DIR) + "/tests/german-" + name + ".txt";
}

void write_text(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string read_text(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Rows of two pictures that differ, as "first..last (count)".
std::string differing_rows(const std::string& a, const std::string& b) {
  std::istringstream ia(a), ib(b);
  std::string la, lb;
  long first = -1, last = -1, count = 0;
  for (long y = 0; std::getline(ia, la) && std::getline(ib, lb); y++)
    if (la != lb) {
      if (first < 0) first = y;
      last = y;
      count++;
    }
  return std::to_string(first) + ".." + std::to_string(last) + " (" + std::to_string(count) + " rows)";
}

}  // namespace

// The language page's switch takes effect in this window: every page then
// shows the German of a program that started in German, texts composed
// before the switch (the bridge page, the network page's rates and tables,
// the booking state, the saved display mode) included.
TEST(GermanTexts, AfterTheSwitchEveryPageShowsWhatAGermanStartShows) {
  std::vector<SettingsPage> pages;
  page_rig_isolated([&] {
    PageRig rig;
    rig.root.write("/etc/locale.conf", "lang=de\n");
    rig.root.mkdir("/users");
    ASSERT_TRUE(rig.start());
    ASSERT_STREQ(msg_language(), "de");
    apply_language(rig, 1);
    for (SettingsPage p : every_page()) {
      if (p == PAGE_NETVIEW) continue;  // its list shows the host's process ids, which differ between runs
      rig.open(p);
      status_ready(rig);
      write_text(file_path("start-" + std::to_string(p)), window_pixels(rig));
      rig.png("german-start-" + std::to_string(p));
    }
  });
  page_rig_isolated([&] {
    PageRig rig;
    rig.root.write("/etc/locale.conf", "lang=en\n");
    rig.root.mkdir("/users");  // where the user's language is stored
    ASSERT_TRUE(rig.start());
    // Every page shown once in English first, so that each composes its texts.
    for (SettingsPage p : every_page()) rig.open(p);
    apply_language(rig, 1);
    ASSERT_STREQ(msg_language(), "de");
    for (SettingsPage p : every_page()) {
      if (p == PAGE_NETVIEW) continue;
      rig.open(p);
      status_ready(rig);
      std::string shown = window_pixels(rig), started = read_text(file_path("start-" + std::to_string(p)));
      EXPECT_EQ(shown.size(), started.size()) << page_title(p);
      if (shown != started) {
        ADD_FAILURE() << "page " << p << " (" << page_title(p) << ") after the switch differs from a German start in rows "
                      << differing_rows(shown, started) << "; see " << rig.png("german-switched-" + std::to_string(p));
      }
    }
  });
}

// Every button of every page, in English and in German, in the wide and the
// narrow window, shows its caption whole: its text needs no more than the
// width the layout gives it.
TEST(GermanTexts, EveryButtonCaptionFitsItsButton) {
  for (const char* code : {"en", "de"})
    for (const char* display : {"", "display_width=640\n"}) {
    SCOPED_TRACE(std::string(code) + " " + display);
    page_rig_isolated([code, display] {
      PageRig rig(display);
      rig.root.write("/etc/locale.conf", std::string("lang=") + code + "\n");
      ASSERT_TRUE(rig.start());
      for (SettingsPage p : every_page()) {
        rig.open(p);
        SceneTree* scene = ui_scene();
        PaintContext* pc = ui_paint_context();
        for (u64 n = 0; n < scene_node_count(scene); n++) {
          if (scene_kind(scene, n) != SCENE_WIDGET) continue;
          WidgetNode* w = scene_widget(scene, n);
          if (widget_type(w) != WIDGET_BUTTON || widget_text_length(w) == 0) continue;
          // A button the element layer draws itself (a segment, a swatch, a
          // navigation row) sizes its own caption.
          if (scene_node(scene, n)->has_paint_callback) continue;
          double need_w = 0, need_h = 0;
          paint_measure(pc, w, &need_w, &need_h);
          std::string caption((const char*)widget_text(w), widget_text_length(w));
          EXPECT_LE(need_w, scene_width(scene, n) + 0.5)
              << code << " page " << page_title(p) << ": \"" << caption << "\" needs " << need_w << " px, has "
              << scene_width(scene, n);
        }
      }
    });
  }
}
