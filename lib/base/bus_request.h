// The request text of the bus client and the request ids.
//
// One program-wide request buffer: a command line, then key=value lines, each
// ended by a newline. A request that grows past its capacity is marked as
// overflowed, and the client refuses to send it rather than send it cut.
#pragma once
#include "lib/base/types.h"

constexpr u64 BUS_REQUEST_CAP = 16384;  // 16383 text bytes and a NUL

// `BusRequest`: the request text, always followed by a NUL.
struct BusRequest {
  char text[BUS_REQUEST_CAP];
  u64 length;
  bool overflow;  // a byte was dropped since the last clear
};

void bus_request_clear();
// Appends the byte while the text holds fewer than 16383 bytes; otherwise the
// byte is dropped and the request marked as overflowed.
void bus_request_add_char(u8 byte);
void bus_request_add_bytes(const void* bytes, u64 count);
void bus_request_add_text(const char* text);
void bus_request_add_line(const char* text);
const char* bus_request_text();
u64 bus_request_length();
bool bus_request_overflowed();

// The next request id (callers keep the low 32 bits). Drawn from the kernel's
// random source; the low 32 bits never repeat those of the id before.
u64 bus_request_id();
