// Two small vocabularies the pages show and store: the names of the app
// rights (single bits of a rights mask) and the screen lock's idle choices.
#pragma once
#include "lib/base/types.h"

constexpr u64 RIGHT_COUNT = 13;
constexpr u64 LOCK_IDLE_CHOICES = 6;  // choices 1..6; choice 0 stands for 0 seconds

// The right's name; null for 0, for a mask of several bits and for any bit
// that names no right.
const char* right_name(u64 bit);
// The name of right 0..12; null for any other index.
const char* right_name_at(u64 index);
// The seconds of choices 1..6; 0 for any other choice.
u64 lock_idle_seconds(u64 choice);
// 0 for 0 seconds; otherwise the choice whose seconds lie nearest, the
// smaller choice on a tie.
u64 lock_idle_choice(u64 seconds);
