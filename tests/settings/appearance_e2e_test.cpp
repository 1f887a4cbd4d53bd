// The appearance and presets pages end to end: the real program on a fresh
// root, driven by the names a screen reader hears, checked on disk and in
// the window's pixels after every step.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/settings/screen_test.h"
#include "tests/support/running_settings.h"

namespace {

using AppearanceJourney = ScreenTest;

// The schemes as the program lists them: the folder's order, no hidden names.
std::vector<std::string> scheme_rows(const TempRoot& root) {
  std::vector<std::string> out;
  DIR* d = opendir(root.host_path("/etc/schemas").c_str());
  if (!d) return out;
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') out.push_back(e->d_name);
  closedir(d);
  return out;
}

// How many pixels of the window differ between two snapshots.
long changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  long n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); i++) n += a[i] != b[i];
  return n;
}

std::vector<uint32_t> pixels(RunningSettings& app, const std::string& png) {
  std::vector<uint32_t> out;
  if (!app.snapshot(png)) return out;
  for (long y = 0; y < app.height(); y++)
    for (long x = 0; x < app.width(); x++) out.push_back(app.pixel(x, y));
  return out;
}

// Replaces a field's text: the field by name, all selected, the new text typed.
bool retype(RunningSettings& app, const std::string& field, const std::string& text) {
  return app.click_name(field, "textfield") && app.key("Ctrl+A") && app.key("Delete") && app.type(text) &&
         app.idle();
}

}  // namespace

TEST_F(AppearanceJourney, LookAndPresetsByName) {
  root.mkdir("/users/ada/config");
  for (const char* d : {"/users/ada", "/users/ada/config"}) ASSERT_EQ(chown(root.host_path(d).c_str(), 1000, 1000), 0);
  root.write("/users/ada/sea.preset", "name=Sea\nscheme=ocean\nmode=light\nshape=soft\n");
  RunningSettings app(root, {"debug"});
  ASSERT_TRUE(app.started()) << app.out();
  std::vector<uint32_t> shot = pixels(app, png_path("journey-0"));

  // A scheme from the list, then apply.
  std::vector<std::string> rows = scheme_rows(root);
  size_t pick = 0;
  while (pick < rows.size() && (rows[pick] == "slate" || rows[pick] == "contrast")) pick++;
  ASSERT_LT(pick, 4u) << "the first four rows are in view";
  A11yTree tree = app.tree();
  const A11yViewNode* list = tree.find("Colour scheme", "list");
  ASSERT_TRUE(list);
  ASSERT_TRUE(app.click(list->x + 40, list->y + 2 + 28 * (long)pick + 14));
  ASSERT_TRUE(app.click_name("Apply", "button"));
  ASSERT_TRUE(app.idle());
  std::string t = root.read("/etc/theme.conf");
  EXPECT_EQ(conf_value(t, "scheme"), rows[pick]) << t;
  EXPECT_EQ(conf_value(t, "mode"), "auto");
  EXPECT_EQ(conf_value(t, "dark_scheme"), "midnight");
  EXPECT_EQ(conf_value(t, "shape"), "soft");
  std::vector<uint32_t> next = pixels(app, png_path("journey-1-scheme"));
  EXPECT_GT(changed(shot, next), 1000);
  shot = next;

  // Dark mode.
  ASSERT_TRUE(app.click_name("Dark", "button"));
  ASSERT_TRUE(app.idle());
  t = root.read("/etc/theme.conf");
  EXPECT_EQ(conf_value(t, "mode"), "dark") << t;
  EXPECT_EQ(conf_value(t, "scheme"), rows[pick]);
  EXPECT_EQ(conf_value(t, "dark_scheme"), "midnight");
  next = pixels(app, png_path("journey-2-dark"));
  EXPECT_GT(changed(shot, next), 10000);  // the whole window darkens
  shot = next;

  // An accent swatch.
  ASSERT_TRUE(app.click_name("Teal", "button"));
  ASSERT_TRUE(app.idle());
  t = root.read("/etc/theme.conf");
  EXPECT_EQ(conf_value(t, "accent"), "0e9aa7") << t;
  EXPECT_EQ(conf_value(t, "mode"), "dark");
  next = pixels(app, png_path("journey-3-accent"));
  EXPECT_GT(changed(shot, next), 100);
  shot = next;

  // The taskbar opacity slider, pulled to the left end: the engine keeps 20.
  tree = app.tree();
  const A11yViewNode* slider = tree.find("Taskbar opacity", "slider");
  ASSERT_TRUE(slider);
  ASSERT_TRUE(app.click(slider->x + 2, slider->y + slider->h / 2));
  ASSERT_TRUE(app.idle());
  t = root.read("/etc/theme.conf");
  EXPECT_EQ(conf_value(t, "taskbar_alpha"), "20") << t;
  EXPECT_EQ(conf_value(t, "mode"), "dark");
  EXPECT_EQ(conf_value(t, "accent"), "0e9aa7");
  EXPECT_EQ(conf_value(t, "scheme"), rows[pick]);
  next = pixels(app, png_path("journey-4-slider"));
  EXPECT_GT(changed(shot, next), 20);

  // The presets: save the look, use another, export and import.
  ASSERT_TRUE(app.click_name("Presets", "button"));
  ASSERT_TRUE(app.idle());
  ASSERT_TRUE(retype(app, "Name for a new preset", "Evening"));
  ASSERT_TRUE(app.click_name("Save current look", "button"));
  ASSERT_TRUE(app.idle());
  std::string saved = root.read("/etc/themes.local/Evening");
  EXPECT_EQ(conf_value(saved, "scheme"), rows[pick]) << saved;
  EXPECT_EQ(conf_value(saved, "mode"), "dark");
  ASSERT_TRUE(app.wait_name("Evening", "button"));

  shot = pixels(app, png_path("journey-5-saved"));
  ASSERT_TRUE(app.click_name("Forest", "button"));
  ASSERT_TRUE(app.click_name("Use this preset", "button"));
  ASSERT_TRUE(app.idle());
  t = root.read("/etc/theme.conf");
  EXPECT_EQ(conf_value(t, "scheme"), "forest") << t;
  EXPECT_EQ(conf_value(root.read("/etc/taskbar.conf"), "edge"), "left");
  next = pixels(app, png_path("journey-6-forest"));
  EXPECT_GT(changed(shot, next), 10000);

  ASSERT_TRUE(retype(app, "Preset file", "/users/ada/forest.preset"));
  ASSERT_TRUE(app.click_name("Export to file", "button"));
  ASSERT_TRUE(app.idle());
  EXPECT_EQ(conf_value(root.read("/users/ada/forest.preset"), "scheme"), "forest");

  ASSERT_TRUE(retype(app, "/users/ada/forest.preset", "/users/ada/sea.preset"));
  ASSERT_TRUE(retype(app, "Evening", "Sea"));
  ASSERT_TRUE(app.click_name("Import from file", "button"));
  ASSERT_TRUE(app.idle());
  EXPECT_EQ(conf_value(root.read("/etc/themes.local/Sea"), "scheme"), "ocean");
  EXPECT_TRUE(app.wait_name("Sea", "button"));
  EXPECT_NE(app.out().find("settings: stand reiter=7 schemas=6 "), std::string::npos);
  EXPECT_EQ(app.close_and_wait(), 0);
}

// theme.conf rewritten by another program while the settings program sleeps
// is taken: the program wakes by itself (nothing is sent to it), reloads and
// traces the new radius.
TEST_F(AppearanceJourney, ThemeConfWrittenByAnotherProgramIsTaken) {
  root.write("/etc/theme.conf", "mode=dark\nradius=4\n");
  RunningSettings app(root, {"debug"});
  ASSERT_TRUE(app.started());
  ASSERT_TRUE(app.idle());
  size_t mark = app.mark();
  root.write("/etc/theme.conf", "mode=dark\nradius=12\n");
  EXPECT_TRUE(app.wait_out("settings: glas radius=12 ", mark)) << app.out_since(mark);
  EXPECT_EQ(app.close_and_wait(), 0);
}
