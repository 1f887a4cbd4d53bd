/*
 * Reads, writes and copies files through raw system calls, and walks directories. Reads by path
 * pass one gate that accepts regular files only. Writes and copies build the new contents in a
 * side file next to the target, which takes the target's place at the end. Both copy functions
 * share one writer and one scratch buffer, so a copy must finish before another starts. The
 * directory reader holds one chunk of records and asks for more when it is used up.
 */
#include "lib/base/file.h"

#include "lib/base/bytes.h"
#include "lib/base/replace.h"
#include "lib/base/sys.h"
#include "lib/base/text.h"

u64 file_write_count = 0;

namespace {

char g_copy_scratch[FILE_COPY_CHUNK];

// The side file of a path: the same folder, the name with "~new" after it.
bool side_path(const char* path, char* out) {
  u64 n = str_len(path);
  // The 5 is "~new" and its NUL: a path of 507 bytes just fills the callers' 512-byte buffers, one
  // of 508 is refused.
  if (n == 0 || n + 5 > FILE_PATH_MAX) return false;
  u64 pos = text_append(out, 0, path);
  text_append(out, pos, "~new");
  return true;
}

// A file that existed keeps its mode and owner; a new one is 0644 and the writer's.
constexpr ReplaceAs KEEP_OLD = {0644, REPLACE_OWNER_KEEP, REPLACE_OWNER_KEEP, true};

SideWriter g_writer;

}  // namespace

i64 file_open_regular(const char* path, u64 extra_flags) {
  // Without O_NONBLOCK_ the open of a FIFO that nobody writes to would wait. The type is then
  // checked on the descriptor, not the path, so the file checked is the file read even when the
  // name is replaced in between.
  i64 fd = sys_open(path, O_RDONLY_ | O_NONBLOCK_ | O_CLOEXEC_ | extra_flags);
  if (sys_failed(fd)) return fd;
  SysStat st;
  if (sys_failed(sys_call(SYS_FSTAT, (u64)fd, (u64)&st)) || (st.mode & S_IFMT_) != S_IFREG_) {
    sys_close(fd);
    // A failed fstat gives this code too. A missing file keeps the -ERR_NOENT of the open above,
    // which file_read_text needs to report READ_MISSING.
    return -ERR_ISDIR;
  }
  return fd;
}

const u8* file_map_read(const char* path, u64 max, u64* size) {
  *size = 0;
  i64 fd = file_open_regular(path);
  if (sys_failed(fd)) return nullptr;
  SysStat st;
  i64 r = sys_call(SYS_FSTAT, (u64)fd, (u64)&st);
  const u8* bytes = nullptr;
  // An empty file gives null like a failure, since a mapping of length 0 is not possible.
  if (!sys_failed(r) && st.size > 0 && (u64)st.size <= max) {
    i64 at = sys_call(SYS_MMAP, 0, (u64)st.size, PROT_READ_, MAP_PRIVATE_, (u64)fd, 0);
    if (!sys_failed(at) && at != 0) {
      bytes = (const u8*)at;
      *size = (u64)st.size;
    }
  }
  // The mapping outlives the descriptor; it stays until file_unmap is called with the same address
  // and size.
  sys_close(fd);
  return bytes;
}

void file_unmap(const u8* bytes, u64 size) {
  if (bytes && size) sys_call(SYS_MUNMAP, (u64)bytes, size);
}

bool file_marker_present(const char* path) {
  i64 fd = file_open_regular(path);
  if (sys_failed(fd)) return false;
  sys_close(fd);
  return true;
}

i64 fd_open(const char* path, u64 flags) { return sys_open(path, flags, 0); }

void fd_close(i64 fd) { sys_close(fd); }

i64 file_stat(const char* path, SysStat* st) { return sys_call(SYS_STAT, (u64)path, (u64)st); }

i64 file_lstat(const char* path, SysStat* st) { return sys_call(SYS_LSTAT, (u64)path, (u64)st); }

bool file_exists(const char* path) {
  SysStat st;
  return !sys_failed(file_stat(path, &st));
}

bool dir_exists(const char* path) {
  SysStat st;
  return !sys_failed(file_stat(path, &st)) && (st.mode & S_IFMT_) == S_IFDIR_;
}

i64 dir_make(const char* path, u64 mode) { return sys_call(SYS_MKDIR, (u64)path, mode); }

i64 fd_read_full(i64 fd, void* buf, u64 n) {
  u64 got = 0;
  while (got < n) {
    i64 r = sys_read(fd, (u8*)buf + got, n - got);
    if (sys_failed(r)) return r;
    // A read may bring fewer bytes than asked for before the end of the file, so only a read of 0
    // bytes ends the loop early.
    if (r == 0) break;
    got += (u64)r;
  }
  return (i64)got;
}

bool fd_write_full(i64 fd, const void* bytes, u64 n) {
  u64 done = 0;
  while (done < n) {
    i64 r = sys_write(fd, (const u8*)bytes + done, n - done);
    if (r == -ERR_INTR) continue;
    // A write that takes nothing counts as a failure, because repeating it could loop forever. A
    // short write goes on behind the bytes already taken.
    if (sys_failed(r) || r == 0) return false;
    done += (u64)r;
  }
  return true;
}

u64 fd_read_text(i64 fd, char* buf, u64 cap, ReadStatus* status) {
  *status = READ_FAILED;
  if (cap == 0) return 0;
  buf[0] = 0;
  i64 got = fd_read_full(fd, buf, cap - 1);
  if (sys_failed(got)) return 0;
  bool more = false;
  // A full buffer alone does not tell a whole file from a cut one: with cap 8, files of 7 and of 9
  // bytes both give 7 bytes. One more byte decides. It is consumed, so a caller that reads on from
  // the descriptor misses it.
  if ((u64)got == cap - 1) {
    char probe;
    i64 r = sys_read(fd, &probe, 1);
    if (sys_failed(r)) {
      buf[0] = 0;
      return 0;
    }
    more = r > 0;
  }
  buf[got] = 0;
  *status = more ? READ_TRUNCATED : READ_WHOLE;
  return (u64)got;
}

u64 file_read_text(const char* path, u64 open_flags, char* buf, u64 cap, ReadStatus* status) {
  *status = READ_FAILED;
  if (cap == 0) return 0;
  buf[0] = 0;
  i64 fd = file_open_regular(path, open_flags);
  if (sys_failed(fd)) {
    if (fd == -ERR_NOENT) *status = READ_MISSING;
    return 0;
  }
  u64 got = fd_read_text(fd, buf, cap, status);
  sys_close(fd);
  return got;
}

i64 file_read_bytes(const char* path, void* buf, u64 n) {
  i64 fd = file_open_regular(path);
  if (sys_failed(fd)) return fd;
  i64 got = fd_read_full(fd, buf, n);
  sys_close(fd);
  return got;
}

u64 read_small_file_status(const char* path, char* buf, u64 cap, ReadStatus* status) {
  return file_read_text(path, 0, buf, cap, status);
}

u64 read_small_file(const char* path, char* buf, u64 cap) {
  ReadStatus st;
  return read_small_file_status(path, buf, cap, &st);
}

int write_file(const char* path, const void* bytes, u64 count) {
  char side[FILE_PATH_MAX];
  if (!side_path(path, side)) return 0;
  if (!replace_file_at(AT_FDCWD_, path, side, bytes, count, KEEP_OLD)) return 0;
  file_write_count++;
  return 1;
}

namespace {

// Reads the descriptor to its end into the side writer; the bytes, or
// FILE_COPY_FAILED when a read failed or more than max came.
constexpr u64 FILE_COPY_FAILED = ~0ull;
u64 copy_into_writer(i64 in, u64 max) {
  u64 total = 0;
  for (;;) {
    i64 r = sys_read(in, g_copy_scratch, FILE_COPY_CHUNK);
    if (sys_failed(r)) return FILE_COPY_FAILED;
    if (r == 0) return total;
    total += (u64)r;
    // Checked before the chunk is handed on, so the chunk that passes max never reaches the side
    // writer.
    if (total > max) return FILE_COPY_FAILED;
    side_writer_put(&g_writer, g_copy_scratch, (u64)r);
  }
}

}  // namespace

u64 copy_file(const char* src, const char* dst) {
  char side[FILE_PATH_MAX];
  if (!side_path(dst, side)) return 0;
  i64 in = file_open_regular(src);
  if (sys_failed(in)) return 0;
  if (!replace_begin(&g_writer, AT_FDCWD_, dst, side, KEEP_OLD)) {
    sys_close(in);
    return 0;
  }
  // The highest limit that still differs from the failure value, in effect no limit.
  u64 total = copy_into_writer(in, FILE_COPY_FAILED - 1);
  sys_close(in);
  bool ok = total != FILE_COPY_FAILED;
  if (!replace_end(&g_writer, AT_FDCWD_, dst, side, ok)) return 0;
  if (total > 0) file_write_count++;
  return total;
}

u64 copy_fd_to_file(i64 in, const char* dst, u64 max, u32 mode) {
  char side[FILE_PATH_MAX];
  if (!side_path(dst, side)) return 0;
  // Opened with the caller's mode instead of through replace_begin and KEEP_OLD, so the old file's
  // mode plays no part.
  if (!side_writer_open(&g_writer, side, mode, REPLACE_OWNER_KEEP, REPLACE_OWNER_KEEP)) return 0;
  u64 total = copy_into_writer(in, max);
  // An empty source counts as failed here, so it cannot replace the destination with an empty
  // file.
  bool ok = total != FILE_COPY_FAILED && total > 0;
  if (!replace_end(&g_writer, AT_FDCWD_, dst, side, ok)) return 0;
  file_write_count++;
  return total;
}

i64 dir_open(const char* path) { return sys_open(path, O_RDONLY_ | O_DIRECTORY_ | O_CLOEXEC_); }

i64 dir_read(i64 fd, void* buf, u64 size) { return sys_call(SYS_GETDENTS64, (u64)fd, (u64)buf, size); }

// The name follows 8 bytes of inode, 8 of offset, 2 of record length and 1 of type: 19 in all.
const char* dirent_name(const void* record) { return (const char*)record + 19; }

u16 dirent_reclen(const void* record) {
  return bytes_le16((const u8*)record + 16);
}

bool dir_reader_open(DirReader* r, const char* path) {
  // Equal positions make the first dir_reader_next read a chunk. A failed open leaves its error in
  // fd, so a later next gives null and a close does nothing.
  r->pos = r->got = 0;
  r->fd = dir_open(path);
  return !sys_failed(r->fd);
}

const char* dir_reader_next(DirReader* r) {
  // getdents64 record: length at byte 16, name from byte 19 to a NUL.
  constexpr u64 NAME_AT = 19;
  for (;;) {
    // A record needs its 19 fixed bytes and at least one of name: with pos 100 and got 119 nothing
    // usable is left, and the next chunk is read.
    if (r->pos + NAME_AT >= r->got) {
      if (sys_failed(r->fd)) return nullptr;
      i64 got = dir_read(r->fd, r->buf, DIR_READER_BUF);
      if (sys_failed(got) || got == 0) return nullptr;
      r->got = (u64)got;
      r->pos = 0;
    }
    const u8* rec = r->buf + r->pos;
    u64 len = dirent_reclen(rec);
    // A length of 0 would keep pos on the same record forever, and one reaching past got would
    // expose bytes the kernel did not return.
    if (len <= NAME_AT || r->pos + len > r->got) {
      r->pos = r->got = 0;  // a damaged chunk: go on with the next one
      continue;
    }
    r->pos += len;
    // The NUL must lie inside the record; a record without one is passed over by the outer loop.
    // The name points into buf and is overwritten by a later refill, so a caller that keeps it
    // must copy it.
    for (u64 k = NAME_AT; k < len; k++)
      if (rec[k] == 0) return (const char*)rec + NAME_AT;
  }
}

void dir_reader_close(DirReader* r) {
  if (!sys_failed(r->fd)) sys_close(r->fd);
  r->fd = -1;
}
