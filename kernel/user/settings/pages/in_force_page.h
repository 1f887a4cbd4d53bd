// A page that shows at once the values it last read from the settings
// service, and asks for the values in force once that frame is drawn: the
// page appears without waiting for the service, and changes only when the
// values in force changed meanwhile. A page that has not read them yet reads
// them before its first frame.
#pragma once
#include "lib/base/bus_client.h"

struct InForceLater {
  bool known;  // the values were read from the service (or the file) once
  bool due;    // the page's frame goes out first, then they are read
};

// The page's values are one record that `load` fills (at most
// IN_FORCE_RECORD_MAX bytes). Entry reads them before the frame the first
// time; the tick, every pass while the page is current, reads them once the
// frame is drawn and lays the page out again when the record changed. A
// service too slow to tell them (BUS_TIMEOUT) is said on the status line.
constexpr u64 IN_FORCE_RECORD_MAX = 4096;
void in_force_enter_record(InForceLater* s, BusResult (*load)());
void in_force_tick_record(InForceLater* s, BusResult (*load)(), const void* record, u64 size);
