// Shared set-up of the appearance tests: a fresh root and a settable clock.
#pragma once
#include <string>

#include "host/host.h"
#include "tests/support/temp_root.h"

// Puts the virtual clock at a minute of the day (UTC, zone 0).
inline void set_clock_minute(int minute_of_day) {
  HostConfig* c = host_config();
  c->clock_virtual = true;
  c->zone_minutes = 0;
  c->zone_flags = 0;
  const int64_t day = 1700000000 / 86400 * 86400;  // a midnight
  c->clock_epoch = day + minute_of_day * 60 - (int64_t)(host_clock_ms() / 1000);
}

inline std::string hex6(unsigned long long c) {
  char buf[16];
  static const char* d = "0123456789abcdef";
  for (int i = 0; i < 6; i++) buf[i] = d[(c >> (20 - 4 * i)) & 0xF];
  buf[6] = 0;
  return buf;
}
