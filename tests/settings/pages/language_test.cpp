// The language page: the apply button sets the keyboard layout, stores the
// language in the settings service and the user's own locale file, and
// switches the catalogue only when the language was stored, so that the
// status and the rebuilt window come in the new language.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kernel/user/settings/pages.h"
#include "lib/base/msg.h"
#include "lib/base/sys.h"
#include "tests/support/page_rig.h"

namespace {

// A fingerprint of the page header's pixels: its title changes with the
// language.
std::string header_pixels(const PageRig& rig) {
  std::string out;
  for (int x = 20; x < 200; x += 2) out += std::to_string(rig.pixel_in(ID_PAGE_HEADER, x, 16)) + ",";
  return out;
}

}  // namespace

TEST(LanguagePage, ApplyGerman) {
  struct Case {
    const char* name;
    std::function<void(RigService&)> answer;
    bool stored;
    const char* status;
  } cases[] = {
      {"ok", [](RigService&) {}, true, "Sprache eingestellt: de"},
      {"refused", [](RigService& s) { s.refuse("call settings.set", "locale.language"); }, false,
       "The language could not be saved."},
      {"no service", [](RigService& s) { s.absent(); }, true, "Sprache eingestellt: de"},
      // The service has the request and may still take it: nothing is
      // written or switched here, and the page says it is not confirmed.
      {"no answer in time", [](RigService& s) { s.slow("call settings.set", "locale.language"); }, false,
       "The settings service did not answer in time; the language is not confirmed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page_rig_isolated([&c] {
      PageRig rig;
      rig.root.mkdir("/users");
      c.answer(rig.service);
      rig.open(PAGE_LANGUAGE);
      std::string before = header_pixels(rig);
      ASSERT_TRUE(rig.choose(ID_LANGUAGE, 1));
      ASSERT_TRUE(rig.choose(ID_KEYBOARD, 1));
      ASSERT_TRUE(rig.click(ID_LANGUAGE_APPLY));
      EXPECT_EQ(rig.status(), c.status);
      // The keyboard layout is set whatever became of the language.
      EXPECT_EQ(sys_call(KSYS_KEYMAP, KEYMAP_GET), 1);
      EXPECT_STREQ(msg_language(), c.stored ? "de" : "en");
      EXPECT_STREQ(page_title(PAGE_LANGUAGE), c.stored ? "Sprache" : "Language");
      EXPECT_EQ(header_pixels(rig) != before, c.stored);
      char path[MSG_LOCALE_PATH_CAP];
      ASSERT_TRUE(locale_user_path(path));
      EXPECT_EQ(rig.root.exists(path), c.stored);
      if (std::string(c.name) == "ok") {
        EXPECT_EQ(rig.service.value("locale.language"), "de");
      }
    });
  }
}

// Every text of both catalogues fits its slot: a German title list cut short
// would leave pages without a name in the navigation.
PAGE_TEST(LanguagePage, NoTextIsCut) {
  PageRig rig;
  for (const char* code : {"en", "de"}) {
    SCOPED_TRACE(code);
    msg_init();
    ASSERT_TRUE(msg_language_switch(code));
    EXPECT_EQ(msg_counters().values_cut, 0u);
    builtin_titles_load();
    for (SettingsPage p = 0; p < PAGE_BUILTIN_COUNT; p++) EXPECT_STRNE(page_title(p), "") << p;
  }
}
