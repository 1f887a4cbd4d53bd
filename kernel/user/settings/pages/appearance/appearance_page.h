// The appearance page's view and actions: what start-up loads for it, the
// mode options and accent swatches that become its apply action, the glass
// watcher, the taskbar edge and transparency choices, its layout and
// painters, the taskbar opacity in force and the glass and first-frame
// trace lines.
#pragma once
#include "kernel/user/settings/pages/appearance/appearance_data.h"
#include "kernel/user/settings/pages/appearance/taskbar_settings.h"
#include "lib/base/types.h"

// Below this canvas height the page's two cards scroll: their content is
// taller than the body row leaves.
constexpr u64 APPEARANCE_SCROLL_BELOW = 690;

// Accent swatch chosen last; 99 none. The swatch painter marks it.
extern u64 accent_swatch_selected;

// The page's controls show the theme in force (mode, shape, levels,
// transparency, accent, the scheme's row): at start-up and after every load
// of the theme by the pages, so that the next write takes every value the
// user leaves alone from the theme.
void appearance_controls_from_theme();

// Rows of the page table.
void appearance_start();
void appearance_load();
void appearance_watch();
void appearance_page_build(i64 left, i64 right);
// Parts of the layout: the mode choice and accent swatches, the wallpaper tile.
void appearance_tiles_build(i64 card);
void wallpaper_tile_build(i64 card);
void appearance_first_frame();

// Ids turned into others before the dispatch: a mode option and an accent
// swatch become the apply button; the wallpaper tile focuses the path field.
i64 appearance_mode_option(i64 raw);
i64 appearance_accent_swatch(i64 raw);
i64 appearance_wallpaper_tile(i64 raw);

// Routes of the dispatch.
void appearance_apply(i32 id);
void appearance_slider_changed(i32 id);
void taskbar_edge_chosen(i32 id);
void transparency_chosen(i32 id);

// Drawn elements of the shell's draw callback: accent swatch i and the
// wallpaper tile.
void accent_swatch_paint(u64 index, i64 x, i64 y, i64 w, i64 h, u32 state);
void wallpaper_tile_paint(u64 index, i64 x, i64 y, i64 w, i64 h, u32 state);

// The transparency level chosen in dropdown 118: set in the engine, written
// with the page's other choices, traced.
void theme_apply(u64 transparency);

// The taskbar opacity the compositor applies to the window, else the
// configured one.
u64 glass_alpha_in_force();
void glass_status_text();
// The contrast, accent and glass lines composed again (after a language
// switch).
void appearance_retext();
void trace_glass();
