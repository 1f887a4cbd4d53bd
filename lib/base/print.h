// Diagnostics to standard output, a whole line at a time, never waiting.
//
// The pieces of a line are gathered until its newline and then written in one
// write, when the output can take it now. A line the output cannot take (a
// pipe that nobody reads, a pipe whose reader is gone) is dropped and counted,
// so the program keeps answering whatever happens to its output; once the
// output takes lines again, the count goes out first, as the line
// "base: output dropped=<count>". A line longer than PRINT_LINE_MAX goes out in
// parts; when a part cannot go, the rest of that line is dropped with it, and
// the count line starts on a line of its own.
#pragma once
#include "lib/base/types.h"

// Well below the size a pipe takes in one write without waiting (4096).
constexpr u64 PRINT_LINE_MAX = 1024;

void print_str(const char* text);
void print_int(i64 n);
void print_newline();
void print_bytes(const void* buf, u64 len);

// Writes the count of dropped lines when there is one and the output can take
// it now; the main loop calls it once a pass, so the count comes out as soon
// as the output drains, even when no other line follows.
void print_drain();
// Lines dropped and not yet reported.
u64 print_dropped_count();

// Whole lines printed between print_gather_begin and print_gather_end are
// gathered and go out together at the end, in one write (or one per
// PRINT_GATHER_MAX bytes): a run of many short lines costs one look at the
// output and one write instead of one of each per line. Each line is still
// written whole; a line the output cannot take is dropped and counted as
// above. Parts of a line longer than PRINT_LINE_MAX are written as before.
// A block is at most what a pipe that reports room takes without waiting.
constexpr u64 PRINT_GATHER_MAX = 4096;
void print_gather_begin();
void print_gather_end();
