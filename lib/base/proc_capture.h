// Running a sibling program and reading what it printed: an optional text on
// its standard input, its standard output captured in a file. The one runner
// of every page that reads a sibling's output (the account tool, the apps
// tools, the system report).
//
// The capture file is made anew for every run, only by this program: an
// earlier file (or anything else) under its name is removed and the new one
// created exclusively, never through a link, mode 0600, in a folder made with
// mode 0700 when missing. The output is read back through the descriptor that
// made the file: a file someone else planted under its name can neither
// receive the output nor stand in for it. A run that cannot make its capture
// file starts nothing and reads as empty, so an earlier run's output never
// shows for it.
//
// The program gets only its three standard descriptors: every descriptor the
// runner makes (the kept standard input and output, the pipe, the capture
// file) is closed in it. It is waited for at most PROC_WAIT_LIMIT_MS; one
// that runs longer is stopped. Nothing cut passes for whole: output longer
// than the caller's buffer keeps only the lines that fit whole, and a kept
// capture file over PROC_KEEP_MAX, or one of a stopped program, is removed.
#pragma once
#include "lib/base/proc.h"
#include "lib/base/types.h"

constexpr i64 PROC_NO_CAPTURE = 254;   // the capture file could not be made; nothing was started
constexpr i64 PROC_NOT_STARTED = 255;  // the program could not be started
// The kept capture file was longer than PROC_KEEP_MAX and was removed; as
// PROC_STOPPED (proc.h), outside the exit codes.
constexpr i64 PROC_TOO_LARGE = 257;
constexpr u64 PROC_KEEP_MAX = 1 << 20;
constexpr u64 PROC_CAPTURE_PATH_MAX = 256;
constexpr u64 PROC_CAPTURE_DIR_MODE = 0700;
constexpr u64 PROC_CAPTURE_FILE_MODE = 0600;

// What becomes of the capture file once the run is over.
enum CaptureKeep : u8 {
  CAPTURE_REMOVE,  // removed once read: codes or tokens in the output do not stay behind
  CAPTURE_KEEP,    // left in place until the next run makes it anew (a report is what the run is for)
};

// Where the captured output is read back to: at most cap - 1 bytes and a
// NUL; a cap of 0 reads nothing back. When the output is longer, only its
// lines that fit whole are kept and cut is set.
struct ProcOutput {
  char* text;
  u64 cap;
  u64 length;
  bool cut = false;
};

// Starts the program (argv[0] is its path) with stdin_text and a line feed on
// its standard input when stdin_text is not null (the program's own standard
// input otherwise), its standard output in capture_path, and waits for it.
// The program's own standard input and output are put back right after the
// start, before the wait, whether the start worked or not. The exit code
// (0..255, 128 + the signal for a program a signal ended), PROC_NOT_STARTED,
// PROC_NO_CAPTURE, PROC_STOPPED, PROC_TOO_LARGE, or -1 when the wait fails.
// The output is empty unless the program was started and ended by itself.
i64 proc_run_captured(const char* path, const char* const* argv, u64 argc, const char* stdin_text,
                      const char* capture_path, ProcOutput* out, CaptureKeep keep = CAPTURE_REMOVE);
