// The damage-limited frame: when the router's damage may stand for the frame.
#include "lib/qexapp/frame_damage.h"

#include "lib/base/msg.h"
#include "lib/qex/gfx/canvas.h"
#include "lib/qex/scene/tree/damage.h"
#include "lib/qex/scene/input/input_router.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/qexapp/ui_state.h"

namespace {

u64 g_last_rects = 0;

// The fields of one node that decide where it paints.
struct NodePlace {
  double x, y, w, h;
  double ink_left, ink_top, ink_right, ink_bottom;
  u64 flags;  // unbounded, hidden, opacity
};

}  // namespace

u64 frame_layout_signature() {
  SceneTree* scene = ui_scene();
  u64 count = scene_node_count(scene);
  u64 head[3] = {count, canvas_host_width(), canvas_host_height()};
  u64 h = msg_hash(head, sizeof head);
  for (u64 i = 0; i < count; ++i) {
    const SceneNode* n = scene_node(scene, i);
    NodePlace p = {n->x,        n->y,          n->width,     n->height,
                   n->ink_left, n->ink_top,    n->ink_right, n->ink_bottom,
                   (u64)n->ink_unbounded | (u64)n->hidden << 1 | (u64)n->opacity << 8};
    h = (h ^ msg_hash(&p, sizeof p)) * 0x100000001B3ull;
  }
  return h;
}

u64 frame_damage_rects(CanvasRect* out) {
  g_last_rects = 0;
  UiState* s = ui_state();
  scene_compute_ink(&s->scene, ui_paint_context());
  u64 signature = frame_layout_signature();
  bool same = signature == s->painted_signature;
  s->painted_signature = signature;
  const DamageRegion& d = s->router.damage;
  if (!same || s->frames_painted == 0 || s->painted_rebuild != s->rebuild_count || !canvas_host_frame_kept() ||
      d.everything || d.count == 0 || d.count > CANVAS_HOST_MAX_RECTS)
    return 0;
  u64 w = canvas_host_width(), h = canvas_host_height();
  u64 n = 0, area = 0;
  for (u64 i = 0; i < d.count; ++i) {
    CanvasRect r = {canvas_floor_index(d.x0[i], w), canvas_floor_index(d.y0[i], h), canvas_ceil_index(d.x1[i], w),
                     canvas_ceil_index(d.y1[i], h)};
    if (r.x0 >= r.x1 || r.y0 >= r.y1) continue;
    area += (r.x1 - r.x0) * (r.y1 - r.y0);
    out[n++] = r;
  }
  if (n == 0 || area * 1000 > w * h * FRAME_DAMAGE_MAX_SHARE) return 0;
  g_last_rects = n;
  return n;
}

void frame_damage_painted() {
  UiState* s = ui_state();
  s->painted_rebuild = s->rebuild_count;
  canvas_host_frame_kept_set();
}

u64 frame_damage_last_rects() { return g_last_rects; }
