// ICMP datagram sockets, answered by the emulated gateway.
//
// socket(2, 2, 1) gives a descriptor that is no network socket at all (an
// anonymous memory file, so that the program's close works on it); sendto on
// it takes an echo request and, when it is addressed to the configured
// gateway, queues the gateway's echo reply (or none, a late one, one from a
// stranger or one with another identifier, as host.conf says); recvfrom hands
// queued replies out once they are due. No packet ever leaves the machine.
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/host.h"
#include "host/host_internal.h"

namespace {

constexpr uint64_t AF_INET_ = 2;
constexpr uint64_t SOCK_DGRAM_ = 2;
constexpr uint64_t SOCK_TYPE_MASK = 0xf;  // SOCK_NONBLOCK and SOCK_CLOEXEC ride on the type
constexpr uint64_t IPPROTO_ICMP_ = 1;
constexpr uint64_t MSG_DONTWAIT_ = 0x40;
constexpr uint64_t SOCK_NONBLOCK_ = 04000;
constexpr size_t SOCKETS_MAX = 16;
constexpr size_t PENDING_MAX = 4;
constexpr size_t PACKET_MAX = 1472;  // an echo that fits one Ethernet frame
constexpr size_t SOCKADDR = 16;

struct Reply {
  bool used;
  uint32_t from;
  uint64_t due_ms;
  size_t length;
  uint8_t bytes[PACKET_MAX];
};

struct IcmpSocket {
  bool used;
  bool nonblocking;
  int fd;
  dev_t dev;
  ino_t ino;
  Reply pending[PENDING_MAX];
};

IcmpSocket g_sockets[SOCKETS_MAX];

bool same_file(int fd, dev_t dev, ino_t ino) {
  struct stat st;
  return fstat(fd, &st) == 0 && st.st_dev == dev && st.st_ino == ino;
}

// The socket behind a descriptor; null when the descriptor is no ICMP socket
// (or was closed and reused for something else).
IcmpSocket* find(uint64_t fd) {
  for (IcmpSocket& s : g_sockets)
    if (s.used && (uint64_t)s.fd == fd) {
      if (same_file(s.fd, s.dev, s.ino)) return &s;
      s.used = false;
    }
  return nullptr;
}

uint16_t checksum(const uint8_t* p, size_t n) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < n; i += 2) sum += (uint32_t)p[i] << 8 | p[i + 1];
  if (n & 1) sum += (uint32_t)p[n - 1] << 8;
  while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
  return (uint16_t)~sum;
}

void set_checksum(uint8_t* p, size_t n) {
  p[2] = p[3] = 0;
  uint16_t c = checksum(p, n);
  p[2] = (uint8_t)(c >> 8);
  p[3] = (uint8_t)c;
}

uint32_t address_of(const uint8_t* sa) {
  return (uint32_t)sa[4] << 24 | (uint32_t)sa[5] << 16 | (uint32_t)sa[6] << 8 | sa[7];
}

int64_t open_socket(uint64_t domain, uint64_t type, uint64_t protocol) {
  if (domain != AF_INET_) return -EAFNOSUPPORT;
  if ((type & SOCK_TYPE_MASK) != SOCK_DGRAM_ || protocol != IPPROTO_ICMP_) return -EACCES;
  for (IcmpSocket& s : g_sockets)
    if (s.used && !same_file(s.fd, s.dev, s.ino)) s.used = false;
  IcmpSocket* slot = nullptr;
  for (IcmpSocket& s : g_sockets)
    if (!s.used) {
      slot = &s;
      break;
    }
  if (!slot) return -EMFILE;
  int fd = memfd_create("ivra-icmp", MFD_CLOEXEC);
  if (fd < 0) return -errno;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return -EMFILE;
  }
  memset(slot, 0, sizeof *slot);
  slot->used = true;
  slot->nonblocking = (type & SOCK_NONBLOCK_) != 0;
  slot->fd = fd;
  slot->dev = st.st_dev;
  slot->ino = st.st_ino;
  return fd;
}

int64_t send_to(uint64_t fd, uint64_t buf, uint64_t len, uint64_t addr, uint64_t addr_len) {
  IcmpSocket* s = find(fd);
  if (!s) return -ENOTSOCK;
  if (!addr) return -EDESTADDRREQ;
  if (addr_len < SOCKADDR) return -EINVAL;
  const uint8_t* sa = (const uint8_t*)addr;
  if ((sa[0] | sa[1] << 8) != AF_INET_) return -EAFNOSUPPORT;
  if (len < 8 || len > PACKET_MAX) return -EMSGSIZE;
  if (!buf) return -EFAULT;
  const uint8_t* packet = (const uint8_t*)buf;
  // An ICMP datagram socket carries echo requests only.
  if (packet[0] != 8 || packet[1] != 0) return -EINVAL;
  HostConfig* c = host_config();
  uint32_t to = address_of(sa);
  if (to == 0 || to != c->net_gateway || c->ping_mode == HOST_PING_NONE) return (int64_t)len;
  Reply* r = nullptr;
  for (Reply& p : s->pending)
    if (!p.used) {
      r = &p;
      break;
    }
  if (!r) return (int64_t)len;  // the queue is full: the reply is lost, as on a real link
  r->used = true;
  r->length = len;
  memcpy(r->bytes, packet, len);
  r->bytes[0] = 0;  // echo reply
  if (c->ping_mode == HOST_PING_WRONG_ID) r->bytes[4] ^= 0xff;
  set_checksum(r->bytes, len);
  r->from = c->ping_mode == HOST_PING_STRANGER ? c->ping_stranger : to;
  int64_t delay = c->ping_mode == HOST_PING_LATE ? c->ping_late_ms : c->ping_delay_ms;
  r->due_ms = host_clock_ms() + (uint64_t)(delay > 0 ? delay : 0);
  return (int64_t)len;
}

Reply* earliest(IcmpSocket* s) {
  Reply* best = nullptr;
  for (Reply& p : s->pending)
    if (p.used && (!best || p.due_ms < best->due_ms)) best = &p;
  return best;
}

void wait_until(uint64_t due_ms) {
  uint64_t now = host_clock_ms();
  if (due_ms <= now) return;
  if (host_config()->clock_virtual) {
    host_clock_advance_ms(due_ms - now);
    return;
  }
  uint64_t ms = due_ms - now;
  timespec t{(time_t)(ms / 1000), (long)(ms % 1000) * 1000000};
  nanosleep(&t, nullptr);
}

int64_t receive_from(uint64_t fd, uint64_t buf, uint64_t cap, uint64_t flags, uint64_t addr, uint64_t addr_len) {
  IcmpSocket* s = find(fd);
  if (!s) return -ENOTSOCK;
  Reply* r = earliest(s);
  if (!r) return -EAGAIN;  // nothing will ever come: never block on it
  if (r->due_ms > host_clock_ms()) {
    if ((flags & MSG_DONTWAIT_) || s->nonblocking) return -EAGAIN;
    wait_until(r->due_ms);
  }
  if (!buf && cap) return -EFAULT;
  size_t n = r->length < cap ? r->length : (size_t)cap;
  if (n) memcpy((void*)buf, r->bytes, n);
  if (addr && addr_len) {
    uint32_t* len_ptr = (uint32_t*)addr_len;
    uint8_t sa[SOCKADDR] = {(uint8_t)AF_INET_, 0, 0, 0, (uint8_t)(r->from >> 24), (uint8_t)(r->from >> 16),
                            (uint8_t)(r->from >> 8), (uint8_t)r->from};
    size_t room = *len_ptr < SOCKADDR ? *len_ptr : SOCKADDR;
    memcpy((void*)addr, sa, room);
    *len_ptr = SOCKADDR;
  }
  r->used = false;
  return (int64_t)n;
}

}  // namespace

int64_t host_icmp_call(uint64_t nr, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e, uint64_t f) {
  switch (nr) {
    case 41: return open_socket(a, b, c);
    case 44: return send_to(a, b, c, e, f);
    case 45: return receive_from(a, b, c, d, e, f);
    default: return -ENOSYS;
  }
}
