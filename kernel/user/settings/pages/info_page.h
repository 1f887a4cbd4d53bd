// The information page: the system report and its export. The report is
// system_report.h's.
#pragma once
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/page_rows.h"
#include "lib/base/types.h"

// Rows of the page table: layout, trace names.
void info_page_build(i64 left, i64 right);
inline constexpr TraceName INFO_TRACE_NAMES[] = {{"ibexp", ID_INFO_EXPORT}};

// Route of the dispatch: export the report.
void info_export(i32 id);
