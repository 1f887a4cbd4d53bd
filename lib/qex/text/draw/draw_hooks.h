// Hands the graphics core's draw context the text code's working memory:
// the character data table and the bidirectional text arena. Called once at
// start-up, before any draw context is bound.
#pragma once

void text_draw_hooks_install();
