// Loading the font files, choosing a face per role, the role objects and
// the fallback faces.
#include "lib/qex/text/font/font_manager.h"

#include "lib/base/file.h"
#include "lib/base/mem.h"
#include "lib/base/print.h"
#include "lib/base/sys.h"
#include "lib/qex/text/font/font_manager_state.h"
#include "lib/qex/text/font/glyph_source.h"

// The records must keep fitting the room the manager reserves for them.
// Start-up repeats the test because its refusal line is part of what the
// manager reports.
static_assert(sizeof(FontFace) <= FONT_FACE_SLOT_BYTES);
static_assert(sizeof(Font) <= FONT_OBJECT_SLOT_BYTES);
static_assert(sizeof(Raster) <= FONT_RASTER_SLOT_BYTES);

// The values follow the field order of FontManagerState. Roles start at -1 because 0 is a valid
// slot and would read as a face that is there.
FontManagerState g_fonts = {FONT_MANAGER_IDLE, {}, {}, {-1, -1, -1, -1, -1, -1}, false, false, 0, {}, {}, nullptr, {}, {}};

namespace {

// Indexed by FontSlot, so the order here must stay that of the enum.
const char* const SLOT_PATHS[FONT_SLOTS] = {
    "/lib/sans.ttf", "/lib/mono.ttf",   "/lib/icons.ttf",   "/lib/bold.ttf",
    "/lib/serif.ttf", "/lib/serifb.ttf", "/lib/symbols.ttf", "/lib/emoji.ttf",
};

void print_line(const char* text) {
  print_str(text);
  print_newline();
}

// The flag is set before the files are tried, so a missing serif file is looked for once and not
// on every request. The bold role may borrow the regular face, but the regular role does not
// borrow the bold one, and neither turns to the UI faces.
void load_serif() {
  if (g_fonts.serif_loaded) return;
  g_fonts.serif_loaded = true;
  font_file_load(FONT_SLOT_SERIF, SLOT_PATHS[FONT_SLOT_SERIF]);
  font_file_load(FONT_SLOT_SERIF_BOLD, SLOT_PATHS[FONT_SLOT_SERIF_BOLD]);
  i64 serif = font_role_pick(FONT_SLOT_SERIF, -1);
  g_fonts.roles[FONT_ROLE_SERIF] = serif;
  g_fonts.roles[FONT_ROLE_SERIF_BOLD] = font_role_pick(FONT_SLOT_SERIF_BOLD, serif);
}

// Returns 0 both for an empty slot and for a code point the face lacks, so callers need one test
// to move on to the next face.
u32 fallback_glyph(u64 slot, u32 cp) {
  if (!g_fonts.loaded[slot]) return 0;
  u32 g = font_glyph_index(&g_fonts.faces[slot], cp);
  // An id that does not fit the tag's low 24 bits cannot be named.
  return g <= FONT_GLYPH_LOCAL_MASK ? g : 0;
}

}  // namespace

// A valid slot gives an address even when nothing is loaded in it; font_slot_loaded tells the two
// apart.
FontFace* font_slot_face(u64 slot) { return slot < FONT_SLOTS ? &g_fonts.faces[slot] : nullptr; }

bool font_slot_loaded(u64 slot) { return slot < FONT_SLOTS && g_fonts.loaded[slot]; }

// Serif roles answer -1 until font_for_role has been asked for one of them, since that call loads
// their files.
i64 font_role_slot(u64 role) { return role < FONT_ROLES ? g_fonts.roles[role] : -1; }

// A slot of -1 becomes a huge number in the cast and fails the range test in font_slot_loaded.
// With only mono loaded, font_role_pick(0, 1) gives 1; with neither loaded it gives -1.
i64 font_role_pick(i64 slot, i64 alternative) {
  if (font_slot_loaded((u64)slot)) return slot;
  if (alternative != -1 && font_slot_loaded((u64)alternative)) return alternative;
  return -1;
}

u64 font_manager_loads() { return g_fonts.fonts_loaded; }

bool font_file_load(u64 slot, const char* path) {
  if (slot >= FONT_SLOTS) return false;
  // Cleared first, so every failure below leaves the slot marked as empty, even if it held a face
  // before.
  g_fonts.loaded[slot] = 0;
  // The file is mapped, not read: drawing the interface touches a small part
  // of a font (its tables and the outlines of the glyphs shown).
  u64 size = 0;
  const u8* bytes = file_map_read(path, FONT_FILE_MAX, &size);
  if (!bytes) return false;
  FontFace* face = &g_fonts.faces[slot];
  // On success the mapping stays in place, because the face and its later copies read their tables
  // straight from these bytes.
  if (!font_face_parse(font_face_init(face), bytes, size)) {
    // The face is initialised again before the bytes are unmapped, so the slot does not go on
    // describing memory that is gone.
    font_face_init(face);
    file_unmap(bytes, size);
    return false;
  }
  g_fonts.loaded[slot] = 1;
  g_fonts.fonts_loaded++;
  return true;
}

// Start-up is tried once, on the first call, and later calls repeat its outcome.
bool font_manager_init() {
  if (g_fonts.phase == FONT_MANAGER_READY) return true;
  if (g_fonts.phase == FONT_MANAGER_FAILED) return false;
  // Set ahead of the work so that each early return below leaves the manager failed without
  // further bookkeeping; only the end of the function changes it to ready.
  g_fonts.phase = FONT_MANAGER_FAILED;
  if (sizeof(FontFace) > FONT_FACE_SLOT_BYTES || sizeof(Raster) > FONT_RASTER_SLOT_BYTES) {
    print_line("qexglyph: kernel fallback, font struct grew");
    return false;
  }
  for (u64 s = 0; s < FONT_SLOTS; s++) font_face_init(&g_fonts.faces[s]);
  for (u64 s = FONT_SLOT_SANS; s <= FONT_SLOT_BOLD; s++) font_file_load(s, SLOT_PATHS[s]);
  i64 sans = font_role_pick(FONT_SLOT_SANS, FONT_SLOT_MONO);
  g_fonts.roles[FONT_ROLE_SANS] = sans;
  g_fonts.roles[FONT_ROLE_MONO] = font_role_pick(FONT_SLOT_MONO, FONT_SLOT_SANS);
  g_fonts.roles[FONT_ROLE_ICONS] = font_role_pick(FONT_SLOT_ICONS, -1);
  g_fonts.roles[FONT_ROLE_BOLD] = font_role_pick(FONT_SLOT_BOLD, sans);
  // This is -1 only when both the sans and the mono file failed; a bold or icon face alone is not
  // enough to start.
  if (sans == -1) {
    print_line("qexglyph: kernel fallback");
    return false;
  }
  void* cells = mem_alloc_pages(FONT_GLYPH_RASTER_BYTES);
  void* glyph_cells = mem_alloc_pages(FONT_GLYPH_RASTER_BYTES);
  g_fonts.points = (u32*)mem_alloc_pages(FONT_POINT_BUFFER_BYTES);
  // Running out of memory also leaves the phase failed, but prints no line.
  if (!cells || !glyph_cells || !g_fonts.points) return false;
  raster_init(&g_fonts.raster);
  // The two rasters get separate cell buffers of the same size, so work in one does not overwrite
  // the other.
  raster_bind(&g_fonts.raster, cells, FONT_GLYPH_RASTER_BYTES);
  glyph_raster_bind(&g_fonts.glyph_raster, (float*)glyph_cells, FONT_GLYPH_RASTER_BYTES);
  g_fonts.phase = FONT_MANAGER_READY;
  print_str("qexglyph: qex fonts=");
  print_int((i64)g_fonts.fonts_loaded);
  print_newline();
  return true;
}

// The returned object belongs to the manager and keeps its address, so repeated calls for a role
// give the same pointer. Null means an unknown role, a failed start or no face for the role.
Font* font_for_role(u64 role) {
  if (role >= FONT_ROLES || !font_manager_init()) return nullptr;
  // Must come before the role is read, since the serif entries are still -1 until the files have
  // been tried.
  if (role == FONT_ROLE_SERIF || role == FONT_ROLE_SERIF_BOLD) load_serif();
  i64 slot = g_fonts.roles[role];
  if (slot == -1) return nullptr;
  Font* font = &g_fonts.role_fonts[role];
  // The face is copied once per role, so loading another file into the slot later does not change
  // an object already handed out.
  if (g_fonts.built[role]) return font;
  if (sizeof(Font) > FONT_OBJECT_SLOT_BYTES) return nullptr;
  // A byte copy of the slot's face: it shares the font bytes.
  font->face = g_fonts.faces[slot];
  font->loaded = 1;
  // The symbols and emoji slots are passed by address and may still be empty here;
  // font_fallback_load fills those same slots when the callback first runs. Icons get no
  // fallbacks, matching font_fallback_slot.
  if (role != FONT_ROLE_ICONS)
    font_set_fallbacks(&font->face, &g_fonts.faces[FONT_SLOT_SYMBOLS], &g_fonts.faces[FONT_SLOT_EMOJI],
                       FontFallback{font_fallback_cb, nullptr});
  g_fonts.built[role] = true;
  return font;
}

void font_fallback_load() {
  if (g_fonts.fallbacks_loaded) return;
  // Set before loading, so absent files are neither retried nor reported again.
  g_fonts.fallbacks_loaded = true;
  font_file_load(FONT_SLOT_SYMBOLS, SLOT_PATHS[FONT_SLOT_SYMBOLS]);
  font_file_load(FONT_SLOT_EMOJI, SLOT_PATHS[FONT_SLOT_EMOJI]);
  print_str("qexglyph: fallback sym=");
  print_int((i64)g_fonts.loaded[FONT_SLOT_SYMBOLS]);
  print_str(" emo=");
  print_int((i64)g_fonts.loaded[FONT_SLOT_EMOJI]);
  print_newline();
}

// Names the slot that can show a code point, or -1. Symbols win when both faces have it. Unlike
// font_fallback_cb it does not compare em sizes. Code points outside the accepted range are turned
// away before any file is loaded.
i64 font_fallback_slot(u64 role, u32 cp) {
  if (role == FONT_ROLE_ICONS || cp < FONT_FALLBACK_FROM || cp > 0x10FFFF) return -1;
  font_fallback_load();
  if (fallback_glyph(FONT_SLOT_SYMBOLS, cp)) return FONT_SLOT_SYMBOLS;
  if (fallback_glyph(FONT_SLOT_EMOJI, cp)) return FONT_SLOT_EMOJI;
  return -1;
}

u32 font_fallback_cb(u32 cp, u32 units_per_em, void*) {
  // Has to come first: until it has run, both loaded flags are 0 and the tests below would find
  // nothing.
  font_fallback_load();
  // A face of another em size would be drawn at the wrong scale by the
  // asking face's metrics, so it is not used.
  if (g_fonts.loaded[FONT_SLOT_SYMBOLS] && g_fonts.faces[FONT_SLOT_SYMBOLS].units_per_em == units_per_em) {
    u32 g = fallback_glyph(FONT_SLOT_SYMBOLS, cp);
    // The id fits in the low 24 bits, so the tag cannot collide with it: glyph 0x41 of the symbols
    // face becomes 0x1000041, and of the emoji face 0x2000041.
    if (g) return g | FONT_TAG_SYMBOLS;
  }
  if (g_fonts.loaded[FONT_SLOT_EMOJI] && g_fonts.faces[FONT_SLOT_EMOJI].units_per_em == units_per_em) {
    u32 g = fallback_glyph(FONT_SLOT_EMOJI, cp);
    if (g) return g | FONT_TAG_EMOJI;
  }
  return 0;
}

namespace {

// The adapters drop the user pointer, since the manager's state is global.
u64 render_adapter(u64 font, u64 size, u32 cp, u8* buffer, u64 capacity, void*) {
  return font_glyph_render_cb(font, size, cp, buffer, capacity);
}
i64 kern_adapter(u64 font, u64 size, u32 left, u32 right, void*) { return font_kern_cb(font, size, left, right); }

GlyphInstallFn g_glyph_install = nullptr;

}  // namespace

void font_glyph_target_set(GlyphInstallFn install) { g_glyph_install = install; }

// The installer must be set before this call. Without one the manager still starts and the result
// is true, but no callbacks are registered.
bool font_attach_wlib() {
  if (!font_manager_init()) return false;
  if (g_glyph_install)
    g_glyph_install(GlyphRenderCallback{render_adapter, nullptr}, GlyphKernCallback{kern_adapter, nullptr});
  return true;
}
