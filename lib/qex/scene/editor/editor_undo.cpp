// Undo and redo by whole-text snapshots. An editor's ring holds a count k
// and a position p, 0 <= p <= k <= 16: slots 0 to k - 1 in use, oldest
// first, each with a block of its own; p is the slot the text matches after
// an undo or redo, and k otherwise.
#include "lib/qex/scene/editor/editor_model.h"

namespace {

u64& count_of(EditorModel* m) { return m->field[EDITOR_SNAPSHOT_COUNT]; }
u64& position_of(EditorModel* m) { return m->field[EDITOR_SNAPSHOT_POSITION]; }

}  // namespace

bool ed_snapshot(EditorModel* m) {
  EditorSnapshot* ring = m->snapshots;
  u64 k = position_of(m);  // the redo snapshots go
  if (k > EDITOR_SNAPSHOTS) k = EDITOR_SNAPSHOTS;
  if (k == EDITOR_SNAPSHOTS) {
    // The oldest goes; its block moves to the freed last slot, so that every
    // slot keeps a block of its own.
    EditorSnapshot oldest = ring[0];
    for (u64 s = 1; s < EDITOR_SNAPSHOTS; ++s) ring[s - 1] = ring[s];
    ring[EDITOR_SNAPSHOTS - 1] = oldest;
    k = EDITOR_SNAPSHOTS - 1;
  }
  count_of(m) = k;
  position_of(m) = k;
  EditorSnapshot* slot = &ring[k];
  u64 need = ed_text_size(m) + EDITOR_SNAPSHOT_SPARE;
  if (slot->capacity < need) {
    u64 cap = (need + EDITOR_SNAPSHOT_STEP - 1) / EDITOR_SNAPSHOT_STEP * EDITOR_SNAPSHOT_STEP;
    u8* block = (u8*)editor_pool_take(&m->shared->pool, &m->shared->memory, cap);
    if (!block) return false;
    editor_pool_give(&m->shared->pool, &m->shared->memory, slot->text, slot->capacity);
    slot->text = block;
    slot->capacity = cap;
  }
  slot->length = ed_text_write(m, slot->text, slot->capacity);
  slot->caret_line = m->field[EDITOR_CARET_LINE];
  slot->caret_column = m->field[EDITOR_CARET_COLUMN];
  count_of(m) = k + 1;
  position_of(m) = k + 1;
  return true;
}

void ed_restore(EditorModel* m, u64 slot) {
  if (slot >= EDITOR_SNAPSHOTS) return;
  const EditorSnapshot* s = &m->snapshots[slot];
  ed_load(m, s->text, s->length);
  m->field[EDITOR_CARET_LINE] = s->caret_line;
  m->field[EDITOR_CARET_COLUMN] = s->caret_column;
  ed_clamp_caret(m);
  ed_collapse(m);
  ed_follow_caret(m);
}

bool ed_undo(EditorModel* m) {
  if (position_of(m) == 0) return false;
  if (position_of(m) == count_of(m)) {
    // The text is newer than every snapshot: keep it for redo first. The
    // slot to go back to is the newest one before it, counted after the
    // snapshot (which may have dropped the oldest slot); when it could not be
    // stored, the newest slot held is that one.
    bool stored = ed_snapshot(m);
    u64 k = count_of(m);
    position_of(m) = stored ? k - 1 : k;
    if (position_of(m) == 0) return false;
  }
  u64 p = position_of(m) - 1;
  ed_restore(m, p);
  position_of(m) = p;
  m->field[EDITOR_MODIFIED] = 1;
  return true;
}

bool ed_redo(EditorModel* m) {
  u64 p = position_of(m);
  if (p + 1 >= count_of(m)) return false;
  ed_restore(m, p + 1);
  position_of(m) = p + 1;
  m->field[EDITOR_MODIFIED] = 1;
  return true;
}
