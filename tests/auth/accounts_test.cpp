// The account files: whole-file reads, lines and fields, /etc/passwd lookups,
// the safe replacement of /etc/shadow and /etc/login.conf.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "lib/auth/accounts.h"
#include "tests/support/temp_root.h"

namespace {

struct FileInfo {
  bool exists;
  unsigned mode;
  unsigned uid, gid;
};

// Uses lstat, so a link is described itself and not its target. A missing file gives exists false
// and zeros.
FileInfo info(const TempRoot& root, const std::string& rel) {
  struct stat st;
  if (lstat(root.host_path(rel).c_str(), &st) != 0) return {false, 0, 0, 0};
  return {true, (unsigned)(st.st_mode & 07777), (unsigned)st.st_uid, (unsigned)st.st_gid};
}

// Holds no colon and no line feed, so shadow_set_entry accepts it as one field.
const char* HASH = "$ivra1$8192$0011223344556677$00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

// The whole line expected from shadow_set_entry: nine fields, the last three empty, ended by a
// line feed.
std::string entry(const std::string& user) { return user + ":" + HASH + ":0:0:99999:7:::\n"; }

// ---- whole files, lines and fields ----------------------------------------

TEST(FileReadAll, TellsMissingFromUnreadable) {
  // While it lives, the absolute paths given to the library mean files below this temporary root.
  TempRoot root;
  char buf[16];
  EXPECT_EQ(file_read_all("/etc/none", buf, sizeof buf), FILE_READ_MISSING);
  // A folder exists but cannot be read as a file, so the answer must be failed, not missing.
  root.mkdir("/etc/dir");
  EXPECT_EQ(file_read_all("/etc/dir", buf, sizeof buf), FILE_READ_FAILED);
  // A link that names itself fails to open although the name is there, which must not count as
  // missing either.
  symlink("loop", root.host_path("/etc/loop").c_str());
  EXPECT_EQ(file_read_all("/etc/loop", buf, sizeof buf), FILE_READ_FAILED);
  // 19 characters into 16 bytes: 15 are kept and the last byte is the NUL.
  root.write("/etc/f", "0123456789abcdefXYZ");
  EXPECT_EQ(file_read_all("/etc/f", buf, sizeof buf), 15);
  EXPECT_STREQ(buf, "0123456789abcde");
  // An empty file is a success of length 0, apart from both error codes.
  root.write("/etc/empty", "");
  EXPECT_EQ(file_read_all("/etc/empty", buf, sizeof buf), 0);
}

TEST(Lines, CountAndCopy) {
  EXPECT_EQ(line_count(""), 0u);
  // A line feed ends a line and opens no further one, so the text with and without the last feed
  // counts 2.
  EXPECT_EQ(line_count("a\nb\n"), 2u);
  EXPECT_EQ(line_count("a\nb"), 2u);
  EXPECT_EQ(line_count("\n\n"), 2u);
  char buf[256];
  EXPECT_EQ(line_at("one\ntwo\n", 0, buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "one");
  EXPECT_EQ(line_at("one\ntwo\n", 1, buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "two");
  // Past the last line the answer is -1, which keeps it apart from the 0 of an empty line below.
  EXPECT_EQ(line_at("one\ntwo\n", 2, buf, sizeof buf), -1);
  EXPECT_EQ(line_at("one\n\nthree", 1, buf, sizeof buf), 0);
  EXPECT_EQ(line_at("one\n\nthree", 2, buf, sizeof buf), 5);
  std::string long_line(300, 'x');
  EXPECT_EQ(line_at((long_line + "\nnext").c_str(), 0, buf, sizeof buf), 255);
  EXPECT_EQ(std::string(buf), std::string(255, 'x'));
  EXPECT_EQ(line_at((long_line + "\nnext").c_str(), 1, buf, sizeof buf), 4);
}

TEST(Fields, ByIndex) {
  char buf[8];
  // Five fields, the fourth empty. In the 8-byte buffer "/users/ada" is cut to 7 characters and
  // still counts as found, while index 5 answers false and leaves an empty string.
  const char* line = "ada:x:1000::/users/ada";
  struct {
    u64 n;
    bool ok;
    const char* field;
  } cases[] = {{0, true, "ada"}, {1, true, "x"}, {2, true, "1000"}, {3, true, ""},
               {4, true, "/users/"}, {5, false, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(field_at(line, c.n, buf, sizeof buf), c.ok) << c.n;
    EXPECT_STREQ(buf, c.field) << c.n;
  }
}

TEST(AccountNames, RefuseSeparators) {
  EXPECT_TRUE(account_name_ok("ada"));
  // A colon would end the name's field and a line break its line, so such names could not be read
  // back as one entry.
  for (const char* bad : {"", "a:b", "a\nb", "a\rb", ":"}) EXPECT_FALSE(account_name_ok(bad)) << bad;
  // Checks both sides of the limit: a name of exactly ACCOUNT_NAME_MAX characters passes, one more
  // is refused.
  EXPECT_TRUE(account_name_ok(std::string(ACCOUNT_NAME_MAX, 'n').c_str()));
  EXPECT_FALSE(account_name_ok(std::string(ACCOUNT_NAME_MAX + 1, 'n').c_str()));
}

// ---- /etc/passwd ------------------------------------------------------------

struct PasswdFixture : ::testing::Test {
  TempRoot root;
  void SetUp() override {
    std::string text = "# users\n\nroot:x:0:0:root:/users/root:/bin/sh\n";
    // Enough users that the last ones lie far past the first 4 KiB.
    for (int i = 0; i < 150; i++)
      text += "user" + std::to_string(i) + ":x:" + std::to_string(2000 + i) + ":100:A user:/users/u:/bin/sh\n";
    // A line without fields in the middle must not stop the search for the users after it.
    text += "broken line without fields\n";
    // The 5000 characters make this single line longer than 4 KiB, so it cannot fit in one block
    // of that size.
    text += "late:x:1000:1000:" + std::string(5000, 'g') + ":/users/late:/bin/sh\n";
    // Has no line feed at the end, so the last line must be found without one.
    text += "last:x:4242:1000::/users/last:/bin/sh";
    // Guards the fixture itself: with a shorter text the lookups would no longer reach past the
    // first blocks.
    ASSERT_GT(text.size(), 4096u * 2);
    root.write("/etc/passwd", text);
  }
};

TEST_F(PasswdFixture, NameById) {
  char name[64];
  ASSERT_TRUE(user_name_by_uid(1000, name, sizeof name));
  EXPECT_STREQ(name, "late");
  ASSERT_TRUE(user_name_by_uid(4242, name, sizeof name));
  EXPECT_STREQ(name, "last");
  // The loop gives user149 the id 2000 + 149 = 2149.
  ASSERT_TRUE(user_name_by_uid(2149, name, sizeof name));
  EXPECT_STREQ(name, "user149");
  ASSERT_TRUE(user_name_by_uid(0, name, sizeof name));
  EXPECT_STREQ(name, "root");
  EXPECT_FALSE(user_name_by_uid(7, name, sizeof name));
  // Room for three characters and the NUL: the name is cut to "use" and the lookup still succeeds.
  char small[4];
  ASSERT_TRUE(user_name_by_uid(2149, small, sizeof small));
  EXPECT_STREQ(small, "use");
}

TEST_F(PasswdFixture, IdByName) {
  u64 uid = 0;
  ASSERT_TRUE(user_uid_by_name("last", &uid));
  EXPECT_EQ(uid, 4242u);
  ASSERT_TRUE(user_uid_by_name("user0", &uid));
  EXPECT_EQ(uid, 2000u);
  // "user" begins 150 names in the file but is none of them, so only a whole name may match.
  EXPECT_FALSE(user_uid_by_name("user", &uid));
  EXPECT_FALSE(user_uid_by_name("nobody", &uid));
  // The file has a blank line, whose name would be empty; it must not be taken for a user.
  EXPECT_FALSE(user_uid_by_name("", &uid));
}

TEST(Passwd, LinesWithoutAnIdAreNotRoot) {
  TempRoot root;
  // "noid" has no id field and "empty" has one without digits. Read as the number 0, either would
  // answer for uid 0.
  root.write("/etc/passwd", "# comment\n\nnoid\nempty:x::0\nada:x:1000:1000\n");
  char name[32];
  EXPECT_FALSE(user_name_by_uid(0, name, sizeof name));
  EXPECT_TRUE(user_name_by_uid(1000, name, sizeof name));
  root.remove("/etc/passwd");
  EXPECT_FALSE(user_name_by_uid(1000, name, sizeof name));
}

// ---- /etc/shadow ------------------------------------------------------------

struct ShadowFixture : ::testing::Test {
  TempRoot root;
  // Makes only the folder, so a test that writes no shadow file starts with none.
  void SetUp() override { root.mkdir("/etc"); }
  // Neither the new file nor the aside copy may remain once a call has finished.
  void expect_no_side_files() {
    EXPECT_FALSE(root.exists("/etc/shadow.neu"));
    EXPECT_FALSE(root.exists("/etc/shadow.alt"));
  }
};

TEST_F(ShadowFixture, ReplacesTheUsersLineAndKeepsTheOthers) {
  root.write("/etc/shadow", "a:$old$a:1:2:3:4:::\nb:$old$b:1:2:3:4:::\nc:*:1:2:3:4:::\n");
  // The line is replaced in its place as a whole: the old 1:2:3:4 fields of b go too. An unknown
  // user such as d is added at the end.
  ASSERT_TRUE(shadow_set_entry("b", HASH));
  EXPECT_EQ(root.read("/etc/shadow"), "a:$old$a:1:2:3:4:::\n" + entry("b") + "c:*:1:2:3:4:::\n");
  ASSERT_TRUE(shadow_set_entry("d", HASH));
  EXPECT_EQ(root.read("/etc/shadow"), "a:$old$a:1:2:3:4:::\n" + entry("b") + "c:*:1:2:3:4:::\n" + entry("d"));
  expect_no_side_files();
}

TEST_F(ShadowFixture, EveryLineOfTheUserAndNoPrefixMatches) {
  // Three lines belong to b, the bare "b" without a colon among them, and each is replaced. "bb"
  // and "ab" only contain the name, and the blank line stays.
  root.write("/etc/shadow", "b:one\nbb:keep\nb\n\nb:two:x\nab:keep");
  ASSERT_TRUE(shadow_set_entry("b", HASH));
  // Lines end with a line feed afterwards, the last one included.
  EXPECT_EQ(root.read("/etc/shadow"), entry("b") + "bb:keep\n" + entry("b") + "\n" + entry("b") + "ab:keep\n");
}

TEST_F(ShadowFixture, KeepsModeAndOwner) {
  root.write("/etc/shadow", "a:x\n");
  ASSERT_EQ(chmod(root.host_path("/etc/shadow").c_str(), 0640), 0);
  // Giving a file to another owner normally needs root, so the test has to run as root.
  ASSERT_EQ(chown(root.host_path("/etc/shadow").c_str(), 0, 42), 0);
  ASSERT_TRUE(shadow_set_entry("ada", HASH));
  FileInfo f = info(root, "/etc/shadow");
  EXPECT_EQ(f.mode, 0640u);
  EXPECT_EQ(f.uid, 0u);
  EXPECT_EQ(f.gid, 42u);
  // A second owner and mode show that the values are copied from the old file and not fixed at
  // root and 0640.
  ASSERT_EQ(chown(root.host_path("/etc/shadow").c_str(), 1000, 1001), 0);
  ASSERT_EQ(chmod(root.host_path("/etc/shadow").c_str(), 0600), 0);
  ASSERT_TRUE(shadow_set_entry("ada", HASH));
  f = info(root, "/etc/shadow");
  EXPECT_EQ(f.mode, 0600u);
  EXPECT_EQ(f.uid, 1000u);
  EXPECT_EQ(f.gid, 1001u);
  expect_no_side_files();
}

TEST_F(ShadowFixture, MissingFileGetsOneLineRootOnly) {
  ASSERT_TRUE(shadow_set_entry("ada", HASH));
  EXPECT_EQ(root.read("/etc/shadow"), entry("ada"));
  FileInfo f = info(root, "/etc/shadow");
  // With no old file to copy from, the mode must be 0600. The owner checks below expect the test
  // to run as root.
  EXPECT_EQ(f.mode, 0600u);
  EXPECT_EQ(f.uid, 0u);
  EXPECT_EQ(f.gid, 0u);
  expect_no_side_files();
}

TEST_F(ShadowFixture, LongFileAndLongLinesAreKeptWhole) {
  std::string before, after;
  for (int i = 0; i < 100; i++) {
    std::string line = "user" + std::to_string(i) + ":$x$" + std::string(40, 'h') + ":0:0:99999:7:::\n";
    before += line;
    after += line;
  }
  // A 9000 character line and a 300 character name stand before the changed entry, and a long line
  // after it. The two texts differ only in ada's line, so a cut or split neighbour shows up.
  std::string long_line = "wide:" + std::string(9000, 'w') + ":0\n";
  std::string long_name = std::string(300, 'n') + ":x\n";
  before += long_line + long_name + "ada:old:1\n" + "tail:" + std::string(300, 't') + "\n";
  after += long_line + long_name + entry("ada") + "tail:" + std::string(300, 't') + "\n";
  root.write("/etc/shadow", before);
  ASSERT_TRUE(shadow_set_entry("ada", HASH));
  EXPECT_EQ(root.read("/etc/shadow"), after);
  expect_no_side_files();
}

TEST_F(ShadowFixture, RefusalsChangeNothing) {
  const std::string text = "a:x\nb:y\n";
  root.write("/etc/shadow", text);
  // Names and hashes that would add a field or a line.
  EXPECT_FALSE(shadow_set_entry("a:b", HASH));
  // The line feed would end a's line early and start one for root.
  EXPECT_FALSE(shadow_set_entry("a\nroot", HASH));
  EXPECT_FALSE(shadow_set_entry("", HASH));
  // The colons would push the value into the fields after the password.
  EXPECT_FALSE(shadow_set_entry("a", "$h:0:0"));
  EXPECT_FALSE(shadow_set_entry("a", "$h\nroot::0"));
  // An empty hash is refused like a malformed one and would leave the password field empty.
  EXPECT_FALSE(shadow_set_entry("a", ""));
  EXPECT_EQ(root.read("/etc/shadow"), text);
  expect_no_side_files();
}

TEST_F(ShadowFixture, UnreadableFileIsNeverReplaced) {
  // A folder in the file's place opens but cannot be read.
  root.mkdir("/etc/shadow");
  // Treating the read failure as a missing file would put a one-line file in its place.
  EXPECT_FALSE(shadow_set_entry("ada", HASH));
  EXPECT_TRUE(info(root, "/etc/shadow").exists);
  EXPECT_FALSE(root.exists("/etc/shadow.neu"));
  root.remove("/etc/shadow");
  // A link to itself cannot be opened.
  ASSERT_EQ(symlink("shadow", root.host_path("/etc/shadow").c_str()), 0);
  EXPECT_FALSE(shadow_set_entry("ada", HASH));
  // readlink writes no NUL, so the buffer is zeroed and one byte is held back for it.
  char target[32] = {};
  EXPECT_GT(readlink(root.host_path("/etc/shadow").c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "shadow");
  expect_no_side_files();
}

TEST_F(ShadowFixture, SideFileThatCannotBeMadeChangesNothing) {
  root.write("/etc/shadow", "a:x\n");
  // A folder under the side file's name keeps the new file from being written. The call must stop
  // there, before /etc/shadow is moved aside, so no .alt appears.
  root.mkdir("/etc/shadow.neu");
  EXPECT_FALSE(shadow_set_entry("ada", HASH));
  EXPECT_EQ(root.read("/etc/shadow"), "a:x\n");
  EXPECT_FALSE(root.exists("/etc/shadow.alt"));
}

TEST_F(ShadowFixture, StaleSideFileIsNotFollowed) {
  root.write("/etc/shadow", "a:x\n");
  root.write("/victim", "keep");
  // The leftover link has to be removed and not written through, or the new shadow text would land
  // in its target.
  ASSERT_EQ(symlink("/victim", root.host_path("/etc/shadow.neu").c_str()), 0);
  ASSERT_TRUE(shadow_set_entry("ada", HASH));
  EXPECT_EQ(root.read("/victim"), "keep");
  EXPECT_EQ(root.read("/etc/shadow"), "a:x\n" + entry("ada"));
  expect_no_side_files();
}

TEST_F(ShadowFixture, InterruptedSwapIsRecovered) {
  // A swap that stopped between its renames leaves only the aside copy.
  root.write("/etc/shadow.alt", "a:x\nb:y\n");
  // Without the recovery the file would count as missing and be made with b's line alone, losing
  // the entry for a.
  ASSERT_TRUE(shadow_set_entry("b", HASH));
  EXPECT_EQ(root.read("/etc/shadow"), "a:x\n" + entry("b"));
  expect_no_side_files();
}

// ---- /etc/login.conf --------------------------------------------------------

TEST(LoginConf, Values) {
  TempRoot root;
  // No file at all gives the caller's default.
  EXPECT_EQ(login_conf_int("kdf_runden", 8192), 8192u);
  struct {
    const char* text;
    u64 want;
  } cases[] = {
      {"kdf_runden=100\n", 100},
      {"  \tkdf_runden \t= \t 250\n", 250},
      {"# kdf_runden=5\n", 8192},
      {"kdf_runden_alt=5\n", 8192},
      {"kdf_runde=5\n", 8192},
      {"other=1\nkdf_runden=7\nkdf_runden=9\n", 7},
      {"kdf_runden=\n", 0},
      {"kdf_runden=abc\n", 0},
      {"kdf_runden=12abc", 12},
      {"kdf_runden 5\n", 8192},
  };
  // The first matching line wins, blanks around the name and the sign are skipped, and the name
  // must match in full. A line without an equals sign leaves the default 8192, but a key with no
  // digits after the sign gives 0. Digits are read up to the first other character, so "12abc" is
  // 12.
  for (const auto& c : cases) {
    root.write("/etc/login.conf", c.text);
    EXPECT_EQ(login_conf_int("kdf_runden", 8192), c.want) << c.text;
  }
  // A file longer than any fixed buffer is read to its end.
  root.write("/etc/login.conf", std::string(3000, '#') + "\n" + std::string(3000, ' ') + "\nkdf_runden=77\n");
  // The key starts only after 3000 + 1 + 3000 + 1 = 6002 bytes, behind a long comment and a long
  // blank line.
  EXPECT_EQ(login_conf_int("kdf_runden", 8192), 77u);
}

}  // namespace
