// A second process of another user, for tests where the logged-in user races
// the program. Switching users needs root (as CI runs); tests skip otherwise.
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>

constexpr uid_t OTHER_UID = 43210;  // an id no file of the test machine has
constexpr gid_t OTHER_GID = 43210;

bool can_switch_user();
// Runs fn in a child process that has become OTHER_UID (groups dropped); the
// child ends when fn returns, or after limit_ms whatever fn does.
pid_t run_as_other(const std::function<void()>& fn, int limit_ms = 5000);
// Ends a child started here and waits for it.
void stop_child(pid_t pid);
// Runs fn in a child process as this user; true when it returned within
// limit_ms (the child is killed otherwise).
bool finishes_within(const std::function<void()>& fn, int limit_ms);
// Hands a file of the host to the other user (without following a link).
void give_to_other(const std::string& host_path);
