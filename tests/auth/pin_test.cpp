// The device PIN: rules, the device key, the table and its replacement, the
// counting, back-off and block.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "lib/auth/pin.h"
#include "tests/support/syscall_gate.h"
#include "tests/support/temp_root.h"

namespace {

constexpr u64 EPOCH = 1700000000;  // 2023-11-14 22:13:20 UTC

// One record of /etc/pin in field order: user, stored text, failure count, end of the lock and
// time of the last change, the two times in seconds.
struct Line {
  std::string user, stored;
  u64 failures, locked_until, last_time;
};

// Each test gets its own root directory and a clock that it moves itself, which is why the tests
// can expect exact times and exact seconds left.
struct PinFixture : ::testing::Test {
  TempRoot root;
  void SetUp() override {
    root.mkdir("/etc");
    // The virtual clock starts at EPOCH with no zone offset, so clock_now gives EPOCH until a test
    // advances it or sets another epoch.
    root.host_conf("clock=virtual\nclock_epoch=" + std::to_string(EPOCH) + "\nzone_minutes=0\nzone_flags=0");
    // One round keeps the many hashes of these tests fast; the rounds have tests of their own.
    root.write("/etc/login.conf", "kdf_runden=1\n");
  }
  // Reads the file anew on each call, so a result kept in a variable does not follow later changes
  // to the table.
  std::vector<Line> lines() {
    std::vector<Line> out;
    std::istringstream in(root.read("/etc/pin"));
    std::string text;
    while (std::getline(in, text)) {
      std::vector<std::string> f;
      std::istringstream fs(text);
      std::string part;
      while (std::getline(fs, part, ':')) f.push_back(part);
      while (f.size() < 5) f.push_back("0");
      // Missing fields were filled with "0" above, so short lines convert too. A field that is
      // present but not a number makes stoull throw.
      out.push_back({f[0], f[1], std::stoull(f[2]), std::stoull(f[3]), std::stoull(f[4])});
    }
    return out;
  }
  // Returns a copy of the first line with this name. If there is none, the failure is recorded and
  // an empty line comes back, so the test goes on with zeros.
  Line line_of(const std::string& user) {
    for (auto& l : lines())
      if (l.user == user) return l;
    ADD_FAILURE() << "no line for " << user;
    return {};
  }
  void advance(u64 seconds) { host_clock_advance_ms(seconds * 1000); }
  // The state expected after a finished save: the table is owned by root with mode 0600, and
  // neither the new side file nor the old copy remains.
  void expect_clean_files() {
    struct stat st;
    // Without the file the checks on st would read unset data, so this one ends the helper at
    // once.
    ASSERT_EQ(stat(root.host_path("/etc/pin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_gid, 0u);
    EXPECT_FALSE(root.exists("/etc/pin.new"));
    EXPECT_FALSE(root.exists("/etc/pin.old"));
  }
};

// ---- rules, clock and back-off ----------------------------------------------

TEST(PinRules, Table) {
  // The accepted PINs have 4 to 12 digits, are not one digit repeated and are not an unbroken run
  // up or down by one. Going from 9 to 0 or from 0 to 9 is not a step, so 7890, 1098 and
  // 123456789012 pass while 0123 and 98765 do not.
  struct {
    const char* pin;
    bool ok;
  } cases[] = {
      {"123", false},          {"1234567890123", false}, {"", false},     {"12a4", false},
      {"12 4", false},         {"1111", false},          {"1234", false}, {"4321", false},
      {"0123", false},         {"3210", false},          {"98765", false}, {"000000000000", false},
      {"7890", true},          {"8901", true},           {"1098", true},  {"1235", true},
      {"2468", true},          {"1124", true},           {"135792468013", true}, {"2580", true},
      {"123456789012", true},  {"12345 ", false},        {"-1234", false},
      // Digits that keep the rules, then something else.
      {"2580a", false},        {"2580 ", false},         {"2580\n", false}, {"25801x", false},
      {"135792468013-", false},
  };
  for (const auto& c : cases) EXPECT_EQ(pin_rules_ok(c.pin), c.ok) << '"' << c.pin << '"';
  EXPECT_FALSE(pin_rules_ok(nullptr));
}

TEST(PinDelay, BackOffTable) {
  // Four failures cost nothing. The fifth costs 60 seconds and each one up to the ninth doubles
  // that, so the ninth gives 60 * 16 = 960. From the tenth on the delay is 0, because the block
  // takes over.
  const u64 want[] = {0, 0, 0, 0, 0, 60, 120, 240, 480, 960, 0, 0, 0};
  for (u64 n = 0; n < std::size(want); n++) EXPECT_EQ(pin_delay(n), want[n]) << n;
  // The largest possible count must also give 0 and not an overflowed or shifted value.
  EXPECT_EQ(pin_delay(~0ull), 0u);
}

TEST_F(PinFixture, ClockFromCalendarFields) {
  EXPECT_EQ(clock_now(), EPOCH);
  host_config()->clock_epoch = 86400 * 30;  // 1970: not plausible
  // Zero stands for a clock that cannot be believed; no real time is reported that way.
  EXPECT_EQ(clock_now(), 0u);
  host_config()->clock_epoch = 946684800;  // 2000-01-01, the start of a leap year
  // 400 days and 61 seconds from the start of 2000 lead to 4 February 2001, 00:01:01. That crosses
  // 29 February and a year end of a 366-day year, where a mistake in the calendar arithmetic would
  // show as a whole day.
  advance(86400 * 400 + 61);
  EXPECT_EQ(clock_now(), 946684800u + 86400 * 400 + 61);
}

// ---- setting, verifying, the device key -------------------------------------

TEST_F(PinFixture, SetAppendsThenReplacesInPlace) {
  // The table starts with two foreign lines, so appending and replacing can be told apart by
  // position.
  root.write("/etc/pin", "alice:$x:0:0:5\nbob:nopin:0:0:0\n");
  ASSERT_EQ(pin_set("ada", "2580"), PIN_OK);
  auto ls = lines();
  ASSERT_EQ(ls.size(), 3u);
  EXPECT_EQ(ls[2].user, "ada");
  // The count of 1 in the stored text comes from the login.conf written by the fixture.
  EXPECT_EQ(ls[2].stored.substr(0, 9), "$ivra1$1$");
  EXPECT_EQ(ls[2].failures, 0u);
  EXPECT_EQ(ls[2].locked_until, 0u);
  EXPECT_EQ(ls[2].last_time, EPOCH);
  // Moving the clock gives the second save a time of its own, so the new time on alice's line
  // proves that it was rewritten.
  advance(10);
  ASSERT_EQ(pin_set("alice", "1357"), PIN_OK);
  ls = lines();
  ASSERT_EQ(ls.size(), 3u);
  EXPECT_EQ(ls[0].user, "alice");
  EXPECT_NE(ls[0].stored, "$x");
  EXPECT_EQ(ls[0].last_time, EPOCH + 10);
  EXPECT_EQ(ls[1].user, "bob");
  // The full record is found at the place where "bob" first occurs, so the rewrite of the table
  // left that line byte for byte as it was.
  EXPECT_EQ(root.read("/etc/pin").find("bob:nopin:0:0:0\n"), root.read("/etc/pin").find("bob"));
  expect_clean_files();
  EXPECT_EQ(pin_verify("alice", "1357", nullptr), PIN_OK);
  EXPECT_EQ(pin_verify("ada", "2580", nullptr), PIN_OK);
  // A stored text of "nopin" means that the user has a line but no PIN, which gives the same
  // answer as having no line.
  EXPECT_EQ(pin_verify("bob", "2580", nullptr), PIN_NONE);
}

TEST_F(PinFixture, DeviceKeyIsMadeOnceAndKept) {
  ASSERT_EQ(pin_set("ada", "2580"), PIN_OK);
  struct stat st;
  // The first pin_set creates the key as a side effect; no test step makes it.
  ASSERT_EQ(stat(root.host_path("/device/pinkey").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 32);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_FALSE(root.exists("/device/pinkey.new"));
  std::string key = root.read("/device/pinkey");
  ASSERT_EQ(pin_set("bob", "1357"), PIN_OK);
  // A new key here would invalidate the PINs already stored, as their digests depend on it.
  EXPECT_EQ(root.read("/device/pinkey"), key);
  // The same PIN of another user, or on another device, has another digest.
  char a[65], b[65], c[65];
  ASSERT_TRUE(pin_digest("ada", "2580", a, false));
  ASSERT_TRUE(pin_digest("bob", "2580", b, false));
  EXPECT_STRNE(a, b);
  // This key also has 32 bytes, so it is accepted as valid and only its content differs.
  root.write("/device/pinkey", std::string(32, 'k'));
  ASSERT_TRUE(pin_digest("ada", "2580", c, false));
  EXPECT_STRNE(a, c);
  EXPECT_EQ(std::string(a).size(), 64u);
}

TEST_F(PinFixture, DefaultRounds) {
  // Without the file the rounds fall back to 8192, the same default as for passwords.
  root.remove("/etc/login.conf");
  ASSERT_EQ(pin_set("ada", "2580"), PIN_OK);
  EXPECT_EQ(line_of("ada").stored.substr(0, 12), "$ivra1$8192$");
  EXPECT_EQ(pin_verify("ada", "2580", nullptr), PIN_OK);
}

TEST_F(PinFixture, DamagedKeyIsReportedNeverReplaced) {
  ASSERT_EQ(pin_set("ada", "2580"), PIN_OK);
  // One byte short of the 32 a key must have.
  const std::string damaged(31, 'd');
  root.write("/device/pinkey", damaged);
  // The attempt is counted before the digest is made.
  EXPECT_EQ(pin_verify("ada", "2580", nullptr), PIN_ERROR);
  // The count is saved first, so even an attempt that ends in an error leaves its mark on the
  // line.
  EXPECT_EQ(line_of("ada").failures, 1u);
  EXPECT_EQ(pin_set("bob", "1357"), PIN_ERROR);
  EXPECT_EQ(pin_change("ada", "2580", "1357"), PIN_ERROR);
  // The damaged file stays as it is. Writing a fresh key over it would end all chance of verifying
  // the stored PINs.
  EXPECT_EQ(root.read("/device/pinkey"), damaged);
  root.remove("/device/pinkey");
  // A directory where the key belongs is an error as well, not a reason to make a new key.
  root.mkdir("/device/pinkey");
  EXPECT_EQ(pin_set("bob", "1357"), PIN_ERROR);
  EXPECT_FALSE(root.exists("/device/pinkey.new"));
  // The refused calls for bob added no line, so ada's is the only one.
  EXPECT_EQ(lines().size(), 1u);
}

// ---- wrong attempts -----------------------------------------------------------

TEST_F(PinFixture, BackOffLockAndReset) {
  ASSERT_EQ(pin_set("ada", "2580"), PIN_OK);
  // The first four failures have a delay of 0, so the lock ends at the moment of the attempt. The
  // clock stands still here, which makes that EPOCH.
  for (u64 n = 1; n <= 4; n++) {
    EXPECT_EQ(pin_verify("ada", "0000", nullptr), PIN_WRONG) << n;
    EXPECT_EQ(line_of("ada").failures, n);
    EXPECT_EQ(line_of("ada").locked_until, EPOCH);
  }
  EXPECT_EQ(pin_verify("ada", "0000", nullptr), PIN_WRONG);
  EXPECT_EQ(line_of("ada").locked_until, EPOCH + 60);
  // Locked: refused with the seconds left, and not counted.
  advance(15);
  u64 left = 0, failures = 0;
  // Even the right PIN is refused during a lock, and it is not compared: 60 - 15 leaves 45
  // seconds.
  EXPECT_EQ(pin_verify("ada", "2580", &left), PIN_LOCKED);
  EXPECT_EQ(left, 45u);
  EXPECT_EQ(pin_status("ada", &failures, &left), PIN_LOCKED);
  EXPECT_EQ(failures, 5u);
  EXPECT_EQ(pin_change("ada", "2580", "1357"), PIN_LOCKED);
  EXPECT_EQ(pin_remove_verified("ada", "2580"), PIN_LOCKED);
  EXPECT_EQ(line_of("ada").failures, 5u);
  // Each later failure locks for twice as long.
  const u64 locks[] = {120, 240, 480, 960};
  // What remains of the first lock after the 15 seconds already spent.
  u64 wait = 45;
  for (u64 lock : locks) {
    // The clock lands exactly on the end of the lock. The attempt must be heard there, so the end
    // itself is no longer locked.
    advance(wait);
    EXPECT_EQ(pin_verify("ada", "1111", nullptr), PIN_WRONG);
    Line l = line_of("ada");
    // Each lock is measured from its own attempt, as last_time is set together with it.
    EXPECT_EQ(l.locked_until - l.last_time, lock);
    wait = lock;
  }
  EXPECT_EQ(line_of("ada").failures, 9u);
  // One second before the end of the 960 the lock still holds; the next second opens it.
  advance(959);
  EXPECT_EQ(pin_verify("ada", "2580", &left), PIN_LOCKED);
  EXPECT_EQ(left, 1u);
  advance(1);
  EXPECT_EQ(pin_verify("ada", "2580", nullptr), PIN_OK);
  Line l = line_of("ada");
  // A success clears the count and the lock together, so a later mistake starts from one again.
  EXPECT_EQ(l.failures, 0u);
  EXPECT_EQ(l.locked_until, 0u);
  expect_clean_files();
}

TEST_F(PinFixture, TenthFailureBlocks) {
  ASSERT_EQ(pin_set("ada", "2580"), PIN_OK);
  for (int n = 1; n <= 10; n++) {
    // 1000 seconds is more than the longest lock of 960, so each attempt is counted and none is
    // refused as locked.
    advance(1000);
    ASSERT_EQ(pin_verify("ada", "9999", nullptr), PIN_WRONG) << n;
  }
  // The tenth failure adds no delay. What stops further attempts is the count itself, so waiting
  // does not help.
  EXPECT_EQ(line_of("ada").locked_until, line_of("ada").last_time);
  advance(100000);
  const std::string before = root.read("/etc/pin");
  EXPECT_EQ(pin_verify("ada", "2580", nullptr), PIN_BLOCKED);
  EXPECT_EQ(pin_change("ada", "2580", "1357"), PIN_BLOCKED);
  EXPECT_EQ(pin_remove_verified("ada", "2580"), PIN_BLOCKED);
  EXPECT_EQ(pin_status("ada", nullptr, nullptr), PIN_BLOCKED);
  // Blocked calls write nothing: neither the count nor the time of the last change moves.
  EXPECT_EQ(root.read("/etc/pin"), before);
}

TEST_F(PinFixture, ClockSetBackDoesNotShortenALock) {
  ASSERT_EQ(pin_set("ada", "2580"), PIN_OK);
  // Five failures bring the lock of 60 seconds on which the rest of the test relies.
  for (int n = 0; n < 5; n++) pin_verify("ada", "0000", nullptr);
  // With the clock a day back, the plain difference would be 86400 + 60 seconds. The answer is
  // held to the 60 the lock was made for.
  host_config()->clock_epoch = (int64_t)EPOCH - 86400;
  u64 left = 0;
  EXPECT_EQ(pin_status("ada", nullptr, &left), PIN_LOCKED);
  EXPECT_EQ(left, 60u);
  host_config()->clock_epoch = 86400 * 30;  // an unreadable clock keeps the lock too
  EXPECT_EQ(pin_verify("ada", "2580", &left), PIN_LOCKED);
  // clock_now gives 0 for this epoch, yet the lock stays in force and reports its full length.
  EXPECT_EQ(left, 60u);
}

// ---- change and removal -------------------------------------------------------

TEST_F(PinFixture, Change) {
  // No PIN yet: the old PIN is ignored.
  EXPECT_EQ(pin_change("ada", "whatever", "2580"), PIN_OK);
  // A wrong old PIN counts as a failed attempt just as in pin_verify, so changing cannot be used
  // to guess without limit.
  EXPECT_EQ(pin_change("ada", "1357", "4682"), PIN_WRONG);
  EXPECT_EQ(line_of("ada").failures, 1u);
  EXPECT_EQ(pin_change("ada", "2580", "4682"), PIN_OK);
  EXPECT_EQ(pin_verify("ada", "4682", nullptr), PIN_OK);
  EXPECT_EQ(pin_verify("ada", "2580", nullptr), PIN_WRONG);
  // Once a PIN exists, a null old PIN is a wrong one; only a user without a PIN may leave it out.
  EXPECT_EQ(pin_change("ada", nullptr, "4682"), PIN_WRONG);
  // A new PIN that breaks the rules is refused before anything is read.
  root.remove("/etc/pin");
  // A directory in place of the table makes reading it fail. PIN_RULES for "1234" thus shows that
  // the rules come first, and "8642", which keeps them, gets as far as the error.
  root.mkdir("/etc/pin");
  EXPECT_EQ(pin_change("ada", "4682", "1234"), PIN_RULES);
  EXPECT_EQ(pin_change("ada", "4682", "8642"), PIN_ERROR);
}

TEST_F(PinFixture, RemoveVerified) {
  // No PIN: nothing to remove and nothing written.
  EXPECT_EQ(pin_remove_verified("ada", "2580"), PIN_OK);
  // The call returns success without creating the table.
  EXPECT_FALSE(root.exists("/etc/pin"));
  // ada is placed between two others, so the removal must close the gap and keep the order of the
  // rest.
  ASSERT_EQ(pin_set("carl", "1357"), PIN_OK);
  ASSERT_EQ(pin_set("ada", "2580"), PIN_OK);
  ASSERT_EQ(pin_set("bea", "4682"), PIN_OK);
  EXPECT_EQ(pin_remove_verified("ada", "1111"), PIN_WRONG);
  EXPECT_EQ(pin_remove_verified("ada", "2580"), PIN_OK);
  auto ls = lines();
  ASSERT_EQ(ls.size(), 2u);
  EXPECT_EQ(ls[0].user, "carl");
  EXPECT_EQ(ls[1].user, "bea");
  EXPECT_EQ(pin_status("ada", nullptr, nullptr), PIN_NONE);
  expect_clean_files();
}

// The user on the first line removes their PIN as any other user does; a
// removal reports success only when the line is gone.
TEST_F(PinFixture, RemovalFromTheFirstLineAndRemovalsThatFail) {
  ASSERT_EQ(pin_set("ada", "2580"), PIN_OK);
  ASSERT_EQ(pin_set("bea", "4682"), PIN_OK);
  ASSERT_EQ(lines()[0].user, "ada");
  EXPECT_EQ(pin_remove_verified("ada", "2580"), PIN_OK);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0].user, "bea");
  EXPECT_EQ(pin_status("ada", nullptr, nullptr), PIN_NONE);
  ASSERT_EQ(pin_set("carl", "1357"), PIN_OK);
  // pin_remove asks for no PIN, unlike pin_remove_verified.
  EXPECT_TRUE(pin_remove("bea"));
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0].user, "carl");
  expect_clean_files();

  // The table cannot be saved: nothing is removed, and removal says so.
  root.mkdir("/etc/pin.new");
  EXPECT_FALSE(pin_remove("carl"));
  root.remove("/etc/pin.new");
  EXPECT_EQ(pin_status("carl", nullptr, nullptr), PIN_OK);

  // The PIN is right and counted, but the save that removes the line fails
  // (its final rename, the third of the call).
  u64 renames = 0;
  {
    // Counts the renames that start from "pin.new", which is the second argument of renameat. The
    // first two go through; the third is answered with an I/O error in place of the real call.
    SyscallGate gate([&](long nr, const long* a, long* result) {
      if (nr != SYS_renameat || strcmp((const char*)a[1], "pin.new") != 0 || ++renames != 3) return false;
      *result = -EIO;
      return true;
    });
    EXPECT_EQ(pin_remove_verified("carl", "1357"), PIN_ERROR);
  }
  // Exactly three shows that the failure hit the last save and that no further rename was tried
  // after it.
  EXPECT_EQ(renames, 3u);
  EXPECT_EQ(pin_status("carl", nullptr, nullptr), PIN_OK);
  // The line is not only present but usable: the failed save left the stored text intact.
  EXPECT_EQ(pin_verify("carl", "1357", nullptr), PIN_OK);
  expect_clean_files();
}

TEST_F(PinFixture, DuplicateLinesKeepOnlyTheFirst) {
  ASSERT_EQ(pin_set("ada", "2580"), PIN_OK);
  const std::string first = root.read("/etc/pin");
  const std::string stored = line_of("ada").stored;
  // The duplicate stands after the valid line and has a different stored text, so it is visible
  // which of the two survives.
  root.write("/etc/pin", "x:$y:0:0:0\n" + first + "ada:$dup:0:0:0\nz:$w:0:0:0\n");
  // A successful verification saves the table, and that save drops the second ada line while x and
  // z keep their places.
  EXPECT_EQ(pin_verify("ada", "2580", nullptr), PIN_OK);
  auto ls = lines();
  ASSERT_EQ(ls.size(), 3u);
  EXPECT_EQ(ls[0].user, "x");
  EXPECT_EQ(ls[1].user, "ada");
  EXPECT_EQ(ls[1].stored, stored);
  EXPECT_EQ(ls[2].user, "z");
  EXPECT_TRUE(pin_remove("ada"));
  EXPECT_EQ(lines().size(), 2u);
}

// ---- limits and refusals ------------------------------------------------------

TEST_F(PinFixture, NameAndPinLengthLimits) {
  // The limit is on the name and PIN together: 50 + 4 = 54 bytes is one too many, and a name of 61
  // is too long by itself.
  const std::string u49(49, 'u'), u50(50, 'u'), u61(61, 'u');
  EXPECT_EQ(pin_set(u49.c_str(), "2580"), PIN_OK);  // 49 + 4 = 53 bytes
  EXPECT_EQ(pin_set(u50.c_str(), "2580"), PIN_ERROR);
  EXPECT_EQ(pin_set(u61.c_str(), "2580"), PIN_ERROR);
  // The longest PIN allowed, 12 digits. It keeps the rules because 9 to 0 breaks the run.
  EXPECT_EQ(pin_set("ada", "123456789013"), PIN_OK);
  EXPECT_EQ(lines().size(), 2u);
}

TEST_F(PinFixture, NamesThatWouldBreakARecord) {
  root.write("/etc/pin", "ada:$x:0:0:0\n");
  // ":" separates fields and a newline separates records. The first name, written as it is, would
  // become a line for ada followed by one for root.
  for (const char* user : {"ada:$y:0:0:0\nroot", "a:b", "a\nb", ""}) {
    EXPECT_EQ(pin_set(user, "2580"), PIN_ERROR);
    EXPECT_EQ(pin_change(user, "2580", "1357"), PIN_ERROR);
    EXPECT_EQ(pin_remove_verified(user, "2580"), PIN_ERROR);
    EXPECT_EQ(pin_status(user, nullptr, nullptr), PIN_ERROR);
  }
  EXPECT_EQ(root.read("/etc/pin"), "ada:$x:0:0:0\n");
  // The names are refused before the device key is needed, so none has been created.
  EXPECT_FALSE(root.exists("/device/pinkey"));
}

TEST_F(PinFixture, UnreadableTableIsAnErrorThatChangesNothing) {
  EXPECT_EQ(pin_status("ada", nullptr, nullptr), PIN_NONE);  // no file: empty table
  root.mkdir("/etc/pin");
  EXPECT_EQ(pin_status("ada", nullptr, nullptr), PIN_ERROR);
  EXPECT_EQ(pin_set("ada", "2580"), PIN_ERROR);
  EXPECT_FALSE(pin_remove("ada"));
  EXPECT_TRUE(root.exists("/etc/pin"));
  root.remove("/etc/pin");
  // The link points to itself, so it can never be opened as a file. That must count as an error
  // and not as an empty table.
  ASSERT_EQ(symlink("pin", root.host_path("/etc/pin").c_str()), 0);
  EXPECT_EQ(pin_set("ada", "2580"), PIN_ERROR);
  EXPECT_EQ(pin_change("ada", "", "2580"), PIN_ERROR);
  char target[16] = {};
  // The link is still a link, so the failed calls did not put a new table in its place.
  EXPECT_GT(readlink(root.host_path("/etc/pin").c_str(), target, sizeof target - 1), 0);
  EXPECT_FALSE(root.exists("/etc/pin.new"));
  EXPECT_FALSE(root.exists("/etc/pin.old"));
}

TEST_F(PinFixture, TableSizeLimits) {
  // Each filler line has 103 bytes. 39 of them make 4017, and the last line adds 69 letters and a
  // newline to reach 4087.
  std::string filler = "# " + std::string(100, 'f') + "\n";
  std::string table;
  while (table.size() + filler.size() < 4087) table += filler;
  table += std::string(4087 - table.size() - 1, 'g') + "\n";
  ASSERT_EQ(table.size(), 4087u);
  root.write("/etc/pin", table);
  EXPECT_EQ(pin_status("ada", nullptr, nullptr), PIN_NONE);
  // Loaded, but no room is left for one more line: nothing is saved.
  EXPECT_EQ(pin_set("ada", "2580"), PIN_ERROR);
  EXPECT_EQ(root.read("/etc/pin"), table);
  // One byte more, 4088 in all, and the table is no longer loaded: an error, where the size before
  // gave PIN_NONE.
  root.write("/etc/pin", table + "h");
  EXPECT_EQ(pin_status("ada", nullptr, nullptr), PIN_ERROR);
  // A NUL in the table would hide what follows it.
  root.write("/etc/pin", std::string("a:$x:0:0:0\n\0b:$y:0:0:0\n", 23));
  // The length of 23 keeps the NUL inside the string. The whole table is refused, even though the
  // line of a stands before the NUL.
  EXPECT_EQ(pin_status("a", nullptr, nullptr), PIN_ERROR);
  EXPECT_FALSE(root.exists("/etc/pin.new"));
}

TEST_F(PinFixture, FailedSaveStopsTheAttempt) {
  ASSERT_EQ(pin_set("ada", "2580"), PIN_OK);
  const std::string before = root.read("/etc/pin");
  root.mkdir("/etc/pin.new");  // the side file cannot be made
  // The attempt has to be saved as counted before the PIN is checked. If that save fails, even the
  // right PIN gets no answer, or guesses could go uncounted.
  EXPECT_EQ(pin_verify("ada", "2580", nullptr), PIN_ERROR);
  EXPECT_EQ(pin_change("ada", "2580", "1357"), PIN_ERROR);
  EXPECT_EQ(pin_remove_verified("ada", "2580"), PIN_ERROR);
  EXPECT_EQ(root.read("/etc/pin"), before);
  EXPECT_FALSE(root.exists("/etc/pin.old"));
}

TEST_F(PinFixture, InterruptedReplacementIsRecovered) {
  ASSERT_EQ(pin_set("ada", "2580"), PIN_OK);
  // Only pin.old is left, as when a replacement stops after moving the table aside and before
  // putting the new one in place.
  ASSERT_EQ(rename(root.host_path("/etc/pin").c_str(), root.host_path("/etc/pin.old").c_str()), 0);
  // The PIN is still there: it can neither be skipped nor replaced unasked.
  EXPECT_EQ(pin_status("ada", nullptr, nullptr), PIN_OK);
  // On an empty table the old PIN would be ignored and the change would succeed. PIN_WRONG shows
  // that the table was found in pin.old.
  EXPECT_EQ(pin_change("ada", "1111", "1357"), PIN_WRONG);
  EXPECT_EQ(pin_verify("ada", "2580", nullptr), PIN_OK);
  expect_clean_files();
}

TEST_F(PinFixture, SecretsStayOutOfOutputAndFiles) {
  testing::internal::CaptureStdout();
  ASSERT_EQ(pin_set("ada", "2580"), PIN_OK);
  EXPECT_EQ(pin_verify("ada", "1111", nullptr), PIN_WRONG);
  EXPECT_EQ(pin_change("ada", "2580", "4682"), PIN_OK);
  EXPECT_EQ(pin_remove_verified("ada", "4682"), PIN_OK);
  ASSERT_EQ(pin_set("ada", "2580"), PIN_OK);
  // The capture covers setting, a wrong attempt, changing and removing, and none of them may print
  // anything.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  char digest[65];
  // The device key already exists, so this repeats the digest that pin_set made for the same user
  // and PIN.
  ASSERT_TRUE(pin_digest("ada", "2580", digest, false));
  EXPECT_EQ(root.read("/etc/pin").find(digest), std::string::npos);
  // The colon in front matters: the hex digits of the stored text could contain 2580 by chance,
  // but a PIN kept as a field would follow a colon.
  EXPECT_EQ(root.read("/etc/pin").find(":2580"), std::string::npos);
}

}  // namespace
