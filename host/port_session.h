// Sessions: which program wrote a message. Linux names the process that
// sent a datagram, not the program that process ran when it wrote it: a
// process may send a request and then exec another program before the
// service reads it, and nothing in /proc tells that an exec happened before
// the service first looked.
//
// So a service looks at a process's program once, when the process first
// writes to it, and hands that process a fresh random token through the
// process's own endpoint (host_port_grant); the message that opened the
// session is not acted on. The host layer of the client keeps the token in
// memory only and sends that message again with it. A later message counts as
// the session's program only when it carries the token and comes from the
// session's process while that still runs. A process that execs runs a new
// image that never saw the token; a child that inherited the endpoint and
// reads the token is another process.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "host/port_peer.h"

constexpr size_t HOST_SESSION_TOKEN = 16;
constexpr size_t HOST_SESSIONS_MAX = 64;  // the sessions of ended processes, then the least used, give way

// What a session vouches for: the program its process ran when the session
// was opened (kind HOST_PEER_PROGRAM and the path inside the root, or
// "outside" and "unknown"), and the session's number (never 0).
struct HostSessionPeer {
  uint64_t serial = 0;
  HostPeerKind kind = HOST_PEER_UNKNOWN;
  char program[256] = {};
};

// Opens a session for the process behind the pidfd (pid as the credentials
// name it), looking up its program now; any earlier session of that process
// ends. The token to hand it goes to *token and what the session vouches for
// to *peer. False when the process has ended (peer->kind is then
// HOST_PEER_GONE) or no token could be made.
bool host_session_open(int pidfd, pid_t pid, uint8_t* token, HostSessionPeer* peer);
// The session a token names, when the message that carried it was sent by the
// session's process (pid from the message's credentials) and that process
// still runs; null otherwise.
const HostSessionPeer* host_session_find(const uint8_t* token, pid_t pid);
// Open sessions (tests).
size_t host_session_count();
// Ends every session (tests).
void host_session_reset();
