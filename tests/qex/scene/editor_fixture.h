// The toolkit editors under test: services that take memory from the heap
// (and can be told to refuse it), modifier keys the test holds, and texts
// written with the caret as '|' and the selection anchor as '^'.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/editor/editor.h"
#include "tests/support/temp_root.h"

namespace editor_test {

inline bool g_shift = false;
inline bool g_ctrl = false;
constexpr u64 REFUSE_ALL = ~0ull;
inline u64 g_refusals = 0;  // mappings still to refuse

inline i64 heap_map(u64 bytes) {
  if (g_refusals) {
    if (g_refusals != REFUSE_ALL) --g_refusals;
    return -12;
  }
  return (i64)calloc(1, bytes);
}
inline void heap_unmap(void* address, u64) { free(address); }
inline bool shift_held() { return g_shift; }
inline bool ctrl_held() { return g_ctrl; }

// Fixed metrics: 20-pixel lines of 10-pixel cells at display scale 1.
inline u64 line_height(u64 size) { return size + size / 4; }
inline u64 cell_width(u64) { return 10; }
inline u64 ascent(u64, u64 size) { return size * 3 / 4; }

inline EditorServices model_services() {
  return {heap_map, heap_unmap, shift_held, ctrl_held, line_height, cell_width, ascent, nullptr, nullptr};
}

// A key with the modifiers held while it is handled.
struct Key {
  u64 code;
  bool shift = false;
  bool ctrl = false;
};
using Keys = std::vector<Key>;

inline Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
inline Keys typed(const std::string& bytes) {
  Keys k;
  for (unsigned char c : bytes) k.push_back({c});
  return k;
}
inline Keys key(u64 code, u64 times = 1) { return Keys(times, Key{code}); }
inline Keys shifted(u64 code) { return {Key{code, true, false}}; }
inline Keys with_ctrl(u64 code) { return {Key{code, false, true}}; }

inline u64 press(u64 editor, const Key& k) {
  g_shift = k.shift;
  g_ctrl = k.ctrl;
  u64 r = editor_key(editor, k.code);
  g_shift = g_ctrl = false;
  return r;
}
inline u64 press_all(u64 editor, const Keys& keys) {
  u64 r = 0;
  for (const Key& k : keys) r |= press(editor, k);
  return r;
}

// The editor's text with its lines joined by LF.
inline std::string text_of(u64 editor) {
  std::string s(editor_text_size(editor), '\0');
  s.resize(editor_text_write(editor, (u8*)s.data(), s.size()));
  return s;
}

// Loads a marked text and puts the caret and anchor at the marks (the
// anchor on the caret when there is no '^'), with no preferred column, as an
// owner that moves the caret does.
inline u64 load_marked(u64 editor, const std::string& marked) {
  std::string text;
  u64 line = 0, col = 0, caret[2] = {0, 0}, anchor[2] = {0, 0};
  bool has_anchor = false;
  for (char c : marked) {
    if (c == '|') {
      caret[0] = line;
      caret[1] = col;
    } else if (c == '^') {
      anchor[0] = line;
      anchor[1] = col;
      has_anchor = true;
    } else {
      text += c;
      if (c == '\n') {
        ++line;
        col = 0;
      } else {
        ++col;
      }
    }
  }
  u64 r = editor_load(editor, (const u8*)text.data(), text.size());
  editor_set(editor, EDITOR_CARET_LINE, caret[0]);
  editor_set(editor, EDITOR_CARET_COLUMN, caret[1]);
  editor_set(editor, EDITOR_ANCHOR_LINE, has_anchor ? anchor[0] : caret[0]);
  editor_set(editor, EDITOR_ANCHOR_COLUMN, has_anchor ? anchor[1] : caret[1]);
  editor_set(editor, EDITOR_PREFERRED_COLUMN, EDITOR_NO_COLUMN);
  return r;
}

// The text with '|' at the caret and '^' at the anchor when they differ.
inline std::string marked_of(u64 editor) {
  std::vector<std::string> lines;
  for (u64 i = 0; i < editor_get(editor, EDITOR_LINE_COUNT); ++i) {
    const EditorLine* l = ed_line(editor_model(editor), i);
    lines.emplace_back((const char*)l->text, l->length);
  }
  u64 cl = editor_get(editor, EDITOR_CARET_LINE), cc = editor_get(editor, EDITOR_CARET_COLUMN);
  u64 al = editor_get(editor, EDITOR_ANCHOR_LINE), ac = editor_get(editor, EDITOR_ANCHOR_COLUMN);
  bool sel = cl != al || cc != ac;
  // The later mark first, so the earlier one's offset stays right.
  bool anchor_later = al > cl || (al == cl && ac > cc);
  if (sel && anchor_later && al < lines.size()) lines[al].insert(ac, "^");
  if (cl < lines.size()) lines[cl].insert(cc, "|");
  if (sel && !anchor_later && al < lines.size()) lines[al].insert(ac, "^");
  std::string out;
  for (u64 i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
  return out;
}

// Fresh editors and a root of their own (the clipboard lives there).
class EditorTest : public ::testing::Test {
 protected:
  TempRoot root;
  EditorServices services = model_services();
  void SetUp() override {
    g_shift = g_ctrl = false;
    g_refusals = 0;
    editor_services_set(&services);
    editor_reset_for_tests();
  }
  void TearDown() override {
    g_refusals = 0;
    editor_reset_for_tests();
    editor_services_set(nullptr);
  }
  // The next n mappings the editors ask for are refused (all by default);
  // what the pool holds is forgotten first, so a block needs a mapping.
  void refuse_memory(u64 n = REFUSE_ALL) {
    editor_memory_drain_for_tests();
    g_refusals = n;
  }
};

}  // namespace editor_test
