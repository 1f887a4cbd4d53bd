// The font manager's module state, shared by its two source files.
#pragma once
#include "lib/qex/gfx/raster.h"
#include "lib/qex/gfx/raster_glyph.h"
#include "lib/qex/text/font/font_manager.h"

enum FontManagerPhase : u64 {
  FONT_MANAGER_IDLE = 0,    // not started
  FONT_MANAGER_READY = 1,
  FONT_MANAGER_FAILED = 2,  // starting, or failed for good
};

struct FontManagerState {
  u64 phase;
  FontFace faces[FONT_SLOTS];
  u64 loaded[FONT_SLOTS];
  i64 roles[FONT_ROLES];  // face slot per role, -1 for none
  bool serif_loaded;
  bool fallbacks_loaded;
  u64 fonts_loaded;
  Raster raster;  // bound to FONT_GLYPH_RASTER_BYTES of cells
  GlyphRaster glyph_raster;  // the simple glyphs' own, as many bytes
  u32* points;    // FONT_POINT_BUFFER_BYTES
  Font role_fonts[FONT_ROLES];
  bool built[FONT_ROLES];
};

extern FontManagerState g_fonts;
