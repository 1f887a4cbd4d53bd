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

// On entry: true when the values are to be read now, before the frame.
bool in_force_enter(InForceLater* s);
// Every pass while the page is current: true once its frame is drawn and
// the values are due; the page then reads them and hands the result on to
// in_force_read.
bool in_force_due(InForceLater* s);
// After a read: remembers it, says a service too slow to tell the values on
// the status line, and lays the page out again when the values (`changed`)
// or the status line changed.
void in_force_read(InForceLater* s, BusResult r, bool changed, bool before_frame);
