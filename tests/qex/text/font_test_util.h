// Font bytes for the font tests: the DejaVu faces, the fixtures built by
// tools/make_fonts.py, and small edits of the table directory.
#pragma once
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "lib/base/types.h"
#include "lib/qex/text/font/font_face.h"

using Bytes = std::vector<u8>;

inline const char* const DEJAVU_DIR = "/usr/share/fonts/truetype/dejavu/";

inline Bytes file_bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
inline Bytes dejavu(const std::string& name) { return file_bytes(DEJAVU_DIR + name); }
inline Bytes fixture(const std::string& name) {
  return file_bytes(std::string(IVRA_SOURCE_DIR) + "/tests/qex/text/font_fixtures/" + name);
}

inline u32 be32(const Bytes& b, size_t at) {
  return ((u32)b[at] << 24) | ((u32)b[at + 1] << 16) | ((u32)b[at + 2] << 8) | b[at + 3];
}
inline u16 be16(const Bytes& b, size_t at) { return (u16)((b[at] << 8) | b[at + 1]); }
inline void put16(Bytes& b, size_t at, u16 v) {
  b[at] = (u8)(v >> 8);
  b[at + 1] = (u8)v;
}

// Byte position of a table's directory record, or -1.
inline long table_record(const Bytes& b, const char* tag) {
  u16 n = be16(b, 4);
  for (u16 i = 0; i < n; i++)
    if (memcmp(&b[12 + 16 * i], tag, 4) == 0) return 12 + 16 * i;
  return -1;
}
inline u32 table_offset(const Bytes& b, const char* tag) { return be32(b, (size_t)table_record(b, tag) + 8); }
// Renames a table in the directory, so the reader no longer finds it.
inline void rename_table(Bytes& b, const char* from, const char* to) { memcpy(&b[(size_t)table_record(b, from)], to, 4); }

// A font file's bytes with the face parsed over them.
struct Parsed {
  Bytes bytes;
  FontFace face;
  bool ok;
  explicit Parsed(Bytes b) : bytes(std::move(b)) {
    font_face_init(&face);
    ok = font_face_parse(&face, bytes.data(), bytes.size());
  }
};
