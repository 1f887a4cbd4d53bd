// The system report of the information page: /bin/sysinfo writes it to its
// standard output, captured in /tmp/ivra-report.txt; the export is measured
// afterwards and its outcome is the page's report status line.
#pragma once
#include "lib/base/types.h"

constexpr const char* REPORT_PROGRAM = "/bin/sysinfo";
constexpr const char* REPORT_FILE = "/tmp/ivra-report.txt";
constexpr u64 REPORT_READ = 4096;  // a measure reads at most 4095 bytes
constexpr u64 REPORT_STATUS = 96;

// The info page's report status line: empty until the first export.
extern char report_status[REPORT_STATUS];

// Runs the report program into the report file: its exit code (0 success),
// 254 when the file cannot be made, 255 when the program cannot be started,
// PROC_STOPPED when it ran past its time limit, PROC_TOO_LARGE when the
// report came out over PROC_KEEP_MAX (1 MiB), -1 when waiting for it fails.
// A stopped program's report and one over the limit are removed: neither is
// kept as if it were whole.
i64 report_export();
// How many bytes one read of the report file gives, at most 4095; 0 when it
// cannot be opened or read.
u64 report_length();
// The export with its diagnostic line and the status it leaves.
void report_export_and_show();
// The message key of the status after an export with this result and length.
const char* report_status_key(i64 rc, u64 bytes);
