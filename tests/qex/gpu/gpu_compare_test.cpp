// The same draw calls on the processor and through the renderer on Mesa's
// software rasteriser, compared pixel by pixel. Each kind has its tolerance:
//   rectangles, shadows, layers  1 step: GL's own byte conversion of the
//       blended colour against the canvas's exactly rounded integer blend,
//       and single-precision geometry in the shader;
//   rounded shapes  12 steps at most, 2 % of the pixels beyond 2: the canvas
//       rasterises the outline as Bezier curves cut into segments, the shader
//       measures the distance to the true arc, so arc pixels differ by a few
//       percent of coverage; gradients round their position differently;
//   glyph runs  32 steps: the renderer places glyphs at quarter pixels (the
//       canvas at eighths or exactly), keeps coverage as bytes and blends
//       overlapping glyphs one by one; the ink agrees within 0.05 %;
//   pictures and spots  drawn on the processor between a read-back and a
//       write-back: exact.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/layer.h"
#include "lib/qex/gfx/picture.h"
#include "lib/qex/gfx/shadow.h"
#include "lib/qex/text/draw/text_draw.h"
#include "lib/qex/text/draw/text_gamma.h"
#include "lib/qex/text/font/font.h"
#include "lib/qex/text/layout/text_style.h"
#include "tests/qex/gfx/gfx_test_util.h"
#include "tests/support/gpu_egl.h"

namespace {

constexpr u64 W = 160, H = 120;

// Opaque and translucent areas to blend over (premultiplied).
void backdrop(Scene& s) {
  for (u64 y = 0; y < H; y++)
    for (u64 x = 0; x < W; x++) {
      u32 v;
      if (y < 60) {
        v = (u32)(x * 255 / W) | (u32)(y * 4) << 8 | 0x60u << 16 | 0xFF000000u;
      } else {
        u32 a = (u32)((x * 3 + y) % 256);
        v = (a / 2) | (a / 3) << 8 | (a / 4) << 16 | a << 24;
      }
      s.px[y * W + x] = v;
    }
}

struct Font1 {
  std::vector<u8> bytes;
  Font font;
  bool ok = false;
  Font1() {
    std::ifstream f("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    font_init(&font);
    ok = !bytes.empty() && font_face_parse(&font.face, bytes.data(), bytes.size());
    font.loaded = ok ? 1 : 0;
  }
};

struct Diff {
  int max = 0;      // largest channel difference
  u64 over = 0;     // pixels differing by more than the tolerance
  double ink_cpu = 0, ink_gpu = 0;  // sums of the alpha channel
};

// Two canvases with the same backdrop: one drawn on by the processor, one
// through the renderer.
class GpuCompare : public testing::Test {
 protected:
  Scene cpu{W, H}, gpu{W, H};
  GpuRig rig;
  Font1 font;

  void SetUp() override {
    backdrop(cpu);
    backdrop(gpu);
    text_gamma_set(0, 0);
    std::string why;
    if (!gpu_rig_start(&rig, &gpu.canvas, &why)) GTEST_SKIP() << "no GPU renderer here: " << why;
    if (font.ok) {
      draw_set_font(&cpu.dc, &font.font);
      draw_set_font(&gpu.dc, &font.font);
    }
  }
  void TearDown() override { gpu_rig_stop(&rig); }

  Diff run(const std::function<void(DrawContext*)>& draw, int tolerance, const char* name) {
    draw(&cpu.dc);
    draw(&gpu.dc);
    gpu_rig_read_all(&rig);
    save(name);
    Diff d;
    for (u64 i = 0; i < W * H; i++) {
      int worst = 0;
      for (int c = 0; c < 4; c++) {
        int a = (int)((cpu.px[i] >> (8 * c)) & 0xFF), b = (int)((gpu.px[i] >> (8 * c)) & 0xFF);
        worst = std::max(worst, std::abs(a - b));
      }
      d.max = std::max(d.max, worst);
      d.over += worst > tolerance;
      d.ink_cpu += (double)(cpu.px[i] >> 24);
      d.ink_gpu += (double)(gpu.px[i] >> 24);
    }
    return d;
  }

  // IVRA_WRITE_PNG=dir keeps both frames as raw RGBA for a person to look at.
  void save(const char* name) {
    const char* dir = std::getenv("IVRA_WRITE_PNG");
    if (!dir) return;
    for (int k = 0; k < 2; k++) {
      std::ofstream out(std::string(dir) + "/" + name + (k ? ".gpu.rgba" : ".cpu.rgba"), std::ios::binary);
      const std::vector<u32>& px = k ? gpu.px : cpu.px;
      out.write((const char*)px.data(), (std::streamsize)(px.size() * 4));
    }
  }
};

}  // namespace

TEST_F(GpuCompare, Rectangles) {
  Diff d = run(
      [](DrawContext* dc) {
        draw_fill_rect(dc, 0xFF2060A0, 10, 10, 50, 20);
        draw_fill_rect(dc, 0x80FF8000, 30.25, 14.5, 60.5, 40.75);  // fractional edges, translucent
        draw_fill_rect(dc, 0x40FFFFFF, 5, 55, 150, 20);            // over the translucent part
        canvas_push_clip(draw_canvas(dc), 70.5, 5, 120, 45.5);
        draw_fill_rect(dc, 0xC0102030, 60, 0, 80, 80);  // under a clip with fractional edges
        canvas_pop_clip(draw_canvas(dc));
      },
      1, "rects");
  EXPECT_EQ(d.over, 0u) << "largest difference " << d.max;
}

TEST_F(GpuCompare, RoundedRectanglesRingsAndGradients) {
  Diff d = run(
      [](DrawContext* dc) {
        draw_fill_rrect(dc, 0xFF3070B0, 8, 8, 60, 40, 10);
        draw_fill_rrect(dc, 0x90FFC000, 40.5, 20.25, 50, 30, 30);  // radius beyond half: a pill
        draw_stroke_rrect(dc, 0xFF000000, 80, 10, 60, 40, 12, 3);
        draw_stroke_rrect(dc, 0xA000FF00, 100, 30, 40, 40, 6, 1.5);
        draw_fill_rrect_gradient(dc, 0xFFFF0000, 0xFF0000FF, 10, 62, 70, 50, 8, 0, 1);
        draw_fill_rrect_gradient(dc, 0xC0FFFFFF, 0x40000000, 90, 62, 60, 50, 14, 1, 0.5);
      },
      2, "rrects");
  // Arc pixels and the rounding of the diagonal gradient: about 2 % of the
  // frame beyond two steps, none beyond twelve, the same ink within 0.05 %.
  EXPECT_LE(d.over, 400u);
  EXPECT_LE(d.max, 12);
  EXPECT_NEAR(d.ink_gpu, d.ink_cpu, d.ink_cpu * 0.0005);
}

TEST_F(GpuCompare, Shadows) {
  Diff d = run(
      [](DrawContext* dc) {
        effect_shadow(dc, 0x80000000, 20, 10, 60, 40, 8, 6, 10);
        effect_shadow(dc, 0xFF203040, 90, 20, 50, 30, 40, 0, 6);  // radius cut to half, no lift
        canvas_push_clip(draw_canvas(dc), 0, 70.5, 160, 110.25);
        effect_shadow(dc, 0xC0000000, 30, 60, 100, 30, 10, 8, 12);
        canvas_pop_clip(draw_canvas(dc));
      },
      2, "shadows");
  EXPECT_EQ(d.over, 0u) << "largest difference " << d.max;
}

TEST_F(GpuCompare, Layers) {
  Diff d = run(
      [](DrawContext* dc) {
        ASSERT_TRUE(layer_begin(dc, 20, 20, 100, 70, 4));
        draw_fill_rect(dc, 0xFFFF0000, 20, 20, 60, 40);
        draw_fill_rect(dc, 0xFF0000FF, 50, 40, 60, 40);  // overlapping: one picture, one fade
        layer_end(dc, 140);
        ASSERT_TRUE(layer_begin(dc, 10, 70, 60, 40, 0));
        draw_fill_rect(dc, 0x80FFFFFF, 10, 70, 60, 40);
        layer_end(dc, 255);
      },
      1, "layers");
  EXPECT_EQ(d.over, 0u) << "largest difference " << d.max;
}

TEST_F(GpuCompare, PicturesAndSpotsAreExact) {
  std::vector<u32> img(24 * 16);
  for (u64 i = 0; i < img.size(); i++) {
    u32 a = (u32)(i * 7 % 256);
    img[i] = (u32)(i * 13 % 256) | (u32)(i * 5 % 256) << 8 | (u32)(i % 256) << 16 | a << 24;  // straight alpha
  }
  Picture pic;
  picture_init(&pic, (const u8*)img.data(), 24, 16, 0);
  Diff d = run(
      [&](DrawContext* dc) {
        draw_fill_rect(dc, 0xFF808080, 0, 0, 40, 40);  // pending quads before the read-back
        picture_draw(dc, &pic, 0, 10.5, 10, 60, 40);   // magnified
        picture_draw(dc, &pic, 0xFF00FF00, 80, 10, 12, 8);  // shrunk, tinted
        draw_spot(dc, 0xC0FFFFFF, 20, 60, 80, 50, 10, 50, 80, 30, 20);
        draw_fill_rect(dc, 0x80000000, 30, 30, 40, 40);  // after the write-back
      },
      1, "pictures");
  EXPECT_EQ(d.over, 0u) << "largest difference " << d.max;
}

TEST_F(GpuCompare, GlyphRuns) {
  ASSERT_TRUE(font.ok);
  TextStyle plain, effects;
  text_style_init(&plain, 15);
  text_style_init(&effects, 22);
  TextStyle shadowed;
  text_style_with_shadow(&shadowed, &effects, 0x80000000, 2, 2);
  TextStyle outlined;
  text_style_with_outline(&outlined, &plain, 0xFFFFFF00, 1);
  const char* a = "Frosted glass, 12 px";
  const char* b = "Quiet AVA";
  Diff d = run(
      [&](DrawContext* dc) {
        text_draw_line(dc, &plain, 0xFF101010, a, std::strlen(a), TEXT_ALIGN_LEFT, 6, 20, 0);
        text_draw_line(dc, &shadowed, 0xFF2040FF, b, std::strlen(b), TEXT_ALIGN_LEFT, 10, 50, 0);
        text_draw_line(dc, &outlined, 0xC0000000, b, std::strlen(b), TEXT_ALIGN_LEFT, 10, 80, 0);
        text_draw_line(dc, &plain, 0xFFFFFFFF, a, std::strlen(a), TEXT_ALIGN_LEFT, 6, 105, 0);  // on translucency
      },
      32, "glyphs");
  // Edges of glyph stems move by up to an eighth of a pixel: no pixel beyond
  // 32 steps, the same ink within 0.05 %.
  EXPECT_EQ(d.over, 0u) << "largest difference " << d.max;
  EXPECT_NEAR(d.ink_gpu, d.ink_cpu, d.ink_cpu * 0.0005);
}

TEST_F(GpuCompare, ReadBackThenWriteBackKeepsWhatTheProcessorDrew) {
  draw_fill_rect(&gpu.dc, 0xFF00FF00, 0, 0, 80, 60);
  gpu_read_back(&rig.ctx, &gpu.canvas, 10, 10, 50, 40);
  ASSERT_EQ(canvas_gpu(&gpu.canvas), nullptr);
  for (u64 y = 10; y < 40; y++)
    for (u64 x = 10; x < 50; x++) gpu.px[y * W + x] = (x + y) % 2 ? 0xFF0000FFu : 0x80402010u;
  std::vector<u32> drawn = gpu.px;
  gpu_write_back(&rig.ctx, &gpu.canvas, 10, 10, 50, 40);
  std::fill(gpu.px.begin(), gpu.px.end(), 0u);
  gpu_rig_read_all(&rig);
  for (u64 y = 10; y < 40; y++)
    for (u64 x = 10; x < 50; x++) ASSERT_EQ(gpu.px[y * W + x], drawn[y * W + x]) << x << "," << y;
  EXPECT_EQ(gpu.px[5 * W + 5], 0xFF00FF00u);  // outside the box: what the renderer drew
}
