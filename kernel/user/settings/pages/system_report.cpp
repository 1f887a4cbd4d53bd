#include "kernel/user/settings/pages/system_report.h"

#include "kernel/user/settings/text_line.h"
#include "lib/base/file.h"
#include "lib/base/print.h"
#include "lib/base/proc_capture.h"
#include "lib/base/sys.h"

char report_status[REPORT_STATUS];

i64 report_export() {
  const char* argv[] = {REPORT_PROGRAM};
  // The report file is what the export is for: it stays; it is measured apart.
  ProcOutput none{nullptr, 0, 0};
  return proc_run_captured(REPORT_PROGRAM, argv, 1, nullptr, REPORT_FILE, &none, CAPTURE_KEEP);
}

u64 report_length() {
  // Only the report file itself, never a link in its place.
  i64 fd = file_open_regular(REPORT_FILE, O_NOFOLLOW_);
  if (sys_failed(fd)) return 0;
  static char buf[REPORT_READ];
  i64 n = sys_read(fd, buf, REPORT_READ - 1);
  sys_close(fd);
  return sys_failed(n) ? 0 : (u64)n;
}

void report_export_and_show() {
  i64 rc = report_export();
  u64 bytes = report_length();
  // Written whether or not the UI trace is on.
  print_str("settings: info export rc=");
  print_int(rc);
  print_str(" bytes=");
  print_int((i64)bytes);
  print_newline();
  text_line(report_status, REPORT_STATUS).key(report_status_key(rc, bytes));
}

const char* report_status_key(i64 rc, u64 bytes) {
  if (rc == 0 && bytes > 0) return "settings.info.ok";
  if (rc == PROC_STOPPED) return "settings.info.stopped";
  if (rc == PROC_TOO_LARGE) return "settings.info.toolarge";
  return "settings.info.fail";
}
