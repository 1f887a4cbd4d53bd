// The client of the settings service on the endpoint "travin.bus".
//
// A page composes a text request (a command line, then key=value lines),
// calls `bus_call` and reads the answer by line or by key. The first answer
// line tells the outcome: "ok..." done, "co..." ("confirm <id>") the service
// wants a confirmation first, anything else refused.
#pragma once
#include "lib/base/bus_frame.h"
#include "lib/base/bus_request.h"
#include "lib/base/types.h"

constexpr u64 BUS_ANSWER_CAP = 8192;  // 8191 answer bytes and a NUL
constexpr u64 BUS_OWN_NAME_CAP = 24;
constexpr u64 BUS_CALL_TIMEOUT = 300;  // ticks of 10 ms; what every caller passes
constexpr const char* BUS_SERVICE_NAME = "travin.bus";
constexpr const char* BUS_OWN_PREFIX = "r.";

// Results of `bus_call`.
enum BusResult : u64 {
  BUS_OK = 0,
  BUS_REFUSED = 1,
  BUS_CONFIRM = 2,
  BUS_NO_BUS = 3,   // the service is absent: no connection, or the request could not be sent
  BUS_TIMEOUT = 4,  // the request went out but no whole answer came in time: the service may
                    // still carry it out, so it is neither done nor refused
};

// `BusClient`: the program-wide connection.
struct BusClient {
  bool connected;
  i64 service;                      // handle of "travin.bus"
  char own_name[BUS_OWN_NAME_CAP];  // "r." and the process id
};

// `BusAnswer`: the concatenated payloads of the last call's reply frames.
struct BusAnswer {
  char text[BUS_ANSWER_CAP];
  u64 length;
  bool cut;  // bytes past the capacity were dropped
};

bool bus_connect();
// Empties the request and adds the command and a newline. The command ends at
// its first newline, so it is always exactly one line.
void bus_begin(const char* command);
// Adds the key, "=", the value up to its NUL or first newline, and a newline.
// The key, too, ends at a newline.
void bus_add_pair(const char* key, const char* value);
// Sends the request and collects the answer for at most `timeout` ticks:
// BUS_OK, BUS_REFUSED, BUS_CONFIRM, BUS_NO_BUS or BUS_TIMEOUT. A request that
// overflowed its buffer is not sent (BUS_NO_BUS). An answer longer than the
// buffer is kept cut at BUS_ANSWER_CAP - 1 bytes and classified by its first
// line. Every request carries a fresh id and only frames of that id are
// taken, so a late answer to an earlier request is never read as this one's.
BusResult bus_call(u64 timeout);

// ---- Pipelined calls ---------------------------------------------------------
//
// A page that needs several answers sends every request first and then
// collects the answers in one wait: the service works through them while the
// page waits once. Each request of the batch keeps its own id and answer
// slot; a frame is taken only for the slot whose id it carries, so answers
// may come in any order, and an answer to a request of an earlier batch (or
// an earlier call) is never taken for one of this batch.
constexpr u64 BUS_BATCH_MAX = 8;

// Empties the batch (the answers of the batch before are forgotten).
void bus_batch_begin();
// Sends the request composed with bus_begin and bus_add_pair as the batch's
// next one; its slot (0, 1, ...). A request that cannot go out (overflowed,
// no service, the batch full) gets its slot too, and its result is then
// BUS_NO_BUS.
u64 bus_batch_send();
// Waits at most `timeout` ticks in all until every request sent has its
// whole answer. A request with no whole answer by then is BUS_TIMEOUT.
void bus_batch_collect(u64 timeout);
// The result of slot `slot` (BUS_NO_BUS for a slot never filled); its answer
// becomes the one bus_answer, bus_answer_value and bus_answer_line read.
BusResult bus_batch_take(u64 slot);

const char* bus_answer();
u64 bus_answer_length();
// True when the last call's answer was longer than the buffer and was cut.
bool bus_answer_cut();
// The value of the first answer line that begins with the key and "=".
bool bus_answer_value(const char* key, char* out, u64 cap);
// Line n (from 0) of the answer without its newline.
bool bus_answer_line(u64 n, char* out, u64 cap);
