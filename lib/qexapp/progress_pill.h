// The progress pill: a paint callback that shows an element as a rounded
// track with a filled part as long as the widget's value in per cent, in the
// application window's theme colours. The corners follow the theme: a theme
// with square small corners gives a square pill.
#pragma once
#include "lib/base/types.h"
#include "lib/qexapp/ui_state.h"

struct PaintContext;
struct WidgetNode;

// Any value; the widget's value (0..100, more reads as 100) is the progress.
void progress_pill_paint(u64 value, PaintContext* pc, WidgetNode* w);
// An element of width x height design units painted as a pill at `percent`.
i64 progress_pill_create(i64 parent, i64 width, i64 height, i64 percent);
