/*
 * Lays out title, note, export button and the report's status text in one column, and hands a
 * press of the button to the system report code.
 */
#include "kernel/user/settings/pages/info_page.h"

#include "kernel/user/settings/build.h"
#include "kernel/user/settings/layout.h"
#include "kernel/user/settings/pages/system_report.h"
#include "lib/base/msg.h"
#include "lib/qexapp/builders.h"

namespace {

constexpr i64 CONTROL_HEIGHT = 28;
constexpr u64 BUTTON_WIDTH = 260;

}  // namespace

void info_export(i32) { report_export_and_show(); }

void info_page_build(i64 left, i64) {
  label_create(left, msg_text("settings.info.title"));
  label_create(left, msg_text("settings.info.note"));
  button_sized_create(left, msg_text("settings.info.bexp"), ID_INFO_EXPORT, (i64)layout_clamp_width(BUTTON_WIDTH),
                      CONTROL_HEIGHT, false);
  // Passed as it stands, not through msg_text: report_status holds text, not a message key.
  label_create(left, report_status);
}
