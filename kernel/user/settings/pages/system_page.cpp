#include "kernel/user/settings/pages/system_page.h"

char bus_value_text[BUS_VALUE_CAP];
