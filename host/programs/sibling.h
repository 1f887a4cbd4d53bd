// What every sibling program shares: the root, a log of each run, and
// failures on demand for tests.
//
// Log: /host/log/<name>.log in the root, one line per run:
//   run argv=[a] [b] ... stdin=<n> bytes
// Arguments that carry a secret ("--code=", "--continue=", "--passwort=")
// are logged as the option and "***"; a secret standard input (a password)
// is logged as "stdin=secret", nothing about it but that it was read.
//
// Failure on demand: when /host/fail/<name>.<verb> or else /host/fail/<name>
// exists in the root (verb: the first argument), its first word says how to
// fail: "exit N" ends at once with status N, "crash" ends by a signal,
// "silent" ends with status 0 and no output, "garbage" writes a line that no
// reader expects and ends with 0, "hang" never ends (until it is killed),
// "flood" writes SIBLING_FLOOD_BYTES of lines and ends with 0. Any other
// word is left to the program (sibling_failure gives it).
#pragma once
#include <cstddef>
#include <string>

// More than any reader of a sibling's output takes (a kept capture holds at
// most 1 MiB).
constexpr size_t SIBLING_FLOOD_BYTES = 2 << 20;

enum SiblingStdin { SIBLING_NO_STDIN, SIBLING_STDIN, SIBLING_SECRET_STDIN };

struct Sibling {
  const char* name;
  std::string stdin_text;  // the standard input, when the program reads it
  std::string failure;     // the failure word the program handles itself, or empty
};

// Sets up a run; returns -1 to go on, or the exit status to end with now.
int sibling_begin(Sibling* s, int argc, char** argv, SiblingStdin reads);
// Writes a text to standard output whole.
void sibling_out(const std::string& text);
// The names of the entries of a folder inside the root.
bool sibling_list_dir(const char* path, std::string* names);  // one per line
// Removes a folder inside the root and everything in it, never following a
// link out of it.
bool sibling_remove_tree(const char* path);
// Random bytes as lower-case hex, and random decimal digits.
std::string sibling_random_hex(size_t bytes);
std::string sibling_random_digits(size_t count);
