// The plain requests to the settings service: the system page's list of the
// service's keys in eight areas, setting a key (the system page, and the
// network, display and update pages through the same path), storing the
// language, asking for a fixed address, one-line commands, confirming what
// the service asked to confirm, and undo. The outcome of the last request is
// the bus status line, which the system and update pages show.
//
// Every request waits 300 ticks (3 s) for its answer: 0 ok, 1 refused, 2 a
// confirmation wanted, 3 no bus, 4 no answer in time (not confirmed: the
// service may still carry the request out, so no page falls back to its own
// file then).
#pragma once
#include "lib/base/bus_client.h"
#include "lib/base/text.h"
#include "lib/base/types.h"

constexpr u64 BUS_LIST_TEXT = 4096;
constexpr u64 BUS_KEYS = 32;
constexpr u64 BUS_KEY_SLOT = 32;  // a key of at most 31 bytes and its NUL
constexpr u64 BUS_VALUE_CAP = 64;  // text field 32
constexpr u64 BUS_PENDING_KEY = 40;
constexpr u64 BUS_AREA_SLOT = 24;
constexpr u64 BUS_LIST_LINE = 240;    // an answer line of the list, read into this
constexpr u64 BUS_ANSWER_LINE = 160;  // the first answer line, as the status shows it
constexpr u64 BUS_LABEL_KEY = 64;
constexpr u64 BUS_COMMAND_CAP = 32;   // "confirm " and an id
constexpr u64 BUS_AREA_COUNT = 8;

// What the system page shows and the pages' requests leave behind.
struct SystemBusPage {
  // The system list (table 31): the column titles, then per key: key, value,
  // class, label, separated by tabs.
  char list_text[BUS_LIST_TEXT];
  char keys[BUS_KEYS][BUS_KEY_SLOT];
  // The service listed a key longer than its slot: it is shown, but picking
  // it sends nothing (a cut key would name another key).
  bool key_too_long[BUS_KEYS];
  u64 key_count;
  char status[STATUS_LINE_CAP];  // the bus status line
  // What the status line says, in words of no language: its key (none when
  // empty) and the detail after it, so that it can be said again.
  const char* status_key;
  char status_detail[STATUS_LINE_CAP];
  u64 pending_id;                // 0: no confirmation pending
  char pending_key[BUS_PENDING_KEY];
};
extern SystemBusPage system_bus;
// The value typed on the system page (text field 32).
extern char bus_value_text[BUS_VALUE_CAP];

// The service's keys afresh, every area asked at once.
void system_page_load();
// The key of list row `row`. BUS_KEY_PICKED with the key copied, else why
// not: no such row, or a key too long to be named.
enum BusKeyPick : u8 { BUS_KEY_PICKED = 0, BUS_KEY_NONE = 1, BUS_KEY_TOO_LONG = 2 };
BusKeyPick system_key_at(i64 row, char key[BUS_KEY_SLOT]);

// The bus status line: the key's text, a blank and the detail (none: the
// text alone); kept as key and detail. Composed again from them after a
// language switch.
void bus_status_set(const char* key, const char* detail);
void bus_status_retext();
// The bus status line for a request's result, with the detail; a
// confirmation the answer asks for becomes pending.
void bus_answer_show(BusResult result, const char* detail);
// Sets a key through the service and shows the answer; BUS_NO_BUS, with the
// status untouched, when the service cannot be reached (the caller writes its
// own file and says so).
BusResult bus_set_key(const char* key, const char* value);
BusResult bus_set_key_number(const char* key, i64 value);
// The system page's set: the picked key to the typed value (no connection
// test of its own: a missing bus shows as no bus).
void bus_set_value(const char* key, const char* value);
// Stores the language in the service and in the user's own locale file;
// true when stored. The service's answer into *result when it is not null
// (BUS_TIMEOUT: not stored here, though the service may still take it).
bool language_store(const char* code, BusResult* result = nullptr);
// Asks the service for a fixed address; BUS_NO_BUS with nothing shown when
// it cannot be reached. The gateway pair only when the gateway is given.
BusResult net_fixed_request(const char* ip, const char* mask, const char* gw);
// Confirms the pending confirmation; with none pending, says so and sends
// nothing.
void bus_confirm_pending();
// Asks the service to take back its last change.
void bus_undo();
// Sends a request of the command line alone and shows the answer.
void bus_send_command(const char* command, const char* detail);
