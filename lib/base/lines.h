// Reads a file line by line through a fixed buffer, whatever the file's size.
#pragma once
#include "lib/base/types.h"

constexpr u64 LINE_READER_BUF = 4096;

struct LineReader {
  i64 fd;
  u64 start;  // first unread byte in buf
  u64 end;    // bytes held in buf
  bool eof;
  bool failed;  // a read failed; the lines so far were still handed out
  bool skip;    // the rest of a cut line is still to be skipped
  char buf[LINE_READER_BUF];
};

// False when the file cannot be opened or is not a regular file.
bool line_reader_open(LineReader* r, const char* path);
// The next line without its newline, NUL-terminated in the reader's buffer
// (valid until the next call). A line longer than the buffer is handed out cut
// to LINE_READER_BUF - 1 bytes with *cut set; its rest is skipped a buffer at
// a time. False at the end of the file or after a failed read.
bool line_reader_next(LineReader* r, char** line, u64* len, bool* cut);
void line_reader_close(LineReader* r);
