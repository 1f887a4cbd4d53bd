// The gateway echo of the network page.
#include "lib/base/ping.h"
#include "lib/base/sys.h"

namespace {

constexpr u8 ICMP_ECHO_REPLY = 0;
constexpr u8 ICMP_ECHO_REQUEST = 8;

// Only an echo reply from the gateway to this very echo counts.
bool is_our_reply(const u8* reply, i64 n, u32 from, u32 gateway) {
  if (n < 8 || from != gateway) return false;
  return reply[0] == ICMP_ECHO_REPLY && reply[4] == PING_ID_HIGH && reply[5] == PING_ID_LOW &&
         reply[6] == PING_SEQ_HIGH && reply[7] == PING_SEQ_LOW;
}

}  // namespace

i64 ping_gateway_echo() {
  i64 gw = sys_call(KSYS_NET_INFO, NET_SEL_GATEWAY);
  if (sys_failed(gw) || gw == 0) return PING_NO_ANSWER;
  u32 gateway = (u32)gw;
  i64 s = ping_socket_open();
  if (ping_failed(s)) return PING_NO_ANSWER;
  // The checksum stays 0: the kernel's ICMP datagram socket completes it.
  u8 request[PING_REQUEST_SIZE] = {ICMP_ECHO_REQUEST, 0, 0, 0, PING_ID_HIGH, PING_ID_LOW, PING_SEQ_HIGH, PING_SEQ_LOW};
  u64 before = sys_clock_ticks();
  if (ping_failed(ping_send(s, request, sizeof request, gateway, 0))) {
    ping_close(s);
    return PING_NO_ANSWER;
  }
  u8 reply[PING_REPLY_CAP];
  for (u64 tries = 0; tries < PING_TRIES; tries++) {
    u32 from = 0;
    i64 r = ping_receive(s, reply, sizeof reply, &from);
    if (!ping_failed(r) && is_our_reply(reply, r, from, gateway)) {
      u64 now = sys_clock_ticks();
      ping_close(s);
      return (i64)((now - before) * 10);
    }
    sleep_ms(PING_TRY_GAP_MS);
  }
  ping_close(s);
  return PING_NO_ANSWER;
}
