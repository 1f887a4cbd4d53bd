// The shader texts. Pixel rows count from the top: the fragment's pixel is
// (x, target height - y), and a quad's box, geometry and clip are in those
// pixels. Colours in a quad are 0..255; the output is premultiplied 0..1 for
// the blend ONE, ONE_MINUS_SRC_ALPHA. Textures read through src_at are
// render targets, whose rows run from the bottom.
#include "lib/qex/gpu/gpu_shaders.h"

// Draws one quad per instance: the vertex shader stretches a unit corner over the quad's box and
// passes its other values on unchanged, and the fragment shader picks a routine by the kind in
// v_k.x. Each routine works out a colour for the pixel or discards it. The y axis is turned over
// on the way out and back again from gl_FragCoord, so y = 0 maps to 1.0 in clip space. The last
// text draws photos alone, with the same arithmetic as the photo kind, so a change to one belongs
// in both. Inputs and outputs link by name across the texts.
const char gpu_vs[] = R"GLSL(#version 300 es
precision highp float;
precision highp int;
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 a_box;
layout(location = 2) in vec4 a_c0;
layout(location = 3) in vec4 a_c1;
layout(location = 4) in vec4 a_g;
layout(location = 5) in vec4 a_p;
layout(location = 6) in vec4 a_t;
layout(location = 7) in vec4 a_clip;
layout(location = 8) in vec4 a_k;
uniform vec2 u_size;
flat out vec4 v_c0;
flat out vec4 v_c1;
flat out vec4 v_g;
flat out vec4 v_p;
flat out vec4 v_t;
flat out vec4 v_clip;
flat out vec4 v_k;
void main() {
  vec2 q = mix(a_box.xy, a_box.zw, a_corner);
  gl_Position = vec4(q.x / u_size.x * 2.0 - 1.0, 1.0 - q.y / u_size.y * 2.0, 0.0, 1.0);
  v_c0 = a_c0;
  v_c1 = a_c1;
  v_g = a_g;
  v_p = a_p;
  v_t = a_t;
  v_clip = a_clip;
  v_k = a_k;
}
)GLSL";

// Kinds 1, 8 and 16 scale by clipf, the share of the pixel inside the clip, and kind 0 cuts its
// rectangle itself. The others only test it for zero, so their clip must lie on whole pixels.
// Texels read by src_at become integers of 0 to 255, and the filters round explicitly: upscaling
// by 2, column 1 gives (3 * 128) / 2 - 128 = 64, a quarter of the way from texel 0 to 1. The
// radius cap of 64 in box_sum matches its fixed loop. u_spot holds two vec4s for each of four
// spots.
const char gpu_fs[] = R"GLSL(#version 300 es
precision highp float;
precision highp int;
precision highp sampler2D;
uniform vec2 u_size;
uniform vec2 u_srcsize;
uniform sampler2D u_atlas;
uniform sampler2D u_stream;
uniform sampler2D u_src;
uniform vec4 u_spot[8];
uniform int u_nspot;
flat in vec4 v_c0;
flat in vec4 v_c1;
flat in vec4 v_g;
flat in vec4 v_p;
flat in vec4 v_t;
flat in vec4 v_clip;
flat in vec4 v_k;
out vec4 o_colour;

vec2 p;    // pixel position, rows from the top
vec2 pix;  // its pixel index

float ovl(float a0, float a1, float b0, float b1) { return max(0.0, min(a1, b1) - max(a0, b0)); }

// The canvas blend of a straight colour with a coverage.
vec4 blendf(vec4 c, float f) {
  float a = c.a / 255.0 * min(f, 1.0);
  if (a <= 0.0) discard;
  return vec4(c.rgb / 255.0 * a, a);
}

// The effects' blend: the alpha rounded to an octet first.
vec4 over_int(vec4 c, float cov) {
  float a = floor(c.a * cov + 0.5);
  if (a <= 0.0) discard;
  if (a >= 255.0) return vec4(c.rgb / 255.0, 1.0);
  float k = a / 255.0;
  return vec4(c.rgb / 255.0 * k, k);
}

// Share of a pixel inside a straight edge at signed distance d whose unit
// normal has components a <= b.
float edge_cov(float d, float a, float b) {
  float t = -d;
  float lo = (a + b) * 0.5;
  if (t <= -lo) return 0.0;
  if (t >= lo) return 1.0;
  if (a < 0.000001) return 0.5 + t / b;
  float k = (b - a) * 0.5;
  if (t < -k) {
    float s = t + lo;
    return s * s / (2.0 * a * b);
  }
  if (t > k) {
    float s = lo - t;
    return 1.0 - s * s / (2.0 * a * b);
  }
  return 0.5 + t / b;
}

float rbox_cov(vec2 q0, vec2 c, vec2 hh, float r) {
  vec2 q = abs(q0 - c) - hh;
  float v;
  if (q.x > 0.0 && q.y > 0.0) {
    float len = length(q);
    vec2 n = q / len;
    v = edge_cov(len - r, min(n.x, n.y), max(n.x, n.y));
  } else {
    v = 0.5 - (max(q.x, q.y) - r);
  }
  return clamp(v, 0.0, 1.0);
}

// The soft shadow's octagonal distance.
float rbox_q(vec2 q0, vec2 c, vec2 hh, float r) {
  vec2 q = abs(q0 - c) - hh;
  float ox = max(q.x, 0.0);
  float oy = max(q.y, 0.0);
  float big = max(ox, oy);
  float small = min(ox, oy);
  return big + 0.414 * small + min(max(q.x, q.y), 0.0) - r;
}

vec4 oct(vec4 v) { return floor(v * 255.0 + 0.5); }
vec4 unoct(vec4 n) { return n / 255.0; }

// A texel of u_src in octets, source rows counted from the top.
ivec4 src_at(int x, int y) {
  return ivec4(oct(texelFetch(u_src, ivec2(x, int(u_srcsize.y + 0.5) - 1 - y), 0)));
}

ivec4 lerp4(ivec4 a, ivec4 b, int t) { return (a * (256 - t) + b * t + 128) >> 8; }

vec4 kind_rect() {
  vec4 r = vec4(max(v_g.x, v_clip.x), max(v_g.y, v_clip.y), min(v_g.z, v_clip.z), min(v_g.w, v_clip.w));
  float f = ovl(pix.x, pix.x + 1.0, r.x, r.z) * ovl(pix.y, pix.y + 1.0, r.y, r.w);
  if (f <= 0.0) discard;
  return blendf(v_c0, f);
}

vec4 kind_coverage(float clipf) {
  ivec2 texel = ivec2(v_t.xy + pix - v_t.zw);
  float cov = v_k.y > 0.5 ? texelFetch(u_stream, texel, 0).r : texelFetch(u_atlas, texel, 0).r;
  if (cov <= 0.0) discard;
  vec4 colour = v_c0;
  if (v_k.z > 0.5) {
    float tt = clamp((pix.y - v_p.x) / max(v_p.y - v_p.x, 0.0001), 0.0, 1.0);
    colour = vec4(floor(v_c0.rgb + (v_c1.rgb - v_c0.rgb) * tt + 0.5), 255.0);
  }
  return blendf(colour, cov * clipf);
}

vec4 kind_rrect_octet() {
  float x = v_g.x, y = v_g.y, w = v_g.z, h = v_g.w, r = v_p.x;
  float pyc = pix.y + 0.5;
  vec4 colour = v_c0;
  if (v_c0 != v_c1) {
    float tt = clamp((pyc - y) / h, 0.0, 1.0);
    int k = clamp(int(floor(tt * 256.0 + 0.5)), 0, 256);
    ivec4 a = ivec4(v_c0), b = ivec4(v_c1);
    colour = vec4(a + (((b - a) * k) >> 8));
  }
  float fy = ovl(pix.y, pix.y + 1.0, y, y + h);
  bool corner_row = pix.y < ceil(y + r) || pix.y >= floor(y + h - r);
  bool corner_col = pix.x < ceil(x + r) || pix.x >= floor(x + w - r);
  if (corner_row && corner_col)
    return over_int(colour, rbox_cov(vec2(pix.x + 0.5, pyc), vec2(x + w * 0.5, y + h * 0.5),
                                     vec2(w * 0.5 - r, h * 0.5 - r), r));
  if (pix.x >= ceil(x) && pix.x < floor(x + w) && fy >= 1.0 && colour.a >= 255.0)
    return vec4(colour.rgb / 255.0, 1.0);
  return over_int(colour, ovl(pix.x, pix.x + 1.0, x, x + w) * fy);
}

vec4 kind_shadow() {
  float x = v_g.x, y = v_g.y, w = v_g.z, h = v_g.w;
  float r = v_p.x, lift = v_p.y, blur = v_p.z;
  vec2 pc = pix + 0.5;
  if (y + 1.0 < pc.y && pc.y < y + h - 1.0 && pix.x >= ceil(x + r + 1.0) && pix.x < floor(x + w - r - 1.0)) discard;
  vec2 hh = vec2(w * 0.5 - r, h * 0.5 - r);
  if (rbox_q(pc, vec2(x + w * 0.5, y + h * 0.5), hh, r) < -1.0) discard;
  float d = rbox_q(pc, vec2(x + w * 0.5, y + lift + h * 0.5), hh, r);
  float t = (d + blur * 0.5) / (blur * 1.5);
  if (t >= 1.0) discard;
  t = max(t, 0.0);
  return over_int(v_c0, 1.0 - t * t * (3.0 - 2.0 * t));
}

vec4 kind_edge_fade() {
  float x = v_g.x, y = v_g.y, w = v_g.z, h = v_g.w;
  int dir = int(v_p.x + 0.5);
  float u;
  if (dir == 0) u = (pix.y + 0.5 - y) / h;
  else if (dir == 1) u = (y + h - pix.y - 0.5) / h;
  else if (dir == 2) u = (pix.x + 0.5 - x) / w;
  else u = (x + w - pix.x - 0.5) / w;
  float k = 1.0 - clamp(u, 0.0, 1.0);
  float a = floor(v_c0.a * k * k + 0.5);
  if (a <= 0.0) discard;
  return over_int(vec4(v_c0.rgb, 255.0), a / 255.0);
}

vec4 kind_flat() {
  float a = v_c0.a / 255.0;
  if (a <= 0.0) discard;
  return vec4(v_c0.rgb / 255.0 * a, a);
}

vec4 kind_background() {
  float y = v_g.y, h = max(v_g.w, 1.0);
  vec2 f = pix + 0.5;
  vec3 colour = v_c0.rgb + (v_c1.rgb - v_c0.rgb) * clamp((f.y - y) / h, 0.0, 1.0);
  for (int k = 0; k < 4; k++) {
    if (k >= u_nspot) break;
    vec4 s = u_spot[2 * k];
    vec4 s2 = u_spot[2 * k + 1];
    float d2 = (f.x - s.x) * (f.x - s.x) * s.z + (f.y - s.y) * (f.y - s.y) * s.w;
    if (d2 < 1.0) colour = colour + (s2.yzw - colour) * (1.0 - d2) * (1.0 - d2) * s2.x;
  }
  const float dither[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0,
                                     3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);
  int by = int(pix.y) & 3, bx = int(pix.x) & 3;
  float d = (dither[by * 4 + bx] + 0.5) / 16.0 - 0.5;
  return vec4(clamp(floor(colour + d + 0.5), 0.0, 255.0) / 255.0, 1.0);
}

vec4 kind_texture() {
  ivec2 texel = ivec2(v_t.xy + pix - v_t.zw);
  if (v_k.y > 0.5) texel.y = int(u_srcsize.y + 0.5) - 1 - texel.y;
  vec4 c = texelFetch(u_src, texel, 0) * (v_c0.a / 255.0);
  if (all(lessThanEqual(c, vec4(0.0)))) discard;
  return c;
}

vec4 kind_rrect(float clipf) {
  float x = v_g.x, y = v_g.y, w = v_g.z, h = v_g.w, r = v_p.x, st = v_p.y;
  vec2 pc = pix + 0.5;
  vec2 centre = vec2(x + w * 0.5, y + h * 0.5);
  float rr = min(r, min(w, h) * 0.5);
  float cov = rbox_cov(pc, centre, vec2(w * 0.5 - rr, h * 0.5 - rr), rr);
  float iw = w - 2.0 * st, ih = h - 2.0 * st;
  if (st > 0.0 && iw > 0.0 && ih > 0.0) {
    float ir = min(max(r - st, 0.0), min(iw, ih) * 0.5);
    cov = max(cov - rbox_cov(pc, centre, vec2(iw * 0.5 - ir, ih * 0.5 - ir), ir), 0.0);
  }
  if (cov <= 0.0) discard;
  vec4 colour = v_c0;
  if (v_k.y > 0.5) {
    float dx = v_p.z, dy = v_p.w;
    float span = w * abs(dx) + h * abs(dy);
    if (span <= 0.0) span = 1.0;
    float ox = dx < 0.0 ? x + w : x;
    float oy = dy < 0.0 ? y + h : y;
    float tt = clamp(((pc.x - ox) * dx + (pc.y - oy) * dy) / span, 0.0, 1.0);
    colour = clamp(floor(v_c0 + (v_c1 - v_c0) * tt + 0.5), 0.0, 255.0);
  }
  return blendf(colour, cov * clipf);
}

// Column (or row) and weight of the integer upscale.
ivec2 upscale_axis(int v, int f, int n) {
  int fv = max(((2 * v + 1) * 128) / f - 128, 0);
  int c = fv >> 8, wv = fv & 255;
  if (c >= n - 1) {
    c = n - 1;
    wv = 0;
  }
  return ivec2(c, wv);
}

vec4 kind_upscale() {
  int f = int(v_p.x + 0.5), sw = int(v_p.y + 0.5), sh = int(v_p.z + 0.5);
  ivec2 cx = upscale_axis(int(pix.x - v_g.x), f, sw);
  ivec2 ry = upscale_axis(int(pix.y - v_g.y), f, sh);
  int r1 = min(ry.x + 1, sh - 1);
  ivec4 a0 = lerp4(src_at(cx.x, ry.x), src_at(cx.x, r1), ry.y);
  if (cx.y == 0) return unoct(vec4(a0));
  ivec4 a1 = lerp4(src_at(cx.x + 1, ry.x), src_at(cx.x + 1, r1), ry.y);
  return unoct(vec4(lerp4(a0, a1, cx.y)));
}

vec4 kind_halve() {
  int f = int(v_p.x + 0.5), iw = int(v_p.y + 0.5), ih = int(v_p.z + 0.5);
  int ox = int(v_g.x), oy = int(v_g.y);
  int off = f / 2 - f / 4;
  int ya = min(int(pix.y) * f + off, ih - 1);
  int yb = f < 2 ? ya : min(ya + f / 2, ih - 1);
  int xa = min(int(pix.x) * f + off, iw - 1);
  int xb = f < 2 ? xa : min(xa + f / 2, iw - 1);
  ivec4 s = src_at(ox + xa, oy + ya) + src_at(ox + xb, oy + ya) + src_at(ox + xa, oy + yb) + src_at(ox + xb, oy + yb);
  return unoct(vec4((s + 2) >> 2));
}

// The sum of the 2r + 1 texels along the row or the column, clamped to the image.
ivec4 box_sum(bool vertical, out int n) {
  int r = min(int(v_p.x + 0.5), 64), w = int(v_p.y + 0.5), h = int(v_p.z + 0.5);
  n = 2 * r + 1;
  int x = int(pix.x), y = int(pix.y);
  ivec4 sum = ivec4(0);
  for (int j = -64; j <= 64; j++) {
    if (j < -r || j > r) continue;
    sum += vertical ? src_at(x, clamp(y + j, 0, h - 1)) : src_at(clamp(x + j, 0, w - 1), y);
  }
  return sum;
}

vec4 kind_blur(bool vertical) {
  int n;
  ivec4 sum = box_sum(vertical, n);
  return unoct(vec4((sum + n / 2) / n));
}

vec4 kind_box2(bool vertical) {
  int n;
  ivec4 sum = box_sum(vertical, n);
  int inv = (65536 + n / 2) / n;
  return unoct(vec4((sum * inv + 32768) >> 16));
}

vec4 kind_tint() {
  ivec4 v = src_at(int(pix.x), int(pix.y));
  int ta = int(v_c0.a + 0.5);
  ivec4 x = v * (255 - ta) + ivec4(ivec3(v_c0.rgb + 0.5) * ta, 255 * ta) + 128;
  return unoct(vec4((x + (x >> 8)) >> 8));
}

vec4 kind_photo(float clipf) {
  vec2 dd = v_g.zw - v_g.xy;
  if (dd.x <= 0.0 || dd.y <= 0.0) discard;
  float cov = ovl(pix.x, pix.x + 1.0, v_g.x, v_g.z) * ovl(pix.y, pix.y + 1.0, v_g.y, v_g.w) * clipf;
  if (cov <= 0.0) discard;
  vec2 uv = clamp((pix + 0.5 - v_g.xy) / dd, 0.0, 1.0);
  vec2 at = mix(v_t.xy, v_t.zw, uv);
  vec4 c = texture(u_src, at / u_srcsize) * (v_c0.a / 255.0) * min(cov, 1.0);
  if (all(lessThanEqual(c, vec4(0.0)))) discard;
  return c;
}

void main() {
  p = vec2(gl_FragCoord.x, u_size.y - gl_FragCoord.y);
  pix = floor(p);
  int kind = int(v_k.x + 0.5);
  if (kind == 0) {
    o_colour = kind_rect();
    return;
  }
  float clipf = ovl(pix.x, pix.x + 1.0, v_clip.x, v_clip.z) * ovl(pix.y, pix.y + 1.0, v_clip.y, v_clip.w);
  if (clipf <= 0.0) discard;
  switch (kind) {
    case 1: o_colour = kind_coverage(clipf); break;
    case 2: o_colour = kind_rrect_octet(); break;
    case 3: o_colour = kind_shadow(); break;
    case 4: o_colour = kind_edge_fade(); break;
    case 5: o_colour = kind_flat(); break;
    case 6: o_colour = kind_background(); break;
    case 7: o_colour = kind_texture(); break;
    case 8: o_colour = kind_rrect(clipf); break;
    case 9: o_colour = kind_upscale(); break;
    case 10: o_colour = kind_halve(); break;
    case 11: o_colour = kind_blur(false); break;
    case 12: o_colour = kind_blur(true); break;
    case 13: o_colour = kind_box2(false); break;
    case 14: o_colour = kind_box2(true); break;
    case 15: o_colour = kind_tint(); break;
    case 16: o_colour = kind_photo(clipf); break;
    default: discard;
  }
}
)GLSL";

// There is no test of the kind, so a batch drawn with this program may hold photo quads only. v_g
// holds two corners here, not a corner and a size, and v_t the matching source corners in source
// pixels. For a target of 10 to 20 and a source of 0 to 100, pixel 10 has its centre at 10.5, so
// uv is 0.05 and the source position 5. All four channels are scaled by the alpha of v_c0 and by
// coverage, which keeps a premultiplied source premultiplied. An empty target is discarded before
// the division by its size.
const char gpu_fs_photo[] = R"GLSL(#version 300 es
precision highp float;
precision highp sampler2D;
uniform vec2 u_size;
uniform vec2 u_srcsize;
uniform sampler2D u_src;
flat in vec4 v_c0;
flat in vec4 v_c1;
flat in vec4 v_g;
flat in vec4 v_p;
flat in vec4 v_t;
flat in vec4 v_clip;
flat in vec4 v_k;
out vec4 o_colour;

float ovl(float a0, float a1, float b0, float b1) { return max(0.0, min(a1, b1) - max(a0, b0)); }

void main() {
  vec2 pix = floor(vec2(gl_FragCoord.x, u_size.y - gl_FragCoord.y));
  vec2 dd = v_g.zw - v_g.xy;
  if (dd.x <= 0.0 || dd.y <= 0.0) discard;
  float clipf = ovl(pix.x, pix.x + 1.0, v_clip.x, v_clip.z) * ovl(pix.y, pix.y + 1.0, v_clip.y, v_clip.w);
  float cov = ovl(pix.x, pix.x + 1.0, v_g.x, v_g.z) * ovl(pix.y, pix.y + 1.0, v_g.y, v_g.w) * clipf;
  if (cov <= 0.0) discard;
  vec2 uv = clamp((pix + 0.5 - v_g.xy) / dd, 0.0, 1.0);
  vec2 at = mix(v_t.xy, v_t.zw, uv);
  vec4 c = texture(u_src, at / u_srcsize) * (v_c0.a / 255.0) * min(cov, 1.0);
  if (all(lessThanEqual(c, vec4(0.0)))) discard;
  o_colour = c;
}
)GLSL";
