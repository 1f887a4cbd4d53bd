// Hands the graphics core's draw context the text code's working memory:
// the character data table and the bidirectional text arena. The window
// library's start-up calls it (wlib_seams_install), before any draw context
// is bound; code that draws text without that start-up calls it itself.
#pragma once

void text_draw_hooks_install();
