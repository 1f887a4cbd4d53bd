// The single-key requests to the settings service that pages other than the
// system page make (display brightness, the network address), the bus status
// line that tells their outcome, and the confirmation an answer may leave
// pending.
#pragma once
#include "lib/base/bus_client.h"
#include "lib/base/text.h"
#include "lib/base/types.h"

constexpr u64 BUS_PENDING_KEY_CAP = 40;  // 39 bytes of the request's detail
constexpr u64 BUS_ANSWER_LINE_CAP = 160;

struct BusRequestState {
  char status[STATUS_LINE_CAP];  // the bus status line
  u64 pending_id;                // the confirmation the service asked for; 0 none
  char pending_key[BUS_PENDING_KEY_CAP];
};
extern BusRequestState bus_requests;

// The bus status line for a result: ok, refused (with the first answer
// line), confirmation wanted (its id becomes pending), no bus; a refusal that
// names "use_dialog" asks through the service's own dialog.
void bus_answer_show(BusResult result, const char* detail);
// "call settings.set" with the key and the value, the answer shown. BUS_NO_BUS
// without a status when the client cannot connect, so that the caller falls
// back to its own file and its own message.
BusResult bus_set_key(const char* key, const char* value);
BusResult bus_set_key_number(const char* key, i64 value);
// "call settings.net.fixed" with ip, mask and, when not empty, gw.
BusResult net_fixed_request(const char* ip, const char* mask, const char* gw);
// Answers the pending confirmation; without one, says so and sends nothing.
void bus_confirm_pending();
