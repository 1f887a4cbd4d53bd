/*
 * Turns the kernel's network counters and tables into the texts the network page shows. Traffic
 * samples become rates by comparison with the sample before, and two small rings smooth them; the
 * round trip is measured separately and kept beside them in net_samples. A refresh rewrites
 * net_texts from those samples and from fresh kernel calls, and a hash taken before and after it
 * tells the caller whether anything visible changed. The address checks at the end stand apart:
 * they work on typed text and touch none of this state.
 */
#include "kernel/user/settings/pages/network/net_data.h"

#include "kernel/user/settings/text_line.h"
#include "lib/base/ping.h"
#include "lib/base/sys.h"
#include "lib/base/text.h"

// valid starts at 0, so the first sample only sets a base, and the round trip starts as waiting
// until net_probe_rtt() has run once.
NetSamples net_samples = {0, 0, 0, 0, {0}, {0}, 0, 0, NET_RTT_WAITING};
NetPageTexts net_texts;

namespace {

constexpr u64 KIB = 1024;
constexpr u64 MIB = 1024 * 1024;
constexpr u64 GIB = 1024 * 1024 * 1024;
constexpr u64 HASH_START = 7;
constexpr u64 HASH_PRIME = 0x100000001b3ull;
constexpr u64 IPV4_TEXT_MAX = 19;

// Link states of selector 8.
constexpr i64 LINK_DISCONNECTED = 0;
constexpr i64 LINK_NO_ADDRESS = 1;
constexpr i64 LINK_NO_ROUTE = 2;

// Socket table columns.
constexpr u64 SOCK_IN_USE = 0;
constexpr u64 SOCK_OWNER = 1;
constexpr u64 SOCK_PROTOCOL = 3;
constexpr u64 SOCK_LOCAL_PORT = 4;
constexpr u64 SOCK_REMOTE = 5;
constexpr u64 SOCK_REMOTE_PORT = 6;
// Traffic table columns.
constexpr u64 TRAFFIC_A = 2;
constexpr u64 TRAFFIC_B = 3;
constexpr u64 TRAFFIC_IN_USE = 6;

i64 net_info(u64 selector) { return sys_call(KSYS_NET_INFO, selector); }

// A failed call and a true zero look the same here; texts that must tell them apart use net_info()
// and test the result.
u64 net_info_or_zero(u64 selector) {
  i64 r = net_info(selector);
  return sys_failed(r) ? 0 : (u64)r;
}

TextLine& size(TextLine& o, u64 bytes) {
  // The formatter writes straight into the buffer, so its end position has to go back into the
  // line, or the next append would overwrite the size.
  o.pos = format_size(o.buf, o.pos, o.cap, bytes);
  return o;
}

TextLine& address(TextLine& o, u32 a) {
  char dotted[20];
  text_append_ipv4(dotted, 0, a);
  return o.text(dotted);
}

// The tenth is cut, not rounded: 2047 bytes give whole 1 and tenth 1023 * 10 / 1024 = 9, so "1,9
// KiB". Below 1 KiB the count is printed without a fraction and with suffix_b, which carries its
// own unit. GiB is the largest unit, so beyond it only the whole part grows.
u64 scaled(char* buf, u64 pos, u64 cap, u64 b, const char* suffix_b, const char* suffix) {
  char t[48];
  u64 p;
  if (b < KIB) {
    p = text_append_decimal(t, 0, b);
    text_append(t, p, suffix_b);
  } else {
    u64 unit = b < MIB ? KIB : b < GIB ? MIB : GIB;
    const char* name = b < MIB ? " KiB" : b < GIB ? " MiB" : " GiB";
    // The tenth from a product that cannot overflow: whole part and remainder.
    u64 whole = b / unit;
    u64 tenth = (b % unit) * 10 / unit;
    p = text_append_decimal_comma(t, 0, whole, tenth);
    p = text_append(t, p, name);
    text_append(t, p, suffix);
  }
  return text_append_fit(buf, pos, cap, t);
}

// A NUL-terminated name from a kernel table whose column i is byte i.
void table_name(u64 table, u64 row, char out[NET_NAME_CAP]) {
  u64 n = 0;
  // Stops one byte short of the capacity to leave room for the NUL. A failed read comes back from
  // net_cell() as 0 and so ends the name as well.
  while (n < NET_NAME_CAP - 1) {
    u64 c = net_cell(table, row, n);
    if (c == 0) break;
    out[n++] = (char)c;
  }
  out[n] = 0;
}

// Both rings share one fill count, and slots fill from index 0, so the first n entries are the
// valid ones in whatever order they were written. Before the first push the average is 0.
u64 average(const u64* ring) {
  u64 n = net_samples.filled;
  if (n == 0) return 0;
  u64 sum = 0;
  for (u64 i = 0; i < n; i++) sum += ring[i];
  return sum / n;
}

u64 fold(u64 hash, const char* bytes, u64 count) {
  // The cast to u8 keeps bytes above 127 from being sign-extended into the upper bits of the hash.
  // The product wraps at 64 bits, which is intended in this kind of hash.
  for (u64 i = 0; i < count; i++) hash = (hash ^ (u8)bytes[i]) * HASH_PRIME;
  return hash;
}

}  // namespace

u64 format_rate(char* buf, u64 pos, u64 cap, u64 bps) { return scaled(buf, pos, cap, bps, " B/s", "/s"); }
u64 format_size(char* buf, u64 pos, u64 cap, u64 bytes) { return scaled(buf, pos, cap, bytes, " B", ""); }

// Takes Mbit/s, with 0 for unknown. 1000 gives "1 Gbit/s"; 2500 gives 2500 / 1000 = 2 and (2500 /
// 100) % 10 = 5, so "2,5 Gbit/s". Further digits are cut.
u64 format_link_speed(char* buf, u64 pos, u64 cap, u64 s) {
  if (s == 0) return text_append_fit(buf, pos, cap, msg_text("settings.net.unknown"));
  char t[48];
  u64 p;
  if (s < 1000) {
    p = text_append_decimal(t, 0, s);
    text_append(t, p, " Mbit/s");
  } else if (s % 1000 == 0) {
    p = text_append_decimal(t, 0, s / 1000);
    text_append(t, p, " Gbit/s");
  } else {
    p = text_append_decimal_comma(t, 0, s / 1000, (s / 100) % 10);
    text_append(t, p, " Gbit/s");
  }
  return text_append_fit(buf, pos, cap, t);
}

// A tick is 10 ms, hence the factor 100 for bytes per second: 5120 bytes in 200 ticks are 2560. A
// counter that went backwards gives 0, since the unsigned difference would be enormous.
u64 net_rate_between(u64 previous, u64 current, u64 ticks) {
  if (ticks == 0 || current < previous) return 0;
  return (current - previous) * 100 / ticks;
}

// Once NET_RING pairs are stored, each push overwrites the oldest one. Up and down must be pushed
// together because they share next and filled.
void net_rate_push(u64 up, u64 down) {
  NetSamples& s = net_samples;
  s.up_rates[s.next] = up;
  s.down_rates[s.next] = down;
  s.next = (s.next + 1) % NET_RING;
  if (s.filled < NET_RING) s.filled++;
}

u64 net_rate_average_up() { return average(net_samples.up_rates); }
u64 net_rate_average_down() { return average(net_samples.down_rates); }

void net_sample_traffic() {
  NetSamples& s = net_samples;
  i64 sent = net_info(NET_SEL_SENT);
  i64 received = net_info(NET_SEL_RECEIVED);
  u64 now = sys_clock_ticks();
  if (sys_failed(sent) || sys_failed(received)) {
    // A failed reading counts as no traffic and pulls the average down: 400, 400, 400 and 0
    // average 300. Clearing valid makes the next good sample a new base, so no rate is computed
    // across the gap.
    net_rate_push(0, 0);
    s.valid = 0;
    return;
  }
  if (s.valid) {
    u64 ticks = now - s.prev_ticks;
    net_rate_push(net_rate_between(s.prev_sent, (u64)sent, ticks),
                  net_rate_between(s.prev_received, (u64)received, ticks));
  }
  s.prev_sent = (u64)sent;
  s.prev_received = (u64)received;
  s.prev_ticks = now;
  s.valid = 1;
}

void net_probe_rtt() {
  i64 rtt = ping_gateway_echo();
  net_samples.rtt = rtt < 0 ? NET_RTT_NONE : (u64)rtt;
}

// Failure reads as 0, which the callers also take for an unused row, an absent owner or the end of
// a name.
u64 net_cell(u64 table, u64 row, u64 column) {
  i64 r = sys_call(KSYS_NET_TABLE, table, row, column);
  return sys_failed(r) ? 0 : (u64)r;
}

void net_traffic_name(u64 row, char out[NET_NAME_CAP]) { table_name(NET_TABLE_TRAFFIC_NAMES, row, out); }

// Both arrays need room for NET_TRAFFIC_ROWS entries, since every row may qualify. Rows in use
// that have moved no bytes are left out.
u64 net_traffic_rank(u64 rows[NET_TRAFFIC_ROWS], u64 sums[NET_TRAFFIC_ROWS]) {
  u64 n = 0;
  for (u64 r = 0; r < NET_TRAFFIC_ROWS; r++) {
    if (net_cell(NET_TABLE_TRAFFIC, r, TRAFFIC_IN_USE) == 0) continue;
    u64 sum = net_cell(NET_TABLE_TRAFFIC, r, TRAFFIC_A) + net_cell(NET_TABLE_TRAFFIC, r, TRAFFIC_B);
    if (sum == 0) continue;
    rows[n] = r;
    sums[n] = sum;
    n++;
  }
  // Selection sort, largest first; equal sums keep their order.
  for (u64 i = 0; i < n; i++) {
    u64 best = i;
    for (u64 j = i + 1; j < n; j++) {
      // The strict comparison picks the earliest of equal sums. Sums 5, 9, 9 from rows 0, 1, 2 end
      // as rows 1, 2, 0.
      if (sums[j] > sums[best]) best = j;
    }
    if (best == i) continue;
    u64 r = rows[best], s = sums[best];
    // The entries between are shifted down by one instead of swapping two. With sums 5, 5, 9 a
    // swap would put the first 5 behind the second.
    for (u64 k = best; k > i; k--) {
      rows[k] = rows[k - 1];
      sums[k] = sums[k - 1];
    }
    rows[i] = r;
    sums[i] = s;
  }
  return n;
}

void net_heading_text() {
  TextLine o = text_line(net_texts.heading, NET_LINE);
  o.key("settings.net.heading");
  i64 link = net_info(NET_SEL_LINK);
  if (sys_failed(link) || link == LINK_DISCONNECTED) {
    o.key("settings.net.disconnected");
  } else if (link == LINK_NO_ADDRESS) {
    o.key("settings.net.noaddr");
  } else if (link == LINK_NO_ROUTE) {
    o.key("settings.net.noroute");
  } else {
    // Every link state other than the three named ones counts as connected.
    o.key("settings.net.connected");
  }
}

void net_speed_text() {
  TextLine o = text_line(net_texts.link_speed, NET_LINE);
  o.key("settings.net.linkspeed");
  i64 speed = net_info(NET_SEL_SPEED);
  if (sys_failed(speed)) {
    o.key("settings.net.unknown");
  } else {
    o.pos = format_link_speed(o.buf, o.pos, o.cap, (u64)speed);
  }
}

void net_rate_texts() {
  TextLine down = text_line(net_texts.down, NET_RATE_LINE);
  down.key("settings.net.down");
  down.pos = format_rate(down.buf, down.pos, down.cap, net_rate_average_down());
  TextLine up = text_line(net_texts.up, NET_RATE_LINE);
  up.key("settings.net.up");
  up.pos = format_rate(up.buf, up.pos, up.cap, net_rate_average_up());
  TextLine total = text_line(net_texts.total, NET_LINE);
  // Received comes before sent. Both counters are read afresh here, so they can be newer than the
  // last sample behind the rates.
  size(total.key("settings.net.total"), net_info_or_zero(NET_SEL_RECEIVED)).text(" / ");
  size(total, net_info_or_zero(NET_SEL_SENT));
}

void net_rtt_text() {
  TextLine o = text_line(net_texts.round_trip, NET_LINE);
  o.key("settings.net.rtt");
  u64 rtt = net_samples.rtt;
  // The two markers must be tested before the number is printed, as they share the field with real
  // milliseconds.
  if (rtt == NET_RTT_WAITING) {
    o.key("settings.net.rttwait");
  } else if (rtt == NET_RTT_NONE) {
    o.key("settings.net.rttnone");
  } else {
    o.number(rtt).text(" ms");
  }
}

void net_program_table() {
  TextLine o = text_line(net_texts.programs, NET_PROGRAMS_TEXT);
  o.key("settings.net.cols.prog").text("\n");
  u64 rows[NET_TRAFFIC_ROWS], sums[NET_TRAFFIC_ROWS];
  u64 n = net_traffic_rank(rows, sums);
  if (n == 0) {
    o.key("settings.net.empty").text("\n");
    return;
  }
  // Ranking comes before the cut, so the rows shown are those with the largest sums. Cells are
  // separated by tabs and rows by newlines.
  for (u64 i = 0; i < n && i < NET_TABLE_ROWS_SHOWN; i++) {
    char name[NET_NAME_CAP];
    net_traffic_name(rows[i], name);
    size(o.text(name).text("\t"), net_cell(NET_TABLE_TRAFFIC, rows[i], TRAFFIC_B)).text("\t");
    size(size(o, net_cell(NET_TABLE_TRAFFIC, rows[i], TRAFFIC_A)).text("\t"), sums[i]).text("\n");
  }
}

void net_connection_table() {
  TextLine o = text_line(net_texts.connections, NET_CONNECTIONS_TEXT);
  o.key("settings.net.cols.conn").text("\n");
  // Read once and used as the local address of every row; only the port comes from the socket's
  // own row.
  u32 own = (u32)net_info_or_zero(NET_SEL_ADDRESS);
  u64 shown = 0;
  // The limit counts printed rows, so unused slots are passed over without using up a place.
  for (u64 r = 0; r < NET_SOCKET_ROWS && shown < NET_TABLE_ROWS_SHOWN; r++) {
    if (net_cell(NET_TABLE_SOCKETS, r, SOCK_IN_USE) == 0) continue;
    u64 protocol = net_cell(NET_TABLE_SOCKETS, r, SOCK_PROTOCOL);
    o.text(protocol == 1 ? "tcp" : protocol == 2 ? "udp" : "icmp").text("\t");
    address(o, own).text(":").number(net_cell(NET_TABLE_SOCKETS, r, SOCK_LOCAL_PORT)).text("\t");
    u32 remote = (u32)net_cell(NET_TABLE_SOCKETS, r, SOCK_REMOTE);
    if (remote != 0) {
      address(o, remote).text(":").number(net_cell(NET_TABLE_SOCKETS, r, SOCK_REMOTE_PORT));
    } else {
      o.text("-");
    }
    o.text("\t");
    u64 owner = net_cell(NET_TABLE_SOCKETS, r, SOCK_OWNER);
    if (owner != 0) {
      char name[NET_NAME_CAP];
      // The owner column holds the process row plus one, leaving 0 for none: owner 1 is named by
      // row 0.
      table_name(NET_TABLE_PROCESS_NAMES, owner - 1, name);
      o.text(name);
    } else {
      o.text("-");
    }
    o.text("\n");
    shown++;
  }
  if (shown == 0) o.key("settings.net.empty").text("\n");
}

void net_refresh_texts() {
  net_heading_text();
  net_speed_text();
  net_rate_texts();
  net_rtt_text();
  net_program_table();
  net_connection_table();
}

u64 net_texts_hash() {
  const char* lines[] = {net_texts.heading, net_texts.link_speed, net_texts.up,
                         net_texts.down,    net_texts.total,      net_texts.round_trip};
  u64 hash = HASH_START;
  // Line by line, each line's byte i folded in turn: the first 64 bytes.
  for (u64 i = 0; i < NET_HASH_LINE; i++) {
    for (const char* l : lines) hash = fold(hash, l + i, 1);
  }
  for (u64 i = 0; i < NET_HASH_TABLE; i++) {
    hash = fold(hash, net_texts.programs + i, 1);
    hash = fold(hash, net_texts.connections + i, 1);
  }
  return hash;
}

namespace {

// The address of a dotted text of four octets 0..255; false when it is none.
// Strict: an octet written with a leading zero is refused too, since other
// systems read such an octet as octal (010 as 8).
bool ipv4_read(const char* text, bool strict, u32* out) {
  u64 result = 0, octet = 0, digits = 0, octets = 0;
  bool leading_zero = false;
  for (u64 i = 0;; i++) {
    // The longest valid text has 15 characters with its NUL at index 15, so this limit refuses no
    // good address.
    if (i > IPV4_TEXT_MAX) return false;
    char c = text[i];
    if (c >= '0' && c <= '9') {
      // True when a second digit follows a 0, so "0" alone passes and "010" is marked. The flag is
      // not reset between octets: one such octet marks the whole text.
      if (digits == 1 && octet == 0) leading_zero = true;
      octet = octet * 10 + (u64)(c - '0');
      digits++;
      // Tested after every digit, so octet stays small and cannot overflow, however long the run
      // of digits is.
      if (octet > 255 || digits > 3) return false;
    } else if (c == '.' || c == 0) {
      // No digits since the last dot means an empty text, a doubled dot or a dot at the end;
      // octets == 4 means a fifth part.
      if (digits == 0 || octets == 4) return false;
      result = result * 256 + octet;
      octets++;
      octet = 0;
      digits = 0;
      if (c == 0) break;
    } else {
      return false;
    }
  }
  if (octets != 4 || (strict && leading_zero)) return false;
  *out = (u32)result;
  return true;
}

constexpr u32 LOOPBACK_NET = 127;
constexpr u32 MULTICAST_FROM = 224;  // 224 and up: multicast, reserved, broadcast

// An address a machine's interface or a gateway can have: not in network 0,
// not loopback, not multicast, reserved or the broadcast address.
bool unicast(u32 address) {
  u32 first = address >> 24;
  return first != 0 && first != LOOPBACK_NET && first < MULTICAST_FROM;
}

}  // namespace

u32 parse_ipv4(const char* text) {
  u32 address = 0;
  return ipv4_read(text, false, &address) ? address : 0;
}

// The result is cleared first because address_apply() looks at the gateway before it looks at the
// check. After a refusal the fields may be partly filled, so the address is usable only with
// NET_FIXED_OK.
NetFixedCheck net_fixed_check(const char* address, const char* mask, const char* gateway, NetFixedAddress* out) {
  *out = NetFixedAddress{};
  if (!ipv4_read(address, true, &out->address) || !ipv4_read(mask, true, &out->mask)) return NET_FIXED_UNREADABLE;
  u32 host_bits = ~out->mask;
  // Ones, then zeros: the host bits are one run from the low end.
  if (out->mask == 0 || (host_bits & (host_bits + 1)) != 0) return NET_FIXED_BAD_MASK;
  // With more than two addresses in the network, its first (the network
  // itself) and its last (its broadcast) are no machine's.
  u32 host = out->address & host_bits;
  bool network_or_broadcast = host_bits > 1 && (host == 0 || host == host_bits);
  if (!unicast(out->address) || network_or_broadcast) return NET_FIXED_NOT_HOST;
  // No gateway: empty, or 0.0.0.0 as the page shows one that is not set.
  if (gateway[0] == 0) return NET_FIXED_OK;
  if (!ipv4_read(gateway, true, &out->gateway)) return NET_FIXED_BAD_GATEWAY;
  if (out->gateway != 0 && !unicast(out->gateway)) return NET_FIXED_BAD_GATEWAY;
  return NET_FIXED_OK;
}
