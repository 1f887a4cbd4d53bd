// The appearance page's view and actions: the transparency choice with its
// rewrite of /etc/theme.conf, the taskbar opacity in force and its status
// line, and the glass trace line.
#pragma once
#include "kernel/user/settings/pages/appearance/appearance_data.h"
#include "kernel/user/settings/pages/appearance/taskbar_settings.h"
#include "lib/base/types.h"

// Accent swatch chosen last; 99 none. The swatch painter marks it.
extern u64 accent_swatch_selected;

// The transparency level chosen in dropdown 118: set in the engine, written
// with the page's other choices, traced.
void theme_apply(u64 transparency);

// The taskbar opacity the compositor applies to the window, else the
// configured one.
u64 glass_alpha_in_force();
void glass_status_text();
void trace_glass();
