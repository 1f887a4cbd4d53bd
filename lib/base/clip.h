// The system clipboard.
//
// The kernel keeps two stores: a short one of at most 192 bytes reached
// through the message-port call (1960, operations 10 and 11), and an older
// one of up to 4096 bytes with calls of its own (1803 put, 1804 get). Short
// texts take the fast path; a long text goes to the older store (cut to 4096
// bytes on a character boundary) and its head to the short one, and a paste
// takes the whole text when both agree.
// Texts are byte ranges; nothing here is NUL-terminated.
#pragma once
#include "lib/base/types.h"

constexpr u64 CLIP_SHORT_MAX = 192;
constexpr u64 CLIP_LONG_MAX = 4096;
constexpr u64 CLIP_BOARD_COPY = 1;   // the board a copy stores to
constexpr u64 CLIP_BOARD_PASTE = 0;  // the board a paste reads

// `ClipboardState`.
struct ClipboardState {
  bool disabled;  // storing and reading do nothing while set
};

// Set only when the window library is started without a clipboard.
void clip_set_disabled(bool disabled);

u64 clip_copy(const void* text, u64 length);
u64 clip_paste(void* buffer, u64 capacity);
// The bytes stored (or the raw failure of the older store); 0 when disabled.
i64 clip_put(u64 board, const void* text, u64 length);
// The length read; 0 when nothing could be read or when disabled.
i64 clip_get(u64 board, void* buffer, u64 capacity);
// True exactly when operation 18 answers 1.
bool clip_drag_active();
// The raw result of operation 17.
i64 clip_drag_end();
// The gate: call 1960 with (operation, a, b, c, d, 0).
i64 clip_service(u64 op, u64 a, u64 b, u64 c, u64 d);
