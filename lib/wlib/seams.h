// The callbacks through which lower modules reach higher ones, all handed
// over here, first thing as the window library starts (before the theme is
// loaded, fonts attached or a draw context bound):
// - the graphics core's corner counter to the appearance engine, which shows
//   it in its shape trace and clears it on every load;
// - the text code's working memory (character data, bidi arena) to the draw
//   contexts of the graphics core;
// - the glyph cache's installer to the font manager, which registers its
//   render and kerning callbacks through it.
#pragma once

void wlib_seams_install();
