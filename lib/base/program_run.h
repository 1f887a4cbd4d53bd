// Starting a sibling program and waiting for it, optionally with its
// standard output captured in a file that the caller reads afterwards.
//
// A capture file is made afresh for every run: an earlier one is removed and
// the new one created exclusively, without following a link (mode 0600, in a
// folder made with mode 0700 when missing). A file someone else left or
// planted in its place is never written through and never taken for this
// run's output: the run then fails with RUN_NO_CAPTURE.
#pragma once
#include "lib/base/types.h"

constexpr i64 RUN_NO_CAPTURE = 254;   // the capture file could not be made
constexpr i64 RUN_NOT_STARTED = 255;  // the program could not be started
constexpr u64 CAPTURE_DIR_MODE = 0700;
constexpr u64 CAPTURE_FILE_MODE = 0600;
constexpr u64 CAPTURE_PATH_MAX = 256;

// Starts the program (the kernel's program-start call with the path, the
// argument vector whose first entry is the path, and its count) and waits:
// its exit code, RUN_NOT_STARTED, or -1 when the wait fails.
i64 program_run(const char* path, const char* const* argv, u64 argc);
// The capture file made afresh, open for writing: its descriptor, or a raw
// failure.
i64 capture_file_create(const char* path);
// program_run with the program's standard output in the capture file. The
// caller's own standard output is put back right after the start, before the
// wait, whether the start worked or not.
i64 program_run_captured(const char* path, const char* const* argv, u64 argc, const char* capture);
