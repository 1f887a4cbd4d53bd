/*
 * Appends configuration lines to a TextLine; the key must bring its own "=".
 */
#include "kernel/user/settings/pages/conf_lines.h"

void conf_line(TextLine& c, const char* key, const char* value) { c.text(key).text(value).text("\n"); }

void conf_line_number(TextLine& c, const char* key, u64 value) { c.text(key).number(value).text("\n"); }
