// The dispatch of an activated element: the text fields are pulled into the
// page buffers, the id is classified and its action runs (the navigation and
// the dropdowns here, every page action through the routes), then the
// buffers are pushed back, a rebuild is requested and the traces are marked
// due.
#pragma once
#include "lib/base/types.h"

enum DispatchClass : u64 {
  DISPATCH_NAV_ROW = 0,
  DISPATCH_PACKAGE_NAV_ROW = 1,
  DISPATCH_PACKAGE_FIELD = 2,
  DISPATCH_DROPDOWN = 3,
  DISPATCH_SLIDER = 4,
  DISPATCH_PRESET_TILE = 5,
  DISPATCH_POPUP_CHOICE = 6,
  DISPATCH_CLICK = 7,
};

// First match wins, in the order of the enum.
DispatchClass dispatch_classify(i64 id);
// The id is never 0 here.
void dispatch(i64 id);
