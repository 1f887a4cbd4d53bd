// Storing a setting the way the lock, system, mouse and power pages do:
// through the settings service first ("call settings.set" with the pairs
// "key" and "value", answered within 300 ticks), and with the page's own file
// when the answer calls for it. Which answers lead to the file is the
// page's rule; a service that took the request but did not answer in time is
// never one of them: it may still carry the change out, so the page says the
// change is not confirmed and leaves its file alone.
//
// Reading goes the same way round: the values in force come from the
// service, and the page's file stands in only for what the service did not
// give.
#pragma once
#include <span>

#include "lib/base/bus_client.h"
#include "lib/base/conf_rewrite.h"
#include "lib/base/types.h"

enum StoreFileRule : u8 {
  // The file only when the service is absent; a refusal or a request for
  // confirmation stands.
  STORE_FILE_WHEN_UNREACHABLE = 0,
  // The file whenever the service answered anything but "ok", or is absent.
  STORE_FILE_UNLESS_OK = 1,
};

// Rewrites the page's own file, keeping what it does not own; the word is
// the writer's own (the value, or 0).
using StoreFileWriter = ConfRewrite (*)(u64 user);

struct StoreOutcome {
  BusResult bus;        // the service's answer; BUS_NO_BUS also when it could not be reached
  bool connected;       // the bus client was connected, so the request went out
  bool file_tried;      // the rule sent the value to the file
  bool file_written;
  bool file_too_large;  // the file is over the rewrite limit and was left as it was
  bool stored;          // the service answered "ok", or the file was written
};

// One "call settings.set" request; BUS_NO_BUS when the client cannot connect.
BusResult settings_set(const char* key, const char* value);
// One "call settings.list" of an area into the batch begun (bus_batch_begin);
// the slot its answer is taken from.
u64 settings_list_send(const char* area);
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
  const char* saved;        // the service answered "ok", or the file was written
  const char* refused;      // the service refused; nothing was written
  const char* asked;        // the service wants the change confirmed first; nothing was written
  const char* failed;       // the service is absent and the file could not be written
  const char* unconfirmed;  // the service took the request but gave no answer in time; nothing was written
  const char* too_large;    // the service is absent and the file is too large to rewrite; nothing was written
};
const char* settings_store_status(const StoreOutcome& o, const StoreStatusKeys& keys);

// ---- The values in force ----------------------------------------------------

constexpr u64 STORE_VALUE_CAP = 64;  // a value the service gives, with its NUL
// Room for the service's values before the file's text.
constexpr u64 STORE_IN_FORCE_SERVICE = 1024;
constexpr u64 STORE_IN_FORCE_CAP = STORE_IN_FORCE_SERVICE + CONF_REWRITE_MAX + 1;

// A key of the service, the area that lists it, and the key ("name=") the
// page's file keeps it under.
struct StoreKey {
  const char* area;
  const char* bus_key;
  const char* file_key;
};

// The values in force as one text the page's file reader takes: a line of
// the file key and the value for every key the service gave, then the text
// of the page's own file (its first CONF_REWRITE_MAX bytes). The readers take
// a key's first occurrence, so the service's values stand and the file only
// fills in what the service did not give. One "call settings.list" for each
// run of keys of one area (at most BUS_BATCH_MAX runs), all sent before the
// first answer is read, so the page waits once. The result is BUS_OK when
// every area was listed, else the first other result, BUS_NO_BUS or
// BUS_TIMEOUT before a refusal. After a refusal the next area's answer is
// still read; after BUS_NO_BUS or BUS_TIMEOUT none is. No keys: the file
// alone, and the service is not asked.
BusResult settings_in_force(std::span<const StoreKey> keys, const char* path, char* text, u64 cap);
