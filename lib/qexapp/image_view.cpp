// Image views: their slots, pointer input and painter.
#include "lib/qexapp/image_view.h"

#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/picture.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/layout/transform.h"
#include "lib/qex/scene/paint/paint_ctx.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/element_node.h"
#include "lib/qexapp/ui_paint.h"
#include "lib/qexapp/ui_tree.h"

namespace {

// Keeps a table of picture views in the shared UI state, each tied by slot index to the scene node
// it is drawn on. Setters change a slot and usually request a repaint; creating a node points the
// slot at it, and the painter later finds the slot again from that node. A press picks the view
// under the pointer and records a selection anchor or a pan start in the same state, which later
// moves read. Hit testing and painting share the offset and drawn-size helpers, so a picked pixel
// of an unturned picture matches the one on screen.
constexpr u64 FULL = 100;
constexpr double SELECTION_LINE = 2;

UiImageViews& views() { return ui_state()->images; }

ImageView* view_of(ElementId id) {
  i64 i = image_view_index(id);
  return i < 0 ? nullptr : &views().views[i];
}

// Slots are only appended here, so an index stays valid for its id once handed out. A new slot
// starts at 100 per cent with no node; a full table gives -1, which callers must check before
// indexing.
i64 view_or_new(ElementId id) {
  i64 i = image_view_index(id);
  if (i >= 0) return i;
  UiImageViews& t = views();
  if (t.count >= UI_IMAGE_VIEWS) return -1;
  i = (i64)t.count++;
  ImageView& v = t.views[i];
  v = ImageView{};
  v.id = id;
  v.zoom = FULL;
  t.nodes[i] = UI_NONE;
  return i;
}

// Liveness is tested before the geometry is read, since a slot may have no node yet. The right and
// bottom edges are exclusive, so views that touch never both contain a point.
bool inside(i64 node, i64 x, i64 y) {
  if (!element_node_live(ui_scene(), node)) return false;
  i64 nx = element_x(node), ny = element_y(node);
  return x >= nx && x < nx + element_width(node) && y >= ny && y < ny + element_height(node);
}

bool quarter_turned(const ImageView& v) { return v.rotation % 2 == 1; }

bool has_picture(const ImageView& v) { return v.pixels && v.width > 0 && v.height > 0; }

// Offset of the picture's top-left corner from the node's, along one axis.
i64 picture_offset(i64 node_size, u64 drawn, i64 pan) { return (node_size - (i64)drawn) / 2 + pan; }

// Needs the anchor set by the press. The corners are sorted so that dragging left or up works too,
// and both ends are inclusive: anchor 10 and pointer 4 give 4 to 10, seven pixels.
void update_selection(i64 index, i64 x, i64 y) {
  ImageView& v = views().views[index];
  u64 px = 0, py = 0;
  image_view_to_picture(index, x, y, &px, &py);
  u64 ax = views().anchor_x, ay = views().anchor_y;
  v.sel_x0 = px < ax ? px : ax;
  v.sel_x1 = px < ax ? ax : px;
  v.sel_y0 = py < ay ? py : ay;
  v.sel_y1 = py < ay ? ay : py;
  v.has_selection = 1;
  ui_request_repaint();
}

// The picture turned by quarter turns into the drawn box at (ix, iy).
void draw_turned(DrawContext* dc, const Picture& pic, const ImageView& v, double ix, double iy, double dw, double dh) {
  // Only reached for one, two or three quarter turns. The scale is taken against the turned size:
  // a 40 x 30 picture at zoom 200 turned once is drawn 60 x 80, so the factors are 60 / 30 and 80
  // / 40.
  double pw = (double)v.width, ph = (double)v.height;
  u64 r = v.rotation % 4;
  TransformStack xf;
  xform_init(&xf);
  xform_translate(&xf, ix, iy);
  if (r == 2) xform_scale_at(&xf, dw / pw, dh / ph, 0, 0);
  else xform_scale_at(&xf, dw / ph, dh / pw, 0, 0);
  // Rotating about the origin swings the picture out of the positive quadrant; this shift, in
  // unscaled picture pixels, brings it back so that its top-left corner lands on (ix, iy).
  if (r == 1) xform_translate(&xf, ph, 0);
  else if (r == 2) xform_translate(&xf, pw, ph);
  else xform_translate(&xf, 0, pw);
  xform_rotate(&xf, (double)(r * 90));
  xform_draw_picture(dc, &xf, &pic, 0, 0, pw, ph, 1);
}

}  // namespace

// ---- Setting a view up ---------------------------------------------------------------

i64 image_view_index(ElementId id) {
  const UiImageViews& t = views();
  for (u64 i = 0; i < t.count; ++i)
    if (t.views[i].id == (i64)id) return (i64)i;
  return -1;
}

const ImageView* image_view(i64 index) {
  return index >= 0 && (u64)index < views().count ? &views().views[index] : nullptr;
}

i64 image_view_set(ElementId id, const u8* pixels, u64 width, u64 height) {
  i64 i = view_or_new(id);
  if (i < 0) return -1;
  ImageView& v = views().views[i];
  v.pixels = pixels;
  v.width = width;
  v.height = height;
  // The old selection is in pixels of the previous picture, so it is dropped even if the same
  // picture is set again. Zoom, turn and pan are kept.
  v.has_selection = 0;
  ui_request_repaint();
  return i;
}

// Does nothing for an id without a slot, so the view has to be set or created first.
void image_view_set_zoom(ElementId id, u64 zoom, u64 rotation) {
  ImageView* v = view_of(id);
  if (!v) return;
  // Zoom is a divisor when a point is mapped back to the picture, so zero must not be stored.
  v->zoom = zoom == 0 ? 1 : zoom;
  v->rotation = rotation % 4;
  ui_request_repaint();
}

void image_view_set_pan(ElementId id, i64 pan_x, i64 pan_y) {
  ImageView* v = view_of(id);
  if (!v) return;
  v->pan_x = pan_x;
  v->pan_y = pan_y;
  ui_request_repaint();
}

void image_view_set_options(ElementId id, bool clickable, bool selectable) {
  ImageView* v = view_of(id);
  if (!v) return;
  // No repaint is requested because the painter reads neither flag; they only steer the next
  // press.
  v->clickable = clickable ? 1 : 0;
  v->selectable = selectable ? 1 : 0;
}

i64 image_view_create(i64 parent, ElementId id, i64 width, i64 height) {
  SceneTree* scene = ui_scene();
  // A plain box: the router neither focuses nor reports it; the view takes
  // its own presses.
  u64 node = scene_add(scene, element_node_arg(parent), SCENE_BOX);
  if (node == SCENE_NONE) return -1;
  scene_set_fixed_size(scene, node, (double)width, (double)height);
  element_paint_callback_set(scene, node, 0, image_view_paint);
  // With the table full the node is still returned, but no slot points at it and the painter
  // leaves it blank.
  i64 i = view_or_new(id);
  if (i >= 0) views().nodes[i] = (i64)node;
  return (i64)node;
}

// ---- Geometry and input ------------------------------------------------------------------

u64 image_view_drawn_width(const ImageView& v) {
  // Multiplying before dividing keeps the fraction until the end: 333 pixels at 50 per cent give
  // 166. A very small picture can come out as 0, which the painter skips.
  return (quarter_turned(v) ? v.height : v.width) * v.zoom / FULL;
}

u64 image_view_drawn_height(const ImageView& v) {
  return (quarter_turned(v) ? v.width : v.height) * v.zoom / FULL;
}

i64 image_view_at_point(i64 x, i64 y) {
  const UiImageViews& t = views();
  // Overlapping views are resolved by slot order, not by drawing order.
  for (u64 i = 0; i < t.count; ++i)
    if (inside(t.nodes[i], x, y)) return (i64)i;
  return -1;
}

// The outputs are zeroed first, so they are defined even when the view, its node or its picture
// size is missing. The turn is not undone here, so the result holds for unturned pictures, the
// only ones a press starts selecting in.
void image_view_to_picture(i64 index, i64 x, i64 y, u64* px, u64* py) {
  *px = *py = 0;
  const ImageView* v = image_view(index);
  i64 node = v ? views().nodes[index] : UI_NONE;
  if (!v || !element_node_live(ui_scene(), node) || v->width == 0 || v->height == 0) return;
  i64 zoom = v->zoom == 0 ? 1 : (i64)v->zoom;
  i64 nx = element_x(node), ny = element_y(node);
  // Undoes centring and pan, then the zoom. A 100 pixel wide picture at 150 per cent in a node 200
  // wide is drawn 150 wide at offset 25, so a point 100 into the node gives 75 * 100 / 150 = pixel
  // 50.
  i64 fx = (x - nx - picture_offset(element_width(node), image_view_drawn_width(*v), v->pan_x)) * (i64)FULL / zoom;
  i64 fy = (y - ny - picture_offset(element_height(node), image_view_drawn_height(*v), v->pan_y)) * (i64)FULL / zoom;
  i64 last_x = (i64)v->width - 1, last_y = (i64)v->height - 1;
  *px = (u64)(fx < 0 ? 0 : fx > last_x ? last_x : fx);
  *py = (u64)(fy < 0 ? 0 : fy > last_y ? last_y : fy);
}

i64 image_view_press(i64 x, i64 y) {
  i64 i = image_view_at_point(x, y);
  if (i < 0) return 0;
  UiImageViews& t = views();
  ImageView& v = t.views[i];
  // A selectable view that is turned or has no pixels falls through to panning.
  if (v.selectable && v.pixels && v.rotation % 4 == 0) {
    image_view_to_picture(i, x, y, &t.anchor_x, &t.anchor_y);
    t.selecting = i;
    v.has_selection = 0;
    // Run at once with the pointer still on the anchor, so a press without a drag already selects
    // one pixel. It returns 0 even when the view is clickable.
    update_selection(i, x, y);
    return 0;
  }
  t.panning = i;
  t.press_x = x;
  t.press_y = y;
  t.press_pan_x = v.pan_x;
  t.press_pan_y = v.pan_y;
  return v.clickable ? (i64)(u32)v.id : 0;
}

void image_view_move(i64 x, i64 y) {
  UiImageViews& t = views();
  // A selection takes precedence over a pan. The range checks also cover the state where no drag
  // is under way, held as a negative index.
  if (t.selecting >= 0 && (u64)t.selecting < t.count) {
    update_selection(t.selecting, x, y);
  } else if (t.panning >= 0 && (u64)t.panning < t.count) {
    ImageView& v = t.views[t.panning];
    // Worked out from the press rather than added up per move, so returning to the start restores
    // the old pan exactly: pan 10, pressed at 50 and moved to 70 gives 30. The pan is not limited
    // to the node.
    v.pan_x = t.press_pan_x + (x - t.press_x);
    v.pan_y = t.press_pan_y + (y - t.press_y);
    ui_request_repaint();
  }
}

// ---- Painting ----------------------------------------------------------------------------

void image_view_paint(u64, PaintContext* pc, WidgetNode* w) {
  i64 node = element_node_result(scene_index_of_widget(ui_scene(), w));
  const UiImageViews& t = views();
  i64 index = -1;
  // A negative node skips the search, so a widget without an element cannot match a slot that has
  // no node.
  for (u64 i = 0; i < t.count && node >= 0; ++i)
    if (t.nodes[i] == node) index = (i64)i;
  if (index < 0) return;
  const ImageView& v = t.views[index];
  DrawContext* dc = paint_ctx_draw(pc);
  i64 x = (i64)widget_x(w), y = (i64)widget_y(w), ww = (i64)widget_width(w), h = (i64)widget_height(w);
  double radius = (double)(uitheme_metrics(paint_ctx_theme(pc))[UI_RADIUS_INPUT] * (i64)ui_scale());
  // The background goes first and the border last, so the picture covers the fill but not the
  // outline.
  draw_fill_rrect(dc, ui_palette_colour(UI_INPUT_BG), (double)x, (double)y, (double)ww, (double)h, radius);
  u64 dw = image_view_drawn_width(v), dh = image_view_drawn_height(v);
  i64 ix = x + picture_offset(ww, dw, v.pan_x), iy = y + picture_offset(h, dh, v.pan_y);
  if (has_picture(v) && dw > 0 && dh > 0) {
    Picture pic;
    picture_init(&pic, v.pixels, (i64)v.width, (i64)v.height, 0);
    Canvas* c = draw_canvas(dc);
    // Every push is paired with a pop, a refused one too: the canvas absorbs
    // the pop of a refused push, so the parent keeps its clip. Without the
    // clip the picture would spill past the view, so it is not drawn then.
    bool clipped = c && canvas_push_clip(c, (double)x, (double)y, (double)(x + ww), (double)(y + h));
    if (clipped && v.rotation % 4 == 0) picture_draw(dc, &pic, 0, (double)ix, (double)iy, (double)dw, (double)dh);
    else if (clipped) draw_turned(dc, pic, v, (double)ix, (double)iy, (double)dw, (double)dh);
    if (c) canvas_pop_clip(c);
  }
  if (v.has_selection && v.pixels) {
    double sx = (double)(ix + (i64)(v.sel_x0 * v.zoom / FULL)), sy = (double)(iy + (i64)(v.sel_y0 * v.zoom / FULL));
    // The selection ends are inclusive, hence the + 1 before scaling; the + 2 widens the frame by
    // the line's width. Pixels 10 to 19 at 200 per cent give 10 * 2 + 2 = 22.
    double sw = (double)((v.sel_x1 - v.sel_x0 + 1) * v.zoom / FULL + 2);
    double sh = (double)((v.sel_y1 - v.sel_y0 + 1) * v.zoom / FULL + 2);
    draw_stroke_rrect(dc, ui_palette_colour(UI_ACCENT), sx, sy, sw, sh, 0, SELECTION_LINE);
  }
  draw_stroke_rrect(dc, ui_palette_colour(UI_BORDER), (double)x, (double)y, (double)ww, (double)h, radius, 1);
}
