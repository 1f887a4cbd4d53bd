// The fixture of a page's data tests: a fresh default root, the catalogue
// loaded and the dropdowns as at start-up. No program and no window run; a
// test calls the page's data functions and checks its files and texts.
#pragma once
#include <gtest/gtest.h>

#include "kernel/user/settings/dropdowns.h"
#include "lib/base/msg.h"
#include "tests/support/temp_root.h"

class PageData : public ::testing::Test {
 protected:
  TempRoot root;
  void SetUp() override {
    root.populate_default();
    msg_init();
    dropdowns = DropdownState{};
  }
};
