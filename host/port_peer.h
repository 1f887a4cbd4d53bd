// Who sent a message: the process the kernel names with each datagram, held
// by a pidfd so that a reused process id cannot stand in for it, and the
// program file it runs when that is one of the root's programs.
//
// A program counts only when it is a file in the root's program folders,
// /bin/<name> or /apps/<app>.prog/<name> (or <app>.ivp), that no one but the
// root folder's owner can write: the file, its folders and the root folder
// itself are owned by that owner (or by uid 0) and writable by no group and
// no other user. Anything else (a copy elsewhere, a link, a file others may
// replace) is a live process that is not one of the programs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

enum HostPeerKind {
  HOST_PEER_PROGRAM = 0,  // one of the root's programs; its path inside the root is known
  HOST_PEER_OUTSIDE = 1,  // a live process running something else
  HOST_PEER_GONE = 2,     // the process ended before it could be looked at
  HOST_PEER_UNKNOWN = 3,  // it cannot be told (no credentials, /proc refuses, another user namespace)
  HOST_PEER_UNBOUND = 4,  // a live process whose message came without a session (host/port_session.h):
                          // what it ran when it wrote the message cannot be told
};

// The word for a kind in logs: "program", "outside", "gone", "unknown",
// "unbound".
const char* host_peer_word(HostPeerKind kind);

// The process behind the pidfd (its Linux process id in *pid) and, for
// HOST_PEER_PROGRAM, the program's path inside the root ("/bin/settings")
// in path. A negative pidfd counts as gone.
HostPeerKind host_peer_program(int pidfd, pid_t* pid, char* path, size_t cap);

// Whether the process behind the pidfd still runs (a zombie counts as ended
// only once /proc no longer shows its program).
bool host_peer_alive(int pidfd);

// Asks that this process's endpoint, bound after this call, keep a pidfd of
// the sender of each frame for host_port_take_sender (a service does, to
// tell its clients apart). Without it no pidfds are taken, and
// host_port_take_sender gives -1.
void host_port_keep_senders();
// The sender of the frame that the last receive of this process returned:
// its pidfd, which the caller then owns (-1 when the kernel named no process
// or it had already ended, or senders are not kept), and its process id as
// the credentials give it. Taking it twice gives -1 the second time.
int host_port_take_sender(pid_t* pid);
// The session token (HOST_SESSION_TOKEN bytes) that came with the frame the
// last receive returned; false when it came without one.
bool host_port_take_token(uint8_t* token);
// Hands a session token to the endpoint behind a handle, naming the request
// it was made for: the host layer of the process there keeps the token for
// that endpoint and sends the request again with it. Never waits: 0 when
// sent, -1 when the receiver is busy, other failures negated errnos.
int64_t host_port_grant(uint64_t handle, uint32_t id, const uint8_t* token);

constexpr size_t HOST_PORT_REPLIES_AT_ONCE = 64;

// Sends reply frames (64 bytes each, back to back; at most
// HOST_PORT_REPLIES_AT_ONCE are taken) to the endpoint behind a handle in
// one datagram: the endpoint is checked once, as for one frame, and the
// receiver hands them out one per receive. The number sent (all taken);
// -1 when the receiver is busy (after a short pause); other failures
// negated errnos (-EINVAL: a frame is no reply).
int64_t host_port_send_replies(uint64_t handle, const uint8_t* frames, size_t count);

// The handle of the endpoint of that name (as the look-up of the port calls
// gives it) when the process `pid` holds it now; a negated errno when it
// does not, or when there is none. An endpoint held by another process is
// not looked up.
int64_t host_port_open_held(const char* name, pid_t pid);
