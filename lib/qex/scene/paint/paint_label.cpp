// Widget icon, label and measuring.
#include "lib/qex/scene/paint/paint_label.h"

#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/picture.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/paint/paint_box.h"
#include "lib/qex/scene/tree/style.h"
#include "lib/qex/scene/layout/transform.h"
#include "lib/qex/scene/tree/widget.h"
#include "lib/qex/text/draw/text_draw.h"
#include "lib/qex/text/layout/text_measure.h"
#include "lib/qex/text/layout/text_style.h"
#include "lib/qex/text/layout/text_wrap.h"

namespace {

bool has_text(const WidgetNode* w) { return w->text && w->text_length > 0; }

double icon_gap(const PaintContext* pc, const WidgetNode* w) {
  return paint_scale(pc, w->icon_gap ? i64(w->icon_gap) : paint_icon_gap_default(pc));
}

u64 lines_of(const WidgetNode* w) { return w->line_count ? w->line_count : 1; }

// A copy of a secret widget whose text is its bullet form in buffer.
WidgetNode masked_copy(const WidgetNode* w, u8* buffer) {
  WidgetNode copy = *w;
  copy.text = buffer;
  copy.text_length = paint_secret_text(w->text, w->text_length, buffer, PAINT_SECRET_CAPACITY);
  return copy;
}

}  // namespace

ColourRef paint_text_colour_ref(const WidgetNode* w) {
  u32 state = widget_visual_state(w);
  ColourRef fallback = colour_ref_palette(state == STYLE_STATE_DISABLED ? UI_TEXT_FAINT : UI_TEXT);
  return style_text_colour_for(w->style, state, fallback);
}

// ---- Icons ---------------------------------------------------------------

i64 paint_icon_size_default(const PaintContext* pc) { return paint_metric(pc, UI_TEXT_SIZE); }
i64 paint_icon_gap_default(const PaintContext* pc) { return paint_metric(pc, UI_GAP_SMALL); }

void paint_icon_size(const PaintContext* pc, const WidgetNode* w, double* width, double* height) {
  i64 iw = i64(w->icon_width), ih = i64(w->icon_height);
  if (iw == 0 && ih == 0) iw = ih = paint_icon_size_default(pc);
  else if (iw == 0) iw = ih;
  else if (ih == 0) ih = iw;
  *width = paint_scale(pc, iw);
  *height = paint_scale(pc, ih);
}

PaintIconLayout paint_icon_layout(const PaintContext* pc, const WidgetNode* w, double cx, double cy, double cw,
                                  double ch) {
  PaintIconLayout l{};
  paint_icon_size(pc, w, &l.icon_w, &l.icon_h);
  double g = has_text(w) ? icon_gap(pc, w) : 0;
  l.icon_y = cy + (ch - l.icon_h) / 2;
  switch (w->icon_placement) {
    case WIDGET_ICON_ALONE:
      l.icon_x = cx + (cw - l.icon_w) / 2;
      l.text_x = cx;
      l.text_w = 0;
      return l;
    case WIDGET_ICON_ABOVE:
    case WIDGET_ICON_ABOVE_CENTRED:
      l.icon_x = cx + (cw - l.icon_w) / 2;
      l.icon_y = cy;
      l.text_x = cx;
      l.text_w = cw;
      return l;
    default: break;
  }
  bool at_end = w->icon_placement == WIDGET_ICON_AFTER;
  bool left = at_end == paint_is_rtl(w);
  if (left) {
    l.icon_x = cx;
    l.text_x = cx + l.icon_w + g;
  } else {
    l.icon_x = cx + cw - l.icon_w;
    l.text_x = cx;
  }
  l.text_w = cw - l.icon_w - g;
  return l;
}

Colour paint_icon_tint(const PaintContext* pc, const WidgetNode* w) {
  if (w->icon_tint == 0) return 0;
  if (widget_visual_state(w) == STYLE_STATE_DISABLED) return paint_colour(pc, colour_ref_palette(UI_TEXT_FAINT));
  return paint_colour(pc, w->icon_tint);
}

namespace {

// The widget's icon as a picture; false when it has none that can be drawn.
bool icon_picture(const WidgetNode* w, Picture* out) {
  if (!widget_has_icon(w)) return false;
  if (w->icon_kind == WIDGET_ICON_PICTURE) {
    *out = *widget_icon_picture(w);
  } else if (w->icon_kind == WIDGET_ICON_IMAGE) {
    picture_from_image(out, widget_icon_image(w));
  } else {
    return false;
  }
  return picture_valid(out);
}

void content_box(const PaintContext* pc, const WidgetNode* w, double* x, double* y, double* cw, double* ch) {
  double px = paint_padding_x(pc, w), py = paint_padding_y(pc, w);
  *x = w->x + px;
  *y = w->y + py;
  *cw = w->width - 2 * px;
  *ch = w->height - 2 * py;
}

}  // namespace

void paint_icon_picture(PaintContext* pc, const WidgetNode* w, double x, double y, double width, double height) {
  Picture p;
  if (width <= 0 || height <= 0 || !pc->draw || !icon_picture(w, &p)) return;
  picture_draw_fit(pc->draw, &p, PICTURE_CONTAIN, paint_icon_tint(pc, w), x, y, width, height);
}

void paint_icon(PaintContext* pc, const WidgetNode* w) {
  if (!widget_has_icon(w)) return;
  double cx, cy, cw, ch;
  content_box(pc, w, &cx, &cy, &cw, &ch);
  PaintIconLayout l = paint_icon_layout(pc, w, cx, cy, cw, ch);
  paint_icon_picture(pc, w, l.icon_x, l.icon_y, l.icon_w, l.icon_h);
}

void paint_icon_picture_xform(PaintContext* pc, const WidgetNode* w, const TransformStack* xf, double x, double y,
                              double width, double height) {
  Picture p;
  if (width <= 0 || height <= 0 || !pc->draw || !icon_picture(w, &p)) return;
  PictureBox box = picture_fit(&p, PICTURE_CONTAIN, x, y, width, height);
  xform_draw_picture_tinted(pc->draw, xf, &p, paint_icon_tint(pc, w), box.x, box.y, box.w, box.h, 1.0);
}

void paint_icon_xform(PaintContext* pc, const WidgetNode* w, const TransformStack* xf) {
  if (!widget_has_icon(w)) return;
  double cx, cy, cw, ch;
  content_box(pc, w, &cx, &cy, &cw, &ch);
  PaintIconLayout l = paint_icon_layout(pc, w, cx, cy, cw, ch);
  paint_icon_picture_xform(pc, w, xf, l.icon_x, l.icon_y, l.icon_w, l.icon_h);
}

// ---- Fonts and text style ------------------------------------------------

Font* paint_select_font(PaintContext* pc, const WidgetNode* w) {
  if (!pc->draw) return nullptr;
  Font* before = draw_font(pc->draw);
  const StyleProps& p = w->style.props;
  if ((p.set_bits & STYLE_FONT_SLOT) && p.font_slot != 0) {
    Font* f = draw_font_slot(pc->draw, p.font_slot);
    if (f) draw_set_font(pc->draw, f);
  }
  return before;
}

void paint_restore_font(PaintContext* pc, Font* font) {
  if (pc->draw) draw_set_font(pc->draw, font);
}

TextStyle* paint_text_style(TextStyle* out, const PaintContext* pc, const WidgetNode* w, double size) {
  const StyleProps& p = w->style.props;
  u32 bits = p.set_bits;
  text_style_init(out, size);
  out->weight = (bits & STYLE_FONT_WEIGHT) ? p.font_weight : TEXT_WEIGHT_REGULAR;
  out->italic = (bits & STYLE_ITALIC) ? p.italic : 0;
  if ((bits & STYLE_LETTER_SPACING) && p.letter_spacing != 0)
    out->letter_spacing = paint_scale_signed(pc, p.letter_spacing);
  if ((bits & STYLE_WORD_SPACING) && p.word_spacing != 0) out->word_spacing = paint_scale_signed(pc, p.word_spacing);
  if (bits & STYLE_KERNING) out->kerning = p.kerning != 0;
  if (bits & STYLE_LINE_HEIGHT)
    out->line_height = p.line_height != 0 ? paint_scale(pc, p.line_height) : size * p.line_height_permille / 1000.0;
  if ((bits & STYLE_OUTLINE) && p.outline_width != 0) {
    out->outline_width = paint_scale(pc, p.outline_width);
    out->outline_colour = paint_colour(pc, p.outline_colour);
    out->outline_on = 1;
  }
  if (bits & STYLE_TEXT_SHADOW) {
    out->shadow_dx = paint_scale_signed(pc, p.text_shadow_dx);
    out->shadow_dy = paint_scale_signed(pc, p.text_shadow_dy);
    out->shadow_colour = paint_colour(pc, p.text_shadow_colour);
    out->shadow_on = 1;
  }
  if (bits & STYLE_TEXT_GRADIENT) {
    out->gradient_colour = paint_colour(pc, p.text_gradient_colour);
    out->gradient_on = 1;
  }
  out->direction = paint_text_direction(w);
  return out;
}

u32 paint_text_direction(const WidgetNode* w) {
  const StyleProps& p = w->style.props;
  if (!(p.set_bits & STYLE_DIRECTION)) return TEXT_DIRECTION_AUTO;
  if (p.direction == TEXT_DIRECTION_RTL) return TEXT_DIRECTION_RTL;
  if (p.direction == TEXT_DIRECTION_LTR) return TEXT_DIRECTION_LTR;
  return TEXT_DIRECTION_AUTO;
}

bool paint_is_rtl(const WidgetNode* w) { return paint_text_direction(w) == TEXT_DIRECTION_RTL; }

u32 paint_text_align(const WidgetNode* w) {
  if (widget_has_icon(w) && w->icon_placement == WIDGET_ICON_ABOVE_CENTRED) return PAINT_ALIGN_CENTRE;
  const StyleProps& p = w->style.props;
  if (p.set_bits & STYLE_TEXT_ALIGN) return p.text_align;
  if (paint_type_centres_text(w->type)) return PAINT_ALIGN_CENTRE;
  return paint_is_rtl(w) ? PAINT_ALIGN_RIGHT : PAINT_ALIGN_LEFT;
}

bool paint_type_centres_text(u32 type) { return type != WIDGET_LABEL && type != WIDGET_TEXT_FIELD; }

double paint_font_size(const PaintContext* pc, const WidgetNode* w) {
  const StyleProps& p = w->style.props;
  return paint_scale(pc, style_value_or_default(p, STYLE_FONT_SIZE, p.font_size, paint_font_size_default(pc)));
}

double paint_padding_x(const PaintContext* pc, const WidgetNode* w) {
  const StyleProps& p = w->style.props;
  return paint_scale(pc, style_value_or_default(p, STYLE_PADDING_X, p.padding_x, paint_padding_x_default(pc, w->type)));
}

double paint_padding_y(const PaintContext* pc, const WidgetNode* w) {
  const StyleProps& p = w->style.props;
  return paint_scale(pc, style_value_or_default(p, STYLE_PADDING_Y, p.padding_y, paint_padding_y_default(pc, w->type)));
}

double paint_line_height(PaintContext* pc, const WidgetNode* w) {
  if (!pc->draw) return 0;
  TextStyle ts;
  paint_text_style(&ts, pc, w, paint_font_size(pc, w));
  return text_line_height(pc->draw, &ts);
}

u64 paint_secret_text(const u8* text, u64 length, u8* buffer, u64 capacity) {
  u64 n = 0;
  for (u64 i = 0; i < length; i++) {
    if (n + 3 > capacity) break;
    if ((text[i] & 0xC0) == 0x80) continue;
    buffer[n++] = 0xE2;
    buffer[n++] = 0x80;
    buffer[n++] = 0xA2;
  }
  return n;
}

// ---- Labels --------------------------------------------------------------

void paint_label(PaintContext* pc, const WidgetNode* w) {
  if (!has_text(w) || !pc->draw) return;
  Font* before = paint_select_font(pc, w);
  if (widget_is_secret(w)) {
    u8 buffer[PAINT_SECRET_CAPACITY];
    WidgetNode copy = masked_copy(w, buffer);
    paint_label_text(pc, &copy);
  } else {
    paint_label_text(pc, w);
  }
  paint_restore_font(pc, before);
}

void paint_label_text(PaintContext* pc, const WidgetNode* w) {
  if (!has_text(w) || !pc->draw) return;
  ColourRef ref = paint_text_colour_ref(w);
  if (!colour_ref_paintable(ref)) return;
  Colour colour = paint_colour(pc, ref);
  DrawContext* dc = pc->draw;
  const char* text = (const char*)w->text;
  double size = paint_font_size(pc, w);
  double px = paint_padding_x(pc, w);
  u32 align = paint_text_align(w);
  TextStyle ts;
  paint_text_style(&ts, pc, w, size);
  double tx = w->x + px, tw = w->width - 2 * px;
  u64 n = lines_of(w);

  if (widget_has_icon(w)) {
    if (w->icon_placement == WIDGET_ICON_ALONE) return;
    double py = paint_padding_y(pc, w);
    PaintIconLayout l = paint_icon_layout(pc, w, w->x + px, w->y + py, w->width - 2 * px, w->height - 2 * py);
    if (w->icon_placement == WIDGET_ICON_ABOVE || w->icon_placement == WIDGET_ICON_ABOVE_CENTRED) {
      if (tw <= 0) return;
      double off = l.icon_h + icon_gap(pc, w);
      if (n == 1) {
        double b = text_baseline_centred(dc, w->y + off, w->height - off, size);
        text_draw_ellipsis(dc, &ts, colour, text, w->text_length, align, tx, b, tw);
      } else {
        double lh = text_line_height(dc, &ts);
        double b = text_baseline_centred(dc, w->y + off, w->height - off - double(n - 1) * lh, size);
        text_draw_wrapped(dc, &ts, colour, text, w->text_length, align, tx, b, tw, lh, n);
      }
      return;
    }
    tx = l.text_x;
    tw = l.text_w;
  }
  if (tw <= 0) return;
  if (n == 1) {
    double b0 = text_baseline_centred(dc, w->y, w->height, size);
    text_draw_ellipsis(dc, &ts, colour, text, w->text_length, align, tx, b0, tw);
    return;
  }
  double lh = text_line_height(dc, &ts);
  double b = text_baseline_centred(dc, w->y, w->height - double(n - 1) * lh, size);
  text_draw_wrapped(dc, &ts, colour, text, w->text_length, align, tx, b, tw, lh, n);
}

// ---- Measuring -----------------------------------------------------------

void paint_measure(PaintContext* pc, const WidgetNode* w, double* width, double* height) {
  Font* before = paint_select_font(pc, w);
  if (widget_is_secret(w) && has_text(w)) {
    u8 buffer[PAINT_SECRET_CAPACITY];
    WidgetNode copy = masked_copy(w, buffer);
    paint_measure_content(pc, &copy, width, height);
  } else {
    paint_measure_content(pc, w, width, height);
  }
  paint_restore_font(pc, before);
}

void paint_measure_content(PaintContext* pc, const WidgetNode* w, double* width, double* height) {
  double px = paint_padding_x(pc, w), py = paint_padding_y(pc, w);
  double size = paint_font_size(pc, w);
  double tw = 0, th = 0;
  if (has_text(w) && pc->draw) {
    TextStyle ts;
    paint_text_style(&ts, pc, w, size);
    tw = text_measure(pc->draw, &ts, (const char*)w->text, w->text_length);
    th = text_line_height(pc->draw, &ts);
  }
  double iw = 0, ih = 0, g = 0;
  bool icon = widget_has_icon(w);
  if (icon) {
    paint_icon_size(pc, w, &iw, &ih);
    g = has_text(w) ? icon_gap(pc, w) : 0;
  }
  double cw, ch;
  if (!icon) {
    cw = tw;
    ch = th;
  } else if (w->icon_placement == WIDGET_ICON_ALONE) {
    cw = iw;
    ch = ih;
  } else if (w->icon_placement == WIDGET_ICON_ABOVE || w->icon_placement == WIDGET_ICON_ABOVE_CENTRED) {
    cw = iw > tw ? iw : tw;
    ch = ih + g + th;
    if (has_text(w) && lines_of(w) > 1) ch += double(lines_of(w) - 1) * paint_line_height(pc, w);
  } else {
    cw = iw + g + tw;
    ch = ih > th ? ih : th;
  }
  *width = cw + 2 * px;
  *height = ch + 2 * py;
  if (w->type != WIDGET_LABEL) {
    double least = paint_scale(pc, paint_metric(pc, UI_MIN_CONTROL_HEIGHT));
    if (*height < least) *height = least;
  }
}

u64 paint_measure_wrapped(PaintContext* pc, const WidgetNode* w, u64 max_lines, double* height, double width) {
  Font* before = paint_select_font(pc, w);
  double px = paint_padding_x(pc, w);
  TextStyle ts;
  paint_text_style(&ts, pc, w, paint_font_size(pc, w));
  u64 n = 1;
  double lh = 0;
  if (pc->draw) {
    // A secret text is counted on its bullet form, so its length never shows in the layout.
    u8 buffer[PAINT_SECRET_CAPACITY];
    const WidgetNode* src = w;
    WidgetNode copy;
    if (widget_is_secret(w) && has_text(w)) {
      copy = masked_copy(w, buffer);
      src = &copy;
    }
    if (has_text(src)) n = text_count_lines(pc->draw, &ts, (const char*)src->text, src->text_length, max_lines, width - 2 * px);
    if (n == 0) n = 1;
    lh = text_line_height(pc->draw, &ts);
  }
  *height = double(n) * lh + 2 * paint_padding_y(pc, w);
  paint_restore_font(pc, before);
  return n;
}
