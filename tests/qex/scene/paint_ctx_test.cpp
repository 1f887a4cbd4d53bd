// What a painter receives.
#include <gtest/gtest.h>

#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/paint/paint_ctx.h"

// The getters return the stored pointers as they are, and a null draw context stays null.
TEST(PaintContext, HandsBackTheThemeAndTheDrawContext) {
  UiTheme t;
  uitheme_init(&t, 0);
  PaintContext pc{&t, nullptr, nullptr};
  EXPECT_EQ(paint_ctx_theme(&pc), &t);
  EXPECT_EQ(paint_ctx_draw(&pc), nullptr);
}
