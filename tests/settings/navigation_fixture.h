// The fixture of the navigation's tests: the default root's English catalogue
// loaded into a fresh root with the page titles and navigation texts, and no
// search. search() sets the search text as the field would; visible() lists
// the pages the navigation then shows.
#pragma once
#include <string>

#include "kernel/user/settings/pages.h"
#include "kernel/user/settings/search.h"
#include "lib/base/text.h"
#include "tests/support/page_data.h"

class NavigationData : public PageData {
 protected:
  void SetUp() override {
    PageData::SetUp();
    page_titles_load();
    nav_texts_load();
    search("");
  }
  void TearDown() override { search(""); }
  static void search(const char* s) {
    str_copy_bounded(search_text, s, SEARCH_FIELD_CAP);
    search_filter_update();
  }
  // The visible pages' numbers, each followed by a blank.
  static std::string visible() {
    std::string v;
    for (u64 p = 0; p < PAGE_SLOTS; p++) {
      if (page_visible[p]) v += std::to_string(p) + " ";
    }
    return v;
  }
};
