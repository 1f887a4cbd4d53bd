// Fixed-width integers in byte buffers, little- and big-endian, whatever the
// buffer's alignment. The caller has checked that the bytes are there;
// readers of outside data check offsets first (font_read.h, bus frames).
#pragma once
#include "lib/base/types.h"

inline u16 bytes_le16(const void* at) {
  const u8* p = (const u8*)at;
  return (u16)(p[0] | p[1] << 8);
}

inline u32 bytes_le32(const void* at) {
  const u8* p = (const u8*)at;
  return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}

inline u32 bytes_be32(const void* at) {
  const u8* p = (const u8*)at;
  return (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | (u32)p[3];
}

inline void bytes_put_le32(void* at, u32 v) {
  u8* p = (u8*)at;
  for (int i = 0; i < 4; i++) p[i] = (u8)(v >> (8 * i));
}

inline void bytes_put_be32(void* at, u32 v) {
  u8* p = (u8*)at;
  for (int i = 0; i < 4; i++) p[i] = (u8)(v >> (24 - 8 * i));
}

inline void bytes_put_le64(void* at, u64 v) {
  u8* p = (u8*)at;
  for (int i = 0; i < 8; i++) p[i] = (u8)(v >> (8 * i));
}

// FNV-1a over n bytes, going on from h: the hash of a table's key.
constexpr u64 BYTES_HASH_START = 0xcbf29ce484222325ull;
inline u64 bytes_hash(const void* at, u64 n, u64 h = BYTES_HASH_START) {
  const u8* p = (const u8*)at;
  for (u64 i = 0; i < n; i++) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}
