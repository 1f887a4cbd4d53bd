// The password page's password and PIN actions in the page rig: the checks
// before the shadow file, the shadow and PIN files after each action, the
// secret fields emptied, and an unknown user for whom nothing is written.
#include <gtest/gtest.h>

#include <string>

#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/overview_texts.h"
#include "kernel/user/settings/pages/password_page.h"
#include "lib/auth/password_hash.h"
#include "lib/auth/pin.h"
#include "lib/base/msg.h"
#include "lib/qexapp/builders.h"
#include "tests/support/page_rig.h"

namespace {

std::string msg(const char* key) { return msg_text(key); }

// The hash field of the user's line of /etc/shadow, "" when there is none.
std::string shadow_hash(const TempRoot& root, const std::string& user) {
  std::string text = root.exists("/etc/shadow") ? root.read("/etc/shadow") : "";
  size_t at = text.find(user + ":");
  if (at == std::string::npos) return "";
  size_t from = at + user.size() + 1;
  return text.substr(from, text.find(':', from) - from);
}

void type_passwords(PageRig& rig, const std::string& a, const std::string& b) {
  ASSERT_TRUE(rig.set_text(ID_PASSWORD_NEW, a));
  ASSERT_TRUE(rig.set_text(ID_PASSWORD_AGAIN, b));
}

void type_pins(PageRig& rig, const std::string& old_pin, const std::string& new_pin) {
  ASSERT_TRUE(rig.set_text(ID_PIN_OLD, old_pin));
  ASSERT_TRUE(rig.set_text(ID_PIN_NEW, new_pin));
}

}  // namespace

PAGE_TEST(PasswordPage, ChecksComeBeforeTheShadowFile) {
  PageRig rig;
  rig.open(PAGE_PASSWORD);
  struct Case {
    const char* a;
    const char* b;
    const char* key;
  } cases[] = {
      {"abc", "abc", "settings.status.pw_short"},
      {"abcd", "abce", "settings.status.pw_mismatch"},  // the mismatch is tested first
      {"ab", "abc", "settings.status.pw_mismatch"},
  };
  for (const Case& c : cases) {
    type_passwords(rig, c.a, c.b);
    ASSERT_TRUE(rig.click(ID_PASSWORD_SET));
    EXPECT_EQ(rig.status(), msg(c.key)) << c.a << " " << c.b;
    EXPECT_EQ(rig.text(ID_PASSWORD_NEW), c.a);  // kept, so the user sees what failed
  }
  EXPECT_FALSE(rig.root.exists("/etc/shadow"));
}

PAGE_TEST(PasswordPage, SetTwiceCountsTwoWrittenFiles) {
  PageRig rig;
  ASSERT_TRUE(rig.start({"debug"}));
  rig.open(PAGE_PASSWORD);
  // Characters, not bytes: three umlauts and a digit are long enough.
  type_passwords(rig, "\xc3\xa4\xc3\xb6\xc3\xbc" "1", "\xc3\xa4\xc3\xb6\xc3\xbc" "1");
  ASSERT_TRUE(rig.click(ID_PASSWORD_SET));
  EXPECT_EQ(rig.status(), msg("settings.status.pw_ok") + "ada");
  EXPECT_TRUE(password_verify(shadow_hash(rig.root, "ada").c_str(), "\xc3\xa4\xc3\xb6\xc3\xbc" "1"));
  EXPECT_EQ(rig.text(ID_PASSWORD_NEW), "");
  EXPECT_EQ(rig.text(ID_PASSWORD_AGAIN), "");
  EXPECT_NE(rig.output().find("geschrieben=1 status=[" + rig.status() + "]"), std::string::npos) << rig.output();
  type_passwords(rig, "second", "second");
  ASSERT_TRUE(rig.click(ID_PASSWORD_SET));
  EXPECT_TRUE(password_verify(shadow_hash(rig.root, "ada").c_str(), "second"));
  EXPECT_NE(rig.output().find("geschrieben=2 status=["), std::string::npos);
  // No password text anywhere in the output.
  EXPECT_EQ(rig.output().find("second"), std::string::npos);
}

PAGE_TEST(PasswordPage, PinSetChangeRemove) {
  PageRig rig;
  rig.open(PAGE_PASSWORD);
  struct Step {
    i32 button;
    const char* old_pin;
    const char* new_pin;
    const char* key;
    const char* holds;  // the PIN that verifies afterwards, "" for none
  } steps[] = {
      {ID_PIN_SET, "", "1234", "settings.status.pin_format", ""},  // a plain run
      {ID_PIN_SET, "", "2580", "settings.status.pin_ok", "2580"},
      {ID_PIN_SET, "1111", "7391", "settings.status.pin_wrong", "2580"},
      {ID_PIN_SET, "2580", "7391", "settings.status.pin_ok", "7391"},
      {ID_PIN_REMOVE, "2580", "", "settings.status.pin_wrong", "7391"},
      {ID_PIN_REMOVE, "7391", "", "settings.status.pin_removed", ""},
      {ID_PIN_REMOVE, "", "", "settings.status.pin_removed", ""},  // none set: removed all the same
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.old_pin) + " -> " + s.new_pin);
    type_pins(rig, s.old_pin, s.new_pin);
    ASSERT_TRUE(rig.click(s.button));
    EXPECT_EQ(rig.status(), msg(s.key));
    // Both fields are emptied after every PIN action, a wrong PIN too.
    EXPECT_EQ(rig.text(ID_PIN_OLD), "");
    EXPECT_EQ(rig.text(ID_PIN_NEW), "");
    EXPECT_EQ(pin_old[0], 0);
    if (s.holds[0] != 0) {
      EXPECT_EQ(pin_status("ada", nullptr, nullptr), PIN_OK);
    } else {
      EXPECT_EQ(pin_status("ada", nullptr, nullptr), PIN_NONE);
    }
  }
  EXPECT_EQ(rig.output().find("7391"), std::string::npos);
}

PAGE_TEST(PasswordPage, WrongPinsLockThePin) {
  PageRig rig;
  rig.open(PAGE_PASSWORD);
  type_pins(rig, "", "2580");
  ASSERT_TRUE(rig.click(ID_PIN_SET));
  std::string last;
  // Locked from the fifth failure on: the sixth attempt is refused unseen.
  for (int i = 0; i < 6; i++) {
    type_pins(rig, "0000", "7391");
    ASSERT_TRUE(rig.click(ID_PIN_SET));
    last = rig.status();
  }
  EXPECT_EQ(last, msg("settings.status.pin_locked"));
}

PAGE_TEST(PasswordPage, AnUnknownUserReachesNoFile) {
  PageRig rig("uid=4242\n");
  rig.open(PAGE_PASSWORD);
  EXPECT_STREQ(overview.user_name, "?");
  type_passwords(rig, "secret1", "secret1");
  ASSERT_TRUE(rig.click(ID_PASSWORD_SET));
  EXPECT_EQ(rig.status(), msg("settings.status.pw_nouser"));
  type_pins(rig, "", "2580");
  ASSERT_TRUE(rig.click(ID_PIN_SET));
  EXPECT_EQ(rig.status(), msg("settings.status.pin_nouser"));
  EXPECT_EQ(rig.text(ID_PIN_NEW), "");
  EXPECT_FALSE(rig.root.exists("/etc/shadow"));
  EXPECT_FALSE(rig.root.exists("/etc/pin"));
}

PAGE_TEST(PasswordPage, TheLayoutHasItsTenControls) {
  PageRig rig;
  rig.open(PAGE_PASSWORD);
  i32 order[] = {ID_PASSWORD_NEW, ID_PASSWORD_AGAIN, ID_PASSWORD_SET, ID_PIN_OLD, ID_PIN_NEW,
                 ID_PIN_SET,      ID_PIN_REMOVE,     ID_LOCK_IDLE,    ID_LOCK_APPLY};
  int64_t y = -1;
  for (i32 id : order) {
    ASSERT_TRUE(rig.shown(id)) << id;
    int64_t now = element_y(element_find(id));
    EXPECT_GT(now, y) << id;  // one column, top to bottom in this order
    y = now;
  }
}
