/*
 * Moves clipboard text between the caller's buffer and two kernel stores, choosing the store by
 * length and by which call succeeds. clip_copy and clip_paste wrap clip_put and clip_get and turn
 * a negative result into length 0. The disabled flag makes storing and reading return 0 before any
 * kernel call, while the drag calls ignore it.
 */
#include "lib/base/clip.h"

#include "lib/base/bus_frame.h"
#include "lib/base/sys.h"
#include "lib/base/utf8.h"

namespace {

ClipboardState g_clip;

i64 old_put(const void* text, u64 n) { return sys_call(KSYS_CLIP_PUT_OLD, (u64)text, n, 0); }

i64 old_get(void* buffer, u64 capacity) { return sys_call(KSYS_CLIP_GET_OLD, (u64)buffer, capacity, 0); }

// A length the kernel reports never counts past the caller's buffer.
i64 within(i64 r, u64 capacity) { return r > 0 && (u64)r > capacity ? (i64)capacity : r; }

}  // namespace

void clip_set_disabled(bool disabled) { g_clip.disabled = disabled; }

i64 clip_service(u64 op, u64 a, u64 b, u64 c, u64 d) { return sys_call(KSYS_PORT, op, a, b, c, d, 0); }

u64 clip_copy(const void* text, u64 length) {
  i64 r = clip_put(CLIP_BOARD_COPY, text, length);
  return r < 0 ? 0 : (u64)r;
}

u64 clip_paste(void* buffer, u64 capacity) {
  i64 r = clip_get(CLIP_BOARD_PASTE, buffer, capacity);
  return r < 0 ? 0 : (u64)r;
}

i64 clip_put(u64 board, const void* text, u64 n) {
  if (g_clip.disabled) return 0;
  if (n <= CLIP_SHORT_MAX) {
    i64 r = clip_service(BUS_OP_CLIP_PUT, board, (u64)text, n, 0);
    if (!sys_failed(r)) return (i64)n;
    return old_put(text, n);
  }
  // A long text is cut for the older store on a character boundary.
  n = utf8_fit(text, n, CLIP_LONG_MAX);
  i64 r = old_put(text, n);
  // The head is exactly CLIP_SHORT_MAX bytes, the length that makes clip_get look for the rest in
  // the older store.
  clip_service(BUS_OP_CLIP_PUT, board, (u64)text, CLIP_SHORT_MAX, 0);
  return sys_failed(r) ? (i64)CLIP_SHORT_MAX : r;
}

i64 clip_get(u64 board, void* buffer, u64 capacity) {
  if (g_clip.disabled) return 0;
  i64 r = clip_service(BUS_OP_CLIP_GET, board, (u64)buffer, capacity, 0);
  if (sys_failed(r)) {
    // The older store's calls take no board number, so it stands in for board 0 alone.
    if (board != 0) return 0;
    i64 o = old_get(buffer, capacity);
    return sys_failed(o) ? 0 : within(o, capacity);
  }
  if (r == (i64)CLIP_SHORT_MAX && board == 0 && capacity > CLIP_SHORT_MAX) {
    // The short store may hold only the head of a longer text.
    u8 head[CLIP_SHORT_MAX];
    u8* b = (u8*)buffer;
    // The older read writes over the buffer, so the head is saved for the comparison and for
    // putting back.
    for (u64 i = 0; i < CLIP_SHORT_MAX; i++) head[i] = b[i];
    i64 o = old_get(buffer, capacity);
    // With 300 bytes stored, the short store gives 192 and the older one 300; if the first 192
    // match, 300 is returned. A differing head means the older store holds some other text.
    if (!sys_failed(o) && o > (i64)CLIP_SHORT_MAX && (u64)o <= capacity) {
      bool same = true;
      for (u64 i = 0; i < CLIP_SHORT_MAX && same; i++) same = b[i] == head[i];
      if (same) return o;
    }
    // The older text was not accepted, so the short store's bytes go back over whatever that read
    // left.
    for (u64 i = 0; i < CLIP_SHORT_MAX; i++) b[i] = head[i];
    return (i64)CLIP_SHORT_MAX;
  }
  return within(r, capacity);
}

bool clip_drag_active() { return clip_service(BUS_OP_DRAG_ACTIVE, 0, 0, 0, 0) == 1; }

i64 clip_drag_end() { return clip_service(BUS_OP_DRAG_END, 0, 0, 0, 0); }
