// Small files: read whole, written whole, copied; directory reading.
#pragma once
#include "lib/base/sys.h"
#include "lib/base/types.h"

constexpr u64 FILE_COPY_CHUNK = 2048;
constexpr u64 FILE_PATH_MAX = 512;  // longest path the side-file writers accept

enum ReadStatus : u8 {
  READ_WHOLE = 0,      // the whole file is in the buffer
  READ_TRUNCATED = 1,  // the file is longer than capacity - 1 bytes
  READ_FAILED = 2,     // cannot be opened or read, or is no regular file
  READ_MISSING = 3,    // no file by that name
};

// Successful write_file calls and copy_file calls that copied a byte.
extern u64 file_write_count;

// Whole-file reading, the one set of rules every reader of a whole file
// follows: only a regular file is read; a failed read fails the whole read
// (nothing of the file is kept); a file longer than the buffer gives its
// first bytes and says so.
//
// Reads the file into the buffer (at most cap - 1 bytes and a NUL); its
// length, 0 on any failure or for an empty file.
u64 read_small_file(const char* path, char* buf, u64 cap);
// The same, telling a cut read from a whole one.
u64 read_small_file_status(const char* path, char* buf, u64 cap, ReadStatus* status);
// The same, opened with extra open flags (O_NOFOLLOW_, O_NONBLOCK_).
u64 file_read_text(const char* path, u64 open_flags, char* buf, u64 cap, ReadStatus* status);
// Reads the file's first n bytes, no NUL added: the count (less at the end of
// the file), or a raw failure (-ERR_NOENT when it is missing).
i64 file_read_bytes(const char* path, void* buf, u64 n);
// On an open descriptor: reads until n bytes are in or the file ends; the
// count, or a raw failure when a read fails.
i64 fd_read_full(i64 fd, void* buf, u64 n);
// On an open descriptor: writes all n bytes, making a write a signal
// interrupted again; false when a write fails or takes nothing.
bool fd_write_full(i64 fd, const void* bytes, u64 n);
// On an open descriptor: the rest of the file as text, as read_small_file_status.
u64 fd_read_text(i64 fd, char* buf, u64 cap, ReadStatus* status);

// Replaces the file's contents through lib/base/replace.h: the bytes go to a
// side file that is renamed over the path, so a failed write leaves the old
// contents in place. A file that existed keeps its mode and owner; only a
// missing file counts as new, and a replacement whose owner or mode cannot be
// set is abandoned. 1 on success, 0 on failure.
int write_file(const char* path, const void* bytes, u64 count);
// Copies the source to the destination in the same safe way; the bytes
// copied, 0 when nothing was (the destination then stays as it was).
u64 copy_file(const char* src, const char* dst);
// Copies the rest of an open file to the destination in the same safe way,
// the new file made with the mode whatever the old one had; the bytes
// copied, 0 when nothing was, a read failed or the file held more than max
// bytes (the destination then stays as it was). The descriptor stays open.
u64 copy_fd_to_file(i64 in, const char* dst, u64 max, u32 mode);

// Opens a file for reading only when it is a regular file: a FIFO, a device
// or a folder in its place is refused at once (-ERR_ISDIR) instead of
// blocking or feeding endless bytes. The descriptor or the raw failure.
i64 file_open_regular(const char* path, u64 extra_flags = 0);
// Maps a regular file of 1 to max bytes whole, read-only and private: its
// bytes (their count in *size), or null. Only the pages read are brought in,
// so a large file of which little is used (a font) costs little. The file is
// expected to stay as it is while mapped (system files under /lib).
const u8* file_map_read(const char* path, u64 max, u64* size);
void file_unmap(const u8* bytes, u64 size);
// A marker file (/etc/uitrace and the like): true when a regular file by that
// name can be opened for reading; a FIFO or a folder is no marker.
bool file_marker_present(const char* path);

// Raw descriptor helpers (raw call results).
i64 fd_open(const char* path, u64 flags);
void fd_close(i64 fd);
i64 file_stat(const char* path, SysStat* st);
i64 file_lstat(const char* path, SysStat* st);
bool file_exists(const char* path);
bool dir_exists(const char* path);
i64 dir_make(const char* path, u64 mode);

// Directory entries one name at a time, each record checked against the
// bytes the kernel returned.
constexpr u64 DIR_READER_BUF = 4096;
struct DirReader {
  i64 fd;
  u64 pos;  // next record in buf
  u64 got;  // bytes in buf
  u8 buf[DIR_READER_BUF];
};
bool dir_reader_open(DirReader* r, const char* path);
// The next entry's NUL-terminated name ("." and ".." included); null at the end.
const char* dir_reader_next(DirReader* r);
void dir_reader_close(DirReader* r);

// Directory entries as getdents64 records.
i64 dir_open(const char* path);
i64 dir_read(i64 fd, void* buf, u64 size);
const char* dirent_name(const void* record);
u16 dirent_reclen(const void* record);
