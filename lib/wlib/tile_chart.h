// Two painters driven by a record the application hands over in aux_a.
//
// The tile (`kachel`, kind 12) is a clickable appearance preview: a label on
// the left and a miniature screen 92 pixels wide with a taskbar on one edge
// and a small window, in the colours of its TilePalette (17 signed words:
// 0 background, 1 window fill, 2 title bar and taskbar item, 3 title line,
// 4 content line / shadow / label, 5 outline, 6 taskbar, 7 unused, 8 button
// fill, 9 window radius, 10 button radius, 11 shadow strength in per cent,
// 12 taskbar edge (1 top, 2 left, 3 right, else bottom), 13 item alignment
// (1 centred), 14 label text address or 0, 15 use word 16 as label colour,
// 16 that colour). Its value is non-zero while it is selected.
//
// The chart (`tafel`, kind 14) draws up to two series of samples over a
// sunken panel with three grid lines; its ChartRecord has 5 words: sample
// count, x divisions, bold series address, thin series address, value
// maximum (0: samples are clamped to 0..1). A series holds at least the
// sample count of unsigned words.
#pragma once
#include "lib/base/types.h"

constexpr u64 WLIB_TILE_WORDS = 17;
constexpr u64 WLIB_CHART_WORDS = 5;
constexpr u64 WLIB_TILE_SCREEN_W = 92;

enum TileWord : u64 {
  TILE_BG = 0,
  TILE_WINDOW = 1,
  TILE_TITLE_BAR = 2,
  TILE_TITLE_LINE = 3,
  TILE_CONTENT = 4,
  TILE_OUTLINE = 5,
  TILE_TASKBAR = 6,
  TILE_BUTTON = 8,
  TILE_WINDOW_RADIUS = 9,
  TILE_BUTTON_RADIUS = 10,
  TILE_SHADOW = 11,
  TILE_EDGE = 12,
  TILE_ALIGN = 13,
  TILE_LABEL = 14,
  TILE_LABEL_OWN = 15,
  TILE_LABEL_COLOUR = 16,
};

enum TileEdge : u64 { TILE_EDGE_TOP = 1, TILE_EDGE_LEFT = 2, TILE_EDGE_RIGHT = 3 };

enum ChartWord : u64 {
  CHART_COUNT = 0,
  CHART_DIVISIONS = 1,
  CHART_BOLD = 2,
  CHART_THIN = 3,
  CHART_MAX = 4,
};

void wlib_tile_paint(u64 widget);
void wlib_chart_paint(u64 widget);

// Word i of the widget's record; 0 without a record or past its words.
i64 wlib_tile_param(u64 widget, u64 i);
u64 wlib_chart_param(u64 widget, u64 i);
u64 wlib_chart_x(u64 widget, u64 sample);
// A value clamped to the maximum lands within the panel.
u64 wlib_chart_y(u64 widget, u64 value);
u64 wlib_chart_sample(const u64* samples, u64 i);
void wlib_chart_series_paint(u64 widget, const u64* samples, u64 colour, bool bold);
