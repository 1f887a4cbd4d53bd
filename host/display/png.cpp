// PNG images of the window server's windows (libpng): RGB, 8 bits a channel,
// the keep-opaque mark dropped.
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "host/display/display_internal.h"

// Encodes the window row by row through a stdio stream on a duplicate of fd, so the fclose at the
// end leaves the caller's own descriptor open. A false return can still leave part of an image
// written to fd.
bool display_png_write_fd(int fd, const HostWin* w) {
  int own = dup(fd);
  if (own < 0) return false;
  FILE* f = fdopen(own, "wb");
  if (!f) {
    close(own);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  uint8_t* row = (uint8_t*)malloc(w->w * 3);
  bool ok = png && info && row;
  // libpng reports errors by longjmp; nothing below allocates after this.
  if (ok && setjmp(png_jmpbuf(png))) ok = false;
  if (ok) {
    png_init_io(png, f);
    png_set_IHDR(png, info, (png_uint_32)w->w, (png_uint_32)w->h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    const uint32_t* pixels = wm_pixels(w);
    for (uint64_t y = 0; y < w->h; y++) {
      for (uint64_t x = 0; x < w->w; x++) {
        // Without pixels the image is black at full size. Otherwise the narrowing casts drop the
        // top byte: 0xFF102030 is stored as 0x10, 0x20, 0x30.
        uint32_t p = pixels ? pixels[y * w->w + x] : 0;
        row[3 * x] = (uint8_t)(p >> 16);
        row[3 * x + 1] = (uint8_t)(p >> 8);
        row[3 * x + 2] = (uint8_t)p;
      }
      png_write_row(png, row);
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  free(row);
  // fclose stands first so the stream is closed even after a libpng error; its result also catches
  // a failed write of bytes still buffered.
  return fclose(f) == 0 && ok;
}
