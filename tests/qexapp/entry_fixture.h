// What the text-entry tests share: a plain and a secret entry in the page,
// an entry's text and caret by element id, and its text measured as the
// entry's painter lays it out.
#pragma once
#include <string>

#include "lib/qex/scene/paint/paint_text_field.h"
#include "lib/qexapp/text_entry.h"
#include "lib/qexapp/ui_parts.h"
#include "tests/qexapp/ui_fixture.h"

constexpr ElementId NAME = 5, PIN = 6;

// Adds the plain entry NAME with its first text and the secret entry PIN,
// both of the width, to the page's content; their nodes.
inline void entries_add(i64 width, const char* name_text, i64* name, i64* pin) {
  i64 root = ui_content_parent();
  *name = text_field_create(root, NAME, width, name_text);
  *pin = text_field_create(root, PIN, width, nullptr);
  text_field_set_secret(PIN, true);
}

inline std::string text_of(ElementId id) { return text_field_text(id); }
inline u64 caret_of(ElementId id) { return ui_state()->text.caret[text_field_index(id)]; }

// An entry's text as its painter measures it: where the text begins (left,
// canvas pixels) and the width of its first bytes.
struct EntryMeasure {
  PaintContext* pc;
  WidgetNode* w;
  TextMeasurer m;
  double left;
  explicit EntryMeasure(i64 node) : pc(ui_paint_context()), w(scene_widget(ui_scene(), (u64)node)) {
    paint_measurer_init(&m, pc, w);
    left = paint_text_x(pc, w);
  }
  double prefix(const void* text, u64 bytes) { return paint_measure_prefix(&m, (const u8*)text, bytes); }
};
