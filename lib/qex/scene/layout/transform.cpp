/*
 * Keeps the current transform as a stack of matrices and answers rectangle hit tests through its
 * top. Translating, scaling and rotating all end in one in-place product on the top level, so the
 * levels below keep their values until a pop uncovers them. xform_init must run first, because
 * reads and products index depth - 1; push and pop then hold the depth between 1 and the capacity.
 */
#include "lib/qex/scene/layout/transform.h"

TransformStack* xform_init(TransformStack* stack) {
  for (u64 i = 0; i < XFORM_STACK_CAPACITY; i++) stack->matrices[i] = affine_identity();
  stack->depth = 1;
  stack->refused = 0;
  return stack;
}

Affine xform_top(const TransformStack* stack) { return stack->matrices[stack->depth - 1]; }

void xform_multiply(TransformStack* stack, const Affine& m) {
  Affine& top = stack->matrices[stack->depth - 1];
  top = affine_multiply(top, m);
}

void xform_translate(TransformStack* stack, double tx, double ty) {
  xform_multiply(stack, affine_translate(tx, ty));
}

void xform_scale_at(TransformStack* stack, double sx, double sy, double px, double py) {
  // With sx 2 and px 10, x = 12 goes to 2, then 4, then 14, while 10 stays at 10.
  xform_multiply(stack, affine_translate(px, py));
  xform_multiply(stack, affine_scale(sx, sy));
  xform_multiply(stack, affine_translate(0.0 - px, 0.0 - py));
}

void xform_rotate(TransformStack* stack, double degrees) { xform_multiply(stack, affine_rotate(degrees)); }

void xform_rotate_about(TransformStack* stack, double degrees, double px, double py) {
  xform_multiply(stack, affine_rotate_about(degrees, px, py));
}

bool xform_push(TransformStack* stack) {
  if (stack->depth >= (i64)XFORM_STACK_CAPACITY) {
    stack->refused++;
    return false;
  }
  stack->matrices[stack->depth] = stack->matrices[stack->depth - 1];
  stack->depth++;
  return true;
}

void xform_pop(TransformStack* stack) {
  if (stack->depth > 1) stack->depth--;
}

bool xform_hit_rect(const TransformStack* stack, double x, double y, double w, double h, double px, double py) {
  Affine m = xform_top(stack);
  bool ok = false;
  // Testing in local space keeps the rectangle axis-aligned, however the transform turns it.
  Affine n = affine_invert(m, &ok);
  if (!ok) return false;
  double lx = affine_apply_x(n, px, py);
  double ly = affine_apply_y(n, px, py);
  return lx >= x && lx < x + w && ly >= y && ly < y + h;
}
