// The host clock: real, virtual (time moves only when the program sleeps or
// a test advances it) or held (time moves only when the driving tool moves it
// on, while the program's sleeps and waits take real time), with the calendar
// and the time zone of call 1002.
#include <errno.h>
#include <time.h>

#include "host/host.h"
#include "host/host_internal.h"

namespace {
bool g_started = false;
timespec g_start_mono;
int64_t g_start_epoch;
uint64_t g_virtual_ms = 0;

void start() {
  if (g_started) return;
  g_started = true;
  clock_gettime(CLOCK_MONOTONIC, &g_start_mono);
  g_start_epoch = (int64_t)time(nullptr);
}

// Days since 1970-01-01 to a proleptic Gregorian date.
void civil_from_days(int64_t z, int64_t* y, int64_t* m, int64_t* d) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = yoe + era * 400 + (*m <= 2);
}
// Virtual and held time is the count kept here.
bool counted() { return host_config()->clock_virtual || host_config()->clock_held; }
}  // namespace

uint64_t host_clock_ms() {
  start();
  if (counted()) return g_virtual_ms;
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (uint64_t)((now.tv_sec - g_start_mono.tv_sec) * 1000 + (now.tv_nsec - g_start_mono.tv_nsec) / 1000000);
}

int64_t host_clock_epoch_now() {
  start();
  int64_t base = host_config()->clock_epoch ? host_config()->clock_epoch : g_start_epoch;
  return base + (int64_t)(host_clock_ms() / 1000);
}

void host_clock_advance_ms(uint64_t ms) {
  start();
  g_virtual_ms += ms;
}

void host_clock_use_real() {
  host_config()->clock_virtual = false;
  host_config()->clock_held = false;
}

int64_t host_clock_call(uint64_t selector) {
  HostConfig* c = host_config();
  if (selector == CLOCK_TICKS) return (int64_t)(host_clock_ms() / 10);
  if (selector == CLOCK_ZONE_MINUTES) return c->zone_minutes;
  if (selector == CLOCK_ZONE_FLAGS) return c->zone_flags;
  if (selector < CLOCK_YEAR || selector > CLOCK_SECOND) return -EINVAL;
  int64_t offset = c->zone_minutes * ((c->zone_flags & CLOCK_ZONE_WEST) ? -60 : 60);
  int64_t t = host_clock_epoch_now() + offset;
  int64_t days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
  int64_t secs = t - days * 86400;
  int64_t y, m, d;
  civil_from_days(days, &y, &m, &d);
  switch (selector) {
    case CLOCK_YEAR: return y;
    case CLOCK_MONTH: return m;
    case CLOCK_DAY: return d;
    case CLOCK_HOUR: return secs / 3600;
    case CLOCK_MINUTE: return secs / 60 % 60;
    default: return secs % 60;
  }
}

int64_t host_nanosleep(const struct timespec* req, struct timespec* rem) {
  if (!host_config()->clock_virtual) {
    return nanosleep(req, rem) == 0 ? 0 : -errno;
  }
  if (!req || req->tv_nsec < 0 || req->tv_nsec >= 1000000000 || req->tv_sec < 0) return -EINVAL;
  host_clock_advance_ms((uint64_t)req->tv_sec * 1000 + (uint64_t)req->tv_nsec / 1000000);
  if (rem) rem->tv_sec = rem->tv_nsec = 0;
  return 0;
}

int64_t host_clock_gettime(int64_t id, struct timespec* ts) {
  if (!ts) return -EFAULT;
  if (!counted()) return clock_gettime((clockid_t)id, ts) == 0 ? 0 : -errno;
  uint64_t ms = host_clock_ms();
  if (id == CLOCK_REALTIME) {
    ts->tv_sec = host_clock_epoch_now();
    ts->tv_nsec = (long)(ms % 1000) * 1000000;
  } else {
    ts->tv_sec = (time_t)(ms / 1000);
    ts->tv_nsec = (long)(ms % 1000) * 1000000;
  }
  return 0;
}
