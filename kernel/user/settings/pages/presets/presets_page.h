// The presets page's view and actions: what start-up loads for it, its
// buttons and preview tiles and their actions, its layout and the tile
// painter with its trace lines.
#pragma once
#include "kernel/user/settings/pages/presets/presets_data.h"
#include "lib/base/types.h"

// Rows of the page table: the presets before the window opens, the layout,
// and the preset lines written before the first frame's window line.
void presets_start();
void presets_page_build(i64 left, i64 right);
void presets_first_frame_head();

// The painter of the preview tiles 170..179.
void preset_tile_paint(u64 data, i64 id, i64 x, i64 y, i64 w, i64 h);

// Routes of the dispatch: a preset tile selects its preset; the buttons use,
// save, export, import, link and restore.
void preset_tile_chosen(i32 id);
void presets_use(i32 id);
void presets_save(i32 id);
void presets_export(i32 id);
void presets_import(i32 id);
void presets_link(i32 id);
void presets_restore(i32 id);
