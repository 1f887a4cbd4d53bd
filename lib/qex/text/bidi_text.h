// Forwards the header's former path (before the text module was grouped into
// folders) for code outside this tree that still includes it, such as the
// benchmark mirrors run beside the peer libraries.
#pragma once
#include "lib/qex/text/layout/bidi_text.h"
