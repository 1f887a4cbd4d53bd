// The font manager: loads the system's TrueType files into eight face slots,
// decides which face serves each of the six font roles, hands out one Font
// per role, and serves the window library's glyph cache with a render and a
// kerning callback. Symbols and emoji faces stand in for code points a
// role's face lacks. Everything lives until the program ends.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/text/font/font.h"

constexpr u64 FONT_SLOTS = 8;
constexpr u64 FONT_ROLES = 6;
constexpr u64 FONT_FILE_MAX = 4u << 20;            // larger files are refused
constexpr u64 FONT_FACE_SLOT_BYTES = 2048;         // room kept per face
constexpr u64 FONT_OBJECT_SLOT_BYTES = 2080;       // room kept per role object
constexpr u64 FONT_RASTER_SLOT_BYTES = 512;        // room kept for the glyph raster record
constexpr u64 FONT_GLYPH_RASTER_BYTES = 64u << 10;  // coverage cells of the render callback
constexpr u64 FONT_POINT_BUFFER_BYTES = 16u << 10;  // outline points of the render callback
constexpr u64 FONT_PIXEL_SIZE_MAX = 200;
constexpr u64 FONT_GLYPH_SIDE_MAX = 256;

enum FontRole : u64 {
  FONT_ROLE_SANS = 0,
  FONT_ROLE_MONO = 1,
  FONT_ROLE_ICONS = 2,
  FONT_ROLE_BOLD = 3,
  FONT_ROLE_SERIF = 4,
  FONT_ROLE_SERIF_BOLD = 5,
};

// Face slots: the four UI faces load at start, the serif pair on the first
// request for a serif role, the fallbacks on the first fallback question.
enum FontSlot : i64 {
  FONT_SLOT_SANS = 0,
  FONT_SLOT_MONO = 1,
  FONT_SLOT_ICONS = 2,
  FONT_SLOT_BOLD = 3,
  FONT_SLOT_SERIF = 4,
  FONT_SLOT_SERIF_BOLD = 5,
  FONT_SLOT_SYMBOLS = 6,
  FONT_SLOT_EMOJI = 7,
};

constexpr u32 FONT_TAG_SYMBOLS = 0x1000000;
constexpr u32 FONT_TAG_EMOJI = 0x2000000;

// A rendered glyph as the window library reads it: six little-endian 64-bit
// words, then width * height coverage bytes row by row from the top (0
// transparent .. 255 covered).
struct GlyphBitmap {
  u64 width;    // 0..256
  u64 height;   // 0..256
  i64 left;     // x of the left column relative to the pen, whole pixels
  i64 top;      // how far the top row lies above the baseline
  i64 advance;  // pen advance in 1/64 pixel
  u64 pixels;   // width * height
};
constexpr u64 GLYPH_BITMAP_HEADER = 48;
static_assert(sizeof(GlyphBitmap) == GLYPH_BITMAP_HEADER);

// Starting and the role objects.
bool font_manager_init();
bool font_file_load(u64 slot, const char* path);
// Font files loaded so far: it grows with every load.
u64 font_manager_loads();
Font* font_for_role(u64 role);
// Starts the manager and registers the glyph callbacks with the window
// library through the installer it handed over (glyph_source.h); false
// (nothing registered) when no UI font loads.
bool font_attach_wlib();

// The window library's glyph source.
u64 font_glyph_render_cb(u64 role, u64 size, u32 code_point, u8* buffer, u64 length);
i64 font_kern_cb(u64 role, u64 size, u32 left, u32 right);
// The fallback callback of the role objects: a glyph of the symbols face
// tagged 0x1000000, of the emoji face tagged 0x2000000, or 0.
u32 font_fallback_cb(u32 code_point, u32 units_per_em, void* user);

// Smaller operations.
FontFace* font_slot_face(u64 slot);
bool font_slot_loaded(u64 slot);
i64 font_role_slot(u64 role);
i64 font_role_pick(i64 slot, i64 alternative);
void font_fallback_load();
i64 font_fallback_slot(u64 role, u32 code_point);
bool font_is_invisible(u32 code_point);
// (pixel size << 16) / units per em, truncated; 0 for 0 units per em.
u64 font_scale_16(const FontFace* face, u64 pixel_size);
// Font units to 1/64 pixel: value * scale >> 10 (arithmetic, rounding down).
i64 font_units_to_26_6(i64 value, u64 scale);
