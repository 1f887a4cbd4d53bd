// Running a sibling program and reading what it printed: an optional text on
// its standard input, its standard output captured in a file under /tmp.
//
// The capture file is made anew for every run, only by this program
// (created exclusively, never through a link, mode 0600), read back through
// the descriptor that made it and removed once read: a file someone else
// planted under its name can neither receive the output nor stand in for it,
// and device codes or tokens in the output do not stay behind.
#pragma once
#include "lib/base/types.h"

constexpr i64 PROC_NO_CAPTURE = 254;   // the capture file could not be made; nothing was started
constexpr i64 PROC_NOT_STARTED = 255;  // the program could not be started

// Where the captured output goes: at most cap - 1 bytes and a NUL.
struct ProcOutput {
  char* text;
  u64 cap;
  u64 length;
};

// Starts the program (argv[0] is its path) with stdin_text and a line feed on
// its standard input when stdin_text is not null (the program's own standard
// input otherwise), its standard output in capture_path, and waits for it.
// The program's own standard input and output are restored right after the
// start. The exit code (0..255, 128 + the signal for a program a signal
// ended), PROC_NOT_STARTED, PROC_NO_CAPTURE, or -1 when the wait fails. The
// output is empty unless the program was started.
i64 proc_run_captured(const char* path, const char* const* argv, u64 argc, const char* stdin_text,
                      const char* capture_path, ProcOutput* out);
