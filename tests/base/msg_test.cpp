// The message catalogue and the language choice.
#include <gtest/gtest.h>

#include <string>

#include "lib/base/msg.h"
#include "tests/support/temp_root.h"

namespace {

// The tests write files into a temporary root, load the catalogue with msg_init and then query the
// library, whose state sits behind the msg_ functions rather than in the fixture. The English file
// at this path supplies the full set of keys, and another language's file only replaces texts of
// keys already there. The files must therefore be in place before msg_init or msg_language_switch
// is called. The last tests cover saving the user's choice and the passwd lookup that maps a uid
// to a name.
const char* EN = "/usr/share/locale/en/messages";

class Catalogue : public ::testing::Test {
 protected:
  TempRoot root;
  // The expected path /users/ada/config/locale takes its user name from the ada entry, so the
  // tests on the user's locale file depend on it.
  void SetUp() override { root.write("/etc/passwd", "root:x:0:0::/:/bin/sh\nada:x:1000:1000::/users/ada:/bin/sh\n"); }
  void en(const std::string& text) const { root.write(EN, text); }
};

}  // namespace

TEST_F(Catalogue, LineFormat) {
  en("# comment\n"
     "a=1\n"
     "b = 2\n"
     "c =  3\n"
     "  # not a comment = x\n"
     "no equals sign\n"
     " = empty key\n"
     "d = x = y\n"
     "e = tab\\there\\nnew\\\\ \\x\n"
     "f = trailing  \n"
     "g = cr\r\n"
     "h =\n"
     "a = again\n"
     "last = no newline");
  // Fourteen lines go in; the comment, the line without an equals sign, the empty key and the
  // repeated "a" add nothing, which leaves 10.
  EXPECT_EQ(msg_init(), 10u);  // "a" twice
  EXPECT_STREQ(msg_text("a"), "again");
  EXPECT_STREQ(msg_text("b"), "2");
  // Just one space after the equals sign is dropped, so the second one stays part of the value.
  EXPECT_STREQ(msg_text("c"), " 3");
  // A "#" starts a comment only in the first column; after blanks it is part of the key, and those
  // blanks are trimmed.
  EXPECT_STREQ(msg_text("# not a comment"), "x");
  EXPECT_STREQ(msg_text("d"), "x = y");
  EXPECT_STREQ(msg_text("e"), "tab\there\nnew\\ \\x");
  EXPECT_STREQ(msg_text("f"), "trailing  ");
  EXPECT_STREQ(msg_text("g"), "cr\r");
  EXPECT_STREQ(msg_text("h"), "");
  EXPECT_STREQ(msg_text("last"), "no newline");
  const char* missing = "missing.key";
  // A missing key gives back the caller's own pointer, not a copy, so the result lives only as
  // long as the key passed in.
  EXPECT_EQ(msg_text(missing), missing);  // the same pointer
  EXPECT_STREQ(msg_language(), "en");
}

TEST_F(Catalogue, KeyAndValueLimits) {
  std::string k47(47, 'k'), k48(48, 'K');
  std::string v191(191, 'v'), v192(192, 'w');
  // 189 ASCII bytes, then a 3-byte character starting at byte 190, then more.
  std::string cut3 = std::string(189, 'a') + "\xE2\x82\xAC" + "tail";
  // 189 ASCII bytes, then a complete 2-byte character at bytes 190-191, then more.
  std::string cut2 = std::string(189, 'b') + "\xC3\xA9" + "tail";
  // The limits are 47 bytes for a key and 191 for a value. A key over its limit drops the whole
  // line, while a value over its limit is shortened.
  en(k47 + " = ok\n" + k48 + " = skipped\nv191 = " + v191 + "\nv192 = " + v192 + "\ncut3 = " + cut3 +
     "\ncut2 = " + cut2 + "\n");
  msg_init();
  EXPECT_STREQ(msg_text(k47.c_str()), "ok");
  EXPECT_EQ(msg_text(k48.c_str()), k48.c_str());
  EXPECT_EQ(std::string(msg_text("v191")), v191);
  // A 192-byte value comes back with 190 bytes, not 191: once a value is cut, it ends one byte
  // below the limit.
  EXPECT_EQ(std::string(msg_text("v192")), v192.substr(0, 190));
  EXPECT_EQ(std::string(msg_text("cut3")), std::string(189, 'a'));
  // The two-byte character would end at byte 191, past the 190 bytes a cut value keeps, so it goes
  // as a whole and no half character is left.
  EXPECT_EQ(std::string(msg_text("cut2")), std::string(189, 'b'));
  // Counts v192, cut3 and cut2; the line skipped for its long key is not a cut value.
  EXPECT_EQ(msg_counters().values_cut, 3u);
}

TEST_F(Catalogue, AtMost1024Keys) {
  std::string text;
  for (int i = 0; i < 1030; i++) text += "k" + std::to_string(i) + " = v" + std::to_string(i) + "\n";
  en(text);
  EXPECT_EQ(msg_init(), 1024u);
  EXPECT_STREQ(msg_text("k1023"), "v1023");
  // k0 to k1023 fill the table, so k1024 is the first key turned away and reads as its own name.
  EXPECT_STREQ(msg_text("k1024"), "k1024");
}

TEST_F(Catalogue, OverlayNeverAddsKeysAndSwitchingBackRestores) {
  en("greet = Hello\nbye = Goodbye\n");
  root.write("/usr/share/locale/de/messages", "greet = Hallo\nextra = Nur deutsch\n");
  EXPECT_EQ(msg_init(), 2u);
  ASSERT_TRUE(msg_language_switch("de"));
  EXPECT_STREQ(msg_language(), "de");
  EXPECT_STREQ(msg_text("greet"), "Hallo");
  EXPECT_STREQ(msg_text("bye"), "Goodbye");
  EXPECT_STREQ(msg_text("extra"), "extra");
  EXPECT_EQ(msg_key_count(), 2u);
  EXPECT_EQ(msg_counters().overlay_accepted, 1u);
  // Counts "extra", which the overlay has and English lacks; "bye", which the overlay lacks, is
  // not counted.
  EXPECT_EQ(msg_counters().overlay_missing, 1u);
  ASSERT_TRUE(msg_language_switch("en"));
  EXPECT_STREQ(msg_text("greet"), "Hello");
  EXPECT_STREQ(msg_language(), "en");
  // A language without a catalogue keeps English and still becomes current.
  EXPECT_FALSE(msg_language_switch("fr"));
  EXPECT_STREQ(msg_language(), "fr");
  EXPECT_STREQ(msg_text("greet"), "Hello");
}

TEST_F(Catalogue, LanguageCodesThatWouldLeaveTheLocaleFolderAreRefused) {
  en("greet = Hello\n");
  root.write("/usr/share/locale/evil/messages", "greet = Pwned\n");
  // The code "../../../etc" would lead from /usr/share/locale to this file, so a code used
  // unchecked would show up as a changed greeting.
  root.write("/etc/messages", "greet = Pwned\n");
  msg_init();
  for (const char* code : {"../../../etc", "..", "de/x", "DE", "", "abcdefgh", "d e"}) {
    SCOPED_TRACE(code);
    EXPECT_FALSE(msg_language_switch(code));
    // A refused code leaves the current language alone, unlike a well-formed code without a
    // catalogue, which still becomes current.
    EXPECT_STREQ(msg_language(), "en");
    EXPECT_STREQ(msg_text("greet"), "Hello");
  }
}

TEST_F(Catalogue, MissingEnglishLeavesEveryTextAsItsKey) {
  root.write("/usr/share/locale/de/messages", "greet = Hallo\n");
  root.write("/etc/locale.conf", "lang=de\n");
  EXPECT_EQ(msg_init(), 0u);
  EXPECT_FALSE(msg_ready());
  // The system file asks for "de" and its catalogue exists, yet no language is set, because an
  // overlay has no English keys to replace.
  EXPECT_STREQ(msg_language(), "");
  EXPECT_STREQ(msg_text("greet"), "greet");
  EXPECT_FALSE(msg_language_switch("de"));
}

TEST_F(Catalogue, LanguageSourceOrder) {
  en("greet = Hello\n");
  root.write("/usr/share/locale/de/messages", "greet = Hallo\n");
  root.write("/usr/share/locale/fr/messages", "greet = Bonjour\n");
  struct Case {
    const char* name;
    const char* user;    // user locale file or null
    const char* system;  // /etc/locale.conf or null
    const char* lang;
    u64 source;
  };
  // The order is user file, system file, then English. The source tells where the language in
  // effect came from: "it" stays the current language, but its source reads as default because no
  // catalogue was found for it.
  const Case cases[] = {
      {"user file wins", "de\n", "lang=fr\n", "de", MSG_SRC_USER},
      {"capitals in the user file fall through", "DE\n", "lang=fr\n", "fr", MSG_SRC_SYSTEM},
      {"system file", nullptr, "lang=fr\n", "fr", MSG_SRC_SYSTEM},
      {"blanks and tabs", nullptr, " \tlang \t= \tfr\n", "fr", MSG_SRC_SYSTEM},
      {"comment and longer word passed over", nullptr, "#lang=de\nlanguage=de\nlang=fr\n", "fr", MSG_SRC_SYSTEM},
      {"lang without equals passed over", nullptr, "lang fr\nlang=de\n", "de", MSG_SRC_SYSTEM},
      {"first lang line decides even when empty", nullptr, "lang=\nlang=fr\n", "en", MSG_SRC_DEFAULT},
      {"nothing", nullptr, nullptr, "en", MSG_SRC_DEFAULT},
      {"language without catalogue falls back", "it\n", nullptr, "it", MSG_SRC_DEFAULT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files go before each case, or a case with a null entry would read what the previous one
    // wrote.
    root.remove("/users");
    root.remove("/etc/locale.conf");
    if (c.user) root.write("/users/ada/config/locale", c.user);
    if (c.system) root.write("/etc/locale.conf", c.system);
    msg_init();
    EXPECT_STREQ(msg_language(), c.lang);
    EXPECT_EQ(msg_language_source(), c.source);
  }
}

TEST_F(Catalogue, SaveWritesTheUsersLocaleFile) {
  root.mkdir("/users");  // the system's folder of homes; the user's own folders are made
  EXPECT_TRUE(msg_language_save("abcdefghi"));
  // A code is cut to seven characters before the line feed, so nine letters are saved as
  // "abcdefg".
  EXPECT_EQ(root.read("/users/ada/config/locale"), "abcdefg\n");
  EXPECT_TRUE(msg_language_save("de"));
  EXPECT_EQ(root.read("/users/ada/config/locale"), "de\n");
  char path[64];
  ASSERT_TRUE(locale_user_path(path));
  EXPECT_STREQ(path, "/users/ada/config/locale");
}

TEST_F(Catalogue, PasswdIsSearchedWhole) {
  std::string passwd;
  for (int i = 0; i < 200; i++) passwd += "user" + std::to_string(i) + ":x:" + std::to_string(2000 + i) + ":0::/:/bin/sh\n";
  passwd += std::string(6000, 'x') + ":x:77:0::/:/bin/sh\n";  // a line longer than any buffer
  passwd += "late:x:1000:1000::/:/bin/sh\n";
  root.write("/etc/passwd", passwd);
  char name[40];
  ASSERT_TRUE(passwd_name_of_uid(1000, name, sizeof name));
  EXPECT_STREQ(name, "late");
  ASSERT_TRUE(passwd_name_of_uid(2150, name, sizeof name));
  // The uids start at 2000, so 2150 belongs to user150; the search must match the uid field, not
  // the line's position.
  EXPECT_STREQ(name, "user150");
  EXPECT_FALSE(passwd_name_of_uid(4242, name, sizeof name));
  // The first entry has the right uid but an empty name, and the second has no digits in its uid
  // field, which must not read as uid 0.
  root.write("/etc/passwd", "::1000:0::/:/bin/sh\nnodigits:x::0::/:/bin/sh\n");
  EXPECT_FALSE(passwd_name_of_uid(1000, name, sizeof name));
  EXPECT_FALSE(passwd_name_of_uid(0, name, sizeof name));
}
