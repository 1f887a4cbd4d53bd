// Numbering a word among the lines of a list.
#include <gtest/gtest.h>

#include <cstring>

#include "lib/base/text.h"

namespace {

TEST(TextList, WholeLineMatches) {
  struct Case {
    const char* list;
    const char* word;
    u64 index;
  };
  const Case cases[] = {
      {"a\nb\nc", "b", 1},
      {"\nb", "b", 1},          // empty lines are counted
      {"a\nb\nc", "", 0xFFFFFFFF},
      {"\n\n", "", 0xFFFFFFFF},  // an empty word never matches an empty line
      {"bee\nc", "b", 0xFFFFFFFF},
      {"b\nc", "bee", 0xFFFFFFFF},
      {"a\nb\n", "b", 1},
      {"a\nb\nb", "b", 1},
      {"provider\ntarget", "target", 1},
      {"", "a", 0xFFFFFFFF},
  };
  for (const Case& c : cases) EXPECT_EQ(text_list_index(c.list, strlen(c.list), c.word), c.index) << c.list;
  // A NUL ends a line too; the length bounds the list.
  const char with_nul[] = "a\0b\nc";
  EXPECT_EQ(text_list_index(with_nul, sizeof with_nul - 1, "b"), 1u);
  EXPECT_EQ(text_list_index("a\nbc", 3, "b"), 1u);
}

}  // namespace
