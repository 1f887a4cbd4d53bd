// Sockets are not emulated yet: nothing is ever sent to a real network.
#include <cerrno>

#include "host/host_internal.h"

int64_t host_icmp_call(uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t) { return -EACCES; }
