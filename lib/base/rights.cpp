/*
 * Looks up right names and idle times in two tables indexed by position, and searches the second
 * one backwards for the choice nearest to a number of seconds.
 */
#include "lib/base/rights.h"

namespace {

// Entry i names bit i, so "camera" answers to 1 << 1 = 2; reordering would give existing masks
// other names.
constexpr const char* RIGHT_NAMES[RIGHT_COUNT] = {
    "mic",    "camera",     "net",   "fs.home",  "notify",       "clipboard.read", "clipboard.write",
    "audio.play", "location", "contacts", "phone", "window.float", "hotkey",
};

constexpr u64 IDLE_SECONDS[LOCK_IDLE_CHOICES + 1] = {0, 60, 120, 300, 600, 900, 1800};

}  // namespace

const char* right_name(u64 bit) {
  for (u64 i = 0; i < RIGHT_COUNT; i++)
    if (bit == (u64)1 << i) return RIGHT_NAMES[i];
  return nullptr;
}

const char* right_name_at(u64 index) { return index < RIGHT_COUNT ? RIGHT_NAMES[index] : nullptr; }

u64 lock_idle_seconds(u64 choice) {
  return choice >= 1 && choice <= LOCK_IDLE_CHOICES ? IDLE_SECONDS[choice] : 0;
}

u64 lock_idle_choice(u64 seconds) {
  if (seconds == 0) return 0;
  u64 best = 1;
  u64 best_diff = ~(u64)0;
  for (u64 c = 1; c <= LOCK_IDLE_CHOICES; c++) {
    u64 s = IDLE_SECONDS[c];
    // Subtracts the smaller from the larger, since unsigned values would wrap. For 200 seconds the
    // differences 140, 80, 100 pick choice 2.
    u64 diff = s > seconds ? s - seconds : seconds - s;
    if (diff < best_diff) {  // strictly smaller: a tie keeps the smaller choice
      best = c;
      best_diff = diff;
    }
  }
  return best;
}
