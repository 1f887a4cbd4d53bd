// App-right names and the screen lock's idle choices.
#include <gtest/gtest.h>

#include "lib/base/rights.h"

namespace {

// Checks two small lookups by value: the names of right bits, found by mask or by bit index, and
// the screen lock's idle times, found by choice or by a number of seconds.
TEST(Rights, NamesOfSingleBits) {
  const char* names[] = {"mic",        "camera",   "net",      "fs.home", "notify",       "clipboard.read", "clipboard.write",
                         "audio.play", "location", "contacts", "phone",   "window.float", "hotkey"};
  for (u64 i = 0; i < 13; i++) {
    EXPECT_STREQ(right_name((u64)1 << i), names[i]);
    EXPECT_STREQ(right_name_at(i), names[i]);
  }
  EXPECT_STREQ(right_name(32), "clipboard.read");
  // A name needs exactly one known bit: 3, 6 and 4097 have two, 8192 is bit 13, just past the last
  // name.
  const u64 none[] = {0, 3, 8192, 6, 0x8000000000000000ull, 4097};
  for (u64 v : none) EXPECT_EQ(right_name(v), nullptr) << v;
  EXPECT_EQ(right_name_at(13), nullptr);
  EXPECT_EQ(right_name_at(~(u64)0), nullptr);
}

TEST(LockIdle, ChoicesAndNearestChoice) {
  const u64 seconds[] = {0, 60, 120, 300, 600, 900, 1800};
  for (u64 c = 0; c <= 6; c++) EXPECT_EQ(lock_idle_seconds(c), seconds[c]);
  EXPECT_EQ(lock_idle_seconds(7), 0u);
  struct Case {
    u64 seconds, choice;
  };
  // A tie goes to the shorter time: 90 lies midway between 60 and 120 and gives 1. Only 0 gives
  // choice 0.
  const Case cases[] = {
      {0, 0},   {1, 1},   {60, 1},  {90, 1},  {91, 2},   {120, 2},  {210, 2},  {211, 3},
      {750, 4}, {751, 5}, {1350, 5}, {1351, 6}, {3600, 6}, {~(u64)0, 6},
  };
  for (const Case& c : cases) EXPECT_EQ(lock_idle_choice(c.seconds), c.choice) << c.seconds;
}

}  // namespace
