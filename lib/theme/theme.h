// The appearance engine: everything its callers use, in the order they meet it.
#pragma once
#include "lib/theme/colour.h"
#include "lib/theme/palette.h"
#include "lib/theme/roles.h"
#include "lib/theme/theme_file.h"
#include "lib/theme/shape.h"
#include "lib/theme/theme_load.h"
#include "lib/theme/compositor.h"
#include "lib/theme/preview.h"
#include "lib/theme/presets.h"
