// The sessions a service has handed out: token, process (pinned by a pidfd)
// and what was vouched for when the session was opened.
#include "host/port_session.h"

#include <sys/random.h>
#include <unistd.h>

#include <cstring>

namespace {

struct Session {
  bool used;
  uint8_t token[HOST_SESSION_TOKEN];
  pid_t pid;
  int pidfd;
  uint64_t last_use;  // a counter, not a clock: the least used gives way
  HostSessionPeer peer;
};

Session g_sessions[HOST_SESSIONS_MAX];
uint64_t g_uses = 0;
uint64_t g_serial = 0;

void end(Session& s) {
  if (s.used && s.pidfd >= 0) close(s.pidfd);
  s = Session{};
}

// Compares all bytes whatever the first difference: how long a comparison
// takes tells nothing of the token.
bool same_token(const uint8_t* a, const uint8_t* b) {
  uint8_t diff = 0;
  for (size_t i = 0; i < HOST_SESSION_TOKEN; i++) diff |= (uint8_t)(a[i] ^ b[i]);
  return diff == 0;
}

// The slot for a new session of pid: its earlier session's, a free one, one
// whose process ended, or the least used.
Session& slot_for(pid_t pid) {
  Session* pick = nullptr;
  for (Session& s : g_sessions)
    if (s.used && s.pid == pid) return s;
  for (Session& s : g_sessions)
    if (!s.used) return s;
  for (Session& s : g_sessions)
    if (!host_peer_alive(s.pidfd)) return s;  // every slot is in use here
  for (Session& s : g_sessions)
    if (!pick || s.last_use < pick->last_use) pick = &s;
  return *pick;
}

}  // namespace

bool host_session_open(int pidfd, pid_t pid, uint8_t* token, HostSessionPeer* peer) {
  *peer = HostSessionPeer{};
  pid_t live = 0;
  HostPeerKind kind = host_peer_program(pidfd, &live, peer->program, sizeof peer->program);
  peer->kind = kind;
  if (kind == HOST_PEER_GONE || live != pid) {
    peer->kind = HOST_PEER_GONE;
    return false;
  }
  if (getrandom(token, HOST_SESSION_TOKEN, 0) != (ssize_t)HOST_SESSION_TOKEN) return false;
  int own = dup(pidfd);
  if (own < 0) return false;
  Session& s = slot_for(pid);
  end(s);
  s.used = true;
  memcpy(s.token, token, HOST_SESSION_TOKEN);
  s.pid = pid;
  s.pidfd = own;
  s.last_use = ++g_uses;
  peer->serial = ++g_serial;
  s.peer = *peer;
  return true;
}

const HostSessionPeer* host_session_find(const uint8_t* token, pid_t pid) {
  for (Session& s : g_sessions) {
    if (!s.used || !same_token(s.token, token)) continue;
    // While the session's process runs its id is no one else's, so a
    // message with that id in its credentials came from it.
    if (s.pid != pid || !host_peer_alive(s.pidfd)) return nullptr;
    s.last_use = ++g_uses;
    return &s.peer;
  }
  return nullptr;
}

size_t host_session_count() {
  size_t n = 0;
  for (const Session& s : g_sessions) n += s.used;
  return n;
}

void host_session_reset() {
  for (Session& s : g_sessions) end(s);
}
