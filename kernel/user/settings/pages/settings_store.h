// Storing a setting the way the lock, system, mouse and power pages do:
// through the settings service first ("call settings.set" with the pairs
// "key" and "value", answered within 300 ticks), and with the page's own file
// when the answer calls for it. Which answers lead to the file is the
// page's rule.
#pragma once
#include "lib/base/bus_client.h"
#include "lib/base/types.h"

enum StoreFileRule : u8 {
  // The file only when the service cannot be reached (no bus, or no whole
  // answer in time); a refusal or a request for confirmation stands.
  STORE_FILE_WHEN_UNREACHABLE = 0,
  // The file whenever the service did not answer "ok".
  STORE_FILE_UNLESS_OK = 1,
};

// Writes the page's own file whole; true when every byte was written. The
// word is the writer's own (the value, or 0).
using StoreFileWriter = bool (*)(u64 user);

struct StoreOutcome {
  BusResult bus;      // the service's answer; BUS_NO_BUS also when it could not be reached
  bool connected;     // the bus client was connected, so the request went out
  bool file_tried;    // the rule sent the value to the file
  bool file_written;
  bool stored;        // the service answered "ok", or the file was written
};

// One "call settings.set" request; BUS_NO_BUS when the client cannot connect.
BusResult settings_set(const char* key, const char* value);
// The file step alone, for a page whose request is its own: by the rule and
// the service's answer.
StoreOutcome settings_store_after(BusResult bus, bool connected, StoreFileRule rule, StoreFileWriter write_file,
                                  u64 user);
// The request and then the file step.
StoreOutcome settings_store(const char* key, const char* value, StoreFileRule rule, StoreFileWriter write_file,
                            u64 user);
// The same with the value in decimal.
StoreOutcome settings_store_number(const char* key, u64 value, StoreFileRule rule, StoreFileWriter write_file,
                                   u64 user);

// The status texts of a page that stores this way, by outcome.
struct StoreStatusKeys {
  const char* saved;    // the service answered "ok", or the file was written
  const char* refused;  // the service refused; nothing was written
  const char* asked;    // the service wants the change confirmed first; nothing was written
  const char* failed;   // the service could not be reached and the file could not be written
};
const char* settings_store_status(const StoreOutcome& o, const StoreStatusKeys& keys);
