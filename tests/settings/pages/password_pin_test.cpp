// The password page's password and PIN actions in the page rig: the checks
// before the shadow file, the shadow and PIN files after each action, the
// secret fields emptied, and an unknown user for whom nothing is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A long text typed in pieces the window's event queue takes whole.
void type_long(PageRig& rig, i32 id, const std::string& text) {
  ASSERT_TRUE(rig.set_text(id, ""));
  for (size_t at = 0; at < text.size(); at += 32) ASSERT_TRUE(rig.type(id, text.substr(at, 32)));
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
      // Characters, not bytes: three umlauts are six bytes and still short.
      {"\xc3\xa4\xc3\xb6\xc3\xbc", "\xc3\xa4\xc3\xb6\xc3\xbc", "settings.status.pw_short"},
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

// A password longer than the old 60-byte field is set whole: it verifies,
// and its first 59 bytes do not. One that fills the field to its last byte
// may have lost what was typed after it, and is refused.
PAGE_TEST(PasswordPage, ALongPasswordIsSetWholeOrRefused) {
  PageRig rig;
  rig.open(PAGE_PASSWORD);
  std::string seventy;
  for (int i = 0; i < 70; i++) seventy += (char)('a' + i % 26);
  type_long(rig, ID_PASSWORD_NEW, seventy);
  type_long(rig, ID_PASSWORD_AGAIN, seventy);
  ASSERT_EQ(rig.text(ID_PASSWORD_NEW), seventy);
  ASSERT_TRUE(rig.click(ID_PASSWORD_SET));
  EXPECT_EQ(rig.status(), msg("settings.status.pw_ok") + "ada");
  std::string hash = shadow_hash(rig.root, "ada");
  EXPECT_TRUE(password_verify(hash.c_str(), seventy.c_str()));
  EXPECT_FALSE(password_verify(hash.c_str(), seventy.substr(0, 59).c_str()));

  std::string longest(254, 'x'), too_long(300, 'y');
  type_long(rig, ID_PASSWORD_NEW, longest);
  type_long(rig, ID_PASSWORD_AGAIN, longest);
  ASSERT_TRUE(rig.click(ID_PASSWORD_SET));
  EXPECT_EQ(rig.status(), msg("settings.status.pw_ok") + "ada");
  EXPECT_TRUE(password_verify(shadow_hash(rig.root, "ada").c_str(), longest.c_str()));
  hash = shadow_hash(rig.root, "ada");
  type_long(rig, ID_PASSWORD_NEW, too_long);
  type_long(rig, ID_PASSWORD_AGAIN, too_long);
  ASSERT_EQ(rig.text(ID_PASSWORD_NEW), too_long.substr(0, 255));  // the field took what it holds
  ASSERT_TRUE(rig.click(ID_PASSWORD_SET));
  EXPECT_EQ(rig.status(), msg("settings.status.pw_long"));
  EXPECT_EQ(shadow_hash(rig.root, "ada"), hash);
}

// The shadow file cannot be replaced: the page says the password was not
// set, and the file stays as it was.
PAGE_TEST(PasswordPage, AFailedWriteIsNotShownAsSet) {
  PageRig rig;
  rig.open(PAGE_PASSWORD);
  type_passwords(rig, "first1", "first1");
  ASSERT_TRUE(rig.click(ID_PASSWORD_SET));
  std::string before = rig.root.read("/etc/shadow");
  rig.root.mkdir("/etc/shadow.neu");  // the new file cannot be made
  type_passwords(rig, "second", "second");
  ASSERT_TRUE(rig.click(ID_PASSWORD_SET));
  EXPECT_EQ(rig.status(), msg("settings.status.pw_fail"));
  EXPECT_EQ(rig.root.read("/etc/shadow"), before);
  EXPECT_EQ(rig.text(ID_PASSWORD_NEW), "second");  // kept for another try
}

// A quick second press on the fields the first press emptied keeps the
// first press's message and changes nothing.
PAGE_TEST(PasswordPage, ASecondPressKeepsTheFirstMessage) {
  PageRig rig;
  rig.open(PAGE_PASSWORD);
  type_passwords(rig, "secret1", "secret1");
  ASSERT_TRUE(rig.click(ID_PASSWORD_SET));
  ASSERT_TRUE(rig.click(ID_PASSWORD_SET));
  EXPECT_EQ(rig.status(), msg("settings.status.pw_ok") + "ada");
  EXPECT_TRUE(password_verify(shadow_hash(rig.root, "ada").c_str(), "secret1"));
  // The PIN: set, then pressed again on the emptied fields.
  type_pins(rig, "", "2580");
  ASSERT_TRUE(rig.click(ID_PIN_SET));
  ASSERT_TRUE(rig.click(ID_PIN_SET));
  EXPECT_EQ(rig.status(), msg("settings.status.pin_ok"));
  EXPECT_EQ(pin_status("ada", nullptr, nullptr), PIN_OK);
  // A wrong PIN twice: the second press says the same.
  type_pins(rig, "1111", "7391");
  ASSERT_TRUE(rig.click(ID_PIN_SET));
  ASSERT_TRUE(rig.click(ID_PIN_SET));
  EXPECT_EQ(rig.status(), msg("settings.status.pin_wrong"));
  // Another page's action in between: the press says the PIN's outcome again.
  ASSERT_TRUE(rig.click(ID_LOCK_APPLY));
  ASSERT_TRUE(rig.click(ID_PIN_SET));
  EXPECT_EQ(rig.status(), msg("settings.status.pin_wrong"));
  // Typed again: a new action, as always.
  type_pins(rig, "2580", "7391");
  ASSERT_TRUE(rig.click(ID_PIN_SET));
  EXPECT_EQ(rig.status(), msg("settings.status.pin_ok"));
}

// The four fields never show what is typed: a field of four narrow letters
// looks as one of four wide ones.
PAGE_TEST(PasswordPage, TheFieldsAreMasked) {
  PageRig rig;
  rig.open(PAGE_PASSWORD);
  for (i32 id : {ID_PASSWORD_NEW, ID_PASSWORD_AGAIN, ID_PIN_OLD, ID_PIN_NEW}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(rig.set_text(id, "iiii"));
    std::vector<u32> narrow;
    i64 n = element_find(id);
    for (i64 y = 0; y < element_height(n); y++)
      for (i64 x = 0; x < element_width(n); x++) narrow.push_back(rig.pixel_in(id, x, y));
    ASSERT_TRUE(rig.set_text(id, "WWWW"));
    std::vector<u32> wide;
    for (i64 y = 0; y < element_height(n); y++)
      for (i64 x = 0; x < element_width(n); x++) wide.push_back(rig.pixel_in(id, x, y));
    EXPECT_EQ(narrow, wide);
  }
}
