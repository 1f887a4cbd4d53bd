// The system page: the settings service's keys in eight areas, a value to set
// the picked key to, confirm and undo.
#pragma once
#include "lib/base/types.h"

constexpr u64 BUS_VALUE_CAP = 64;  // text field 32

extern char bus_value_text[BUS_VALUE_CAP];
