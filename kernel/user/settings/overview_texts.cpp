/*
 * Composes short display texts from kernel values and catalogue labels into the shared overview
 * structure. A labelled line starts with line_start, which writes from position 0, and each append
 * then continues at the position the one before it returned, bounded by the line's capacity.
 * overview_texts redoes the whole set, while overview_clock_refresh redoes one line and reports
 * whether it differs. The address fields are also typed into, so network_lines compares against
 * fields_filled before it overwrites them.
 */
#include "kernel/user/settings/overview_texts.h"

#include "kernel/user/settings/pages/display/display_data.h"

#include "lib/auth/accounts.h"
#include "lib/base/msg.h"
#include "lib/base/sys.h"
#include "lib/base/text.h"
#include "lib/base/trace.h"
#include "lib/base/user_tree.h"
#include "lib/wlib/framebuffer.h"

OverviewTexts overview;

namespace {

constexpr const char* DATE_TIME_SEPARATOR = " ";

// A failed call reads as 0, so callers cannot tell a failure from a real 0; where that matters, as
// in network_lines, sys_call is checked directly.
u64 kernel_value(u64 nr, u64 selector) {
  i64 r = sys_call(nr, selector);
  return sys_failed(r) ? 0 : (u64)r;
}

// A line: the label's catalogue text and then the pieces the caller appends.
u64 line_start(char* line, const char* key) { return text_append_fit(line, 0, OVERVIEW_LINE, msg_text(key)); }

// The digits go through a local buffer so that the copy into the line is bounded; 24 bytes hold
// the 20 digits of the largest u64 and the terminator.
u64 append_decimal(char* line, u64 pos, u64 value) {
  char digits[24];
  text_append_decimal(digits, 0, value);
  return text_append_fit(line, pos, OVERVIEW_LINE, digits);
}

// The remainder keeps the value to two digits, so 7 gives "07" and 123 would give "23"; the year
// therefore goes through append_decimal.
u64 append_two(char* line, u64 pos, u64 value) {
  char digits[24];
  text_append_two_digits(digits, 0, value % 100);
  return text_append_fit(line, pos, OVERVIEW_LINE, digits);
}

void address_line(char* line, const char* key, u32 address) {
  char dotted[20];
  text_append_ipv4(dotted, 0, address);
  text_append_fit(line, line_start(line, key), OVERVIEW_LINE, dotted);
}

// Bounded by the registry capacity of 20 and not by the array's 24 bytes, so the buffer does not
// get more than its text field is registered for.
void address_field(char* field, u32 address) {
  char dotted[20];
  text_append_ipv4(dotted, 0, address);
  text_append_fit(field, 0, OVERVIEW_FIELD_CAP, dotted);
}

// Writes to the caller's buffer, which must hold OVERVIEW_LINE bytes, so that a fresh line can be
// compared with the shown one. Values 2031, 4, 9, 8 and 5 give "2031-04-09 08:05" after the label.
void clock_line_compose(char* l) {
  u64 p = line_start(l, "settings.label.clock");
  p = append_decimal(l, p, kernel_value(KSYS_CLOCK, CLOCK_YEAR));
  p = text_append_fit(l, p, OVERVIEW_LINE, "-");
  p = append_two(l, p, kernel_value(KSYS_CLOCK, CLOCK_MONTH));
  p = text_append_fit(l, p, OVERVIEW_LINE, "-");
  p = append_two(l, p, kernel_value(KSYS_CLOCK, CLOCK_DAY));
  p = text_append_fit(l, p, OVERVIEW_LINE, DATE_TIME_SEPARATOR);
  p = append_two(l, p, kernel_value(KSYS_CLOCK, CLOCK_HOUR));
  p = text_append_fit(l, p, OVERVIEW_LINE, ":");
  append_two(l, p, kernel_value(KSYS_CLOCK, CLOCK_MINUTE));
}

void clock_line() { clock_line_compose(overview.clock_line); }

// The addresses the fixed-address fields were last given: the fields take
// the addresses in force when those change, and otherwise keep what the
// user typed into them.
struct FieldsFilled {
  // Tells "not filled yet" from a fill with zeros: without it, a first set of addresses that are
  // all 0 would match the initial record and leave the fields empty.
  bool filled;
  u32 address, mask, gateway;
};
FieldsFilled fields_filled;

void network_lines() {
  i64 configured = sys_call(KSYS_NET_INFO, NET_SEL_UP);
  // Without a configured network the four lines say so and the function returns before the fields:
  // they and fields_filled stay as they are, so coming back with the same addresses keeps what was
  // typed.
  if (sys_failed(configured) || configured == 0) {
    const char* nonet = msg_text("settings.label.nonet");
    text_append_fit(overview.address_line, line_start(overview.address_line, "settings.label.address"), OVERVIEW_LINE, nonet);
    text_append_fit(overview.mask_line, line_start(overview.mask_line, "settings.label.mask"), OVERVIEW_LINE, nonet);
    text_append_fit(overview.gateway_line, line_start(overview.gateway_line, "settings.label.gateway"), OVERVIEW_LINE, nonet);
    text_append_fit(overview.hardware_line, line_start(overview.hardware_line, "settings.label.hardware"), OVERVIEW_LINE, nonet);
    return;
  }
  u32 address = (u32)kernel_value(KSYS_NET_INFO, NET_SEL_ADDRESS);
  u32 mask = (u32)kernel_value(KSYS_NET_INFO, NET_SEL_MASK);
  u32 gateway = (u32)kernel_value(KSYS_NET_INFO, NET_SEL_GATEWAY);
  address_line(overview.address_line, "settings.label.address", address);
  address_line(overview.mask_line, "settings.label.mask", mask);
  address_line(overview.gateway_line, "settings.label.gateway", gateway);
  u64 high = kernel_value(KSYS_NET_INFO, NET_SEL_HW_HIGH);
  u64 low = kernel_value(KSYS_NET_INFO, NET_SEL_HW_LOW);
  // The low 32 bits of high carry the first four bytes and the low 16 bits of low the last two.
  // High 0x0A0B0C0D and low 0x0E0F are shown in decimal as 10-11-12-13-14-15.
  const u64 bytes[6] = {(high >> 24) & 255, (high >> 16) & 255, (high >> 8) & 255,
                        high & 255,         (low >> 8) & 255,   low & 255};
  char* l = overview.hardware_line;
  u64 p = line_start(l, "settings.label.hardware");
  for (u64 i = 0; i < 6; i++) {
    if (i > 0) p = text_append_fit(l, p, OVERVIEW_LINE, "-");
    p = append_decimal(l, p, bytes[i]);
  }
  FieldsFilled& f = fields_filled;
  // One differing address is enough to refill all three fields, so they show a matching set.
  if (f.filled && f.address == address && f.mask == mask && f.gateway == gateway) return;
  f = FieldsFilled{true, address, mask, gateway};
  address_field(overview.address_field, address);
  address_field(overview.mask_field, mask);
  address_field(overview.gateway_field, gateway);
}

void user_line() {
  u64 uid = current_uid();
  // The name is settled before the line is composed, since the line copies it; an unknown uid
  // shows "?" beside its number.
  if (!user_name_by_uid(uid, overview.user_name, OVERVIEW_LINE)) text_append(overview.user_name, 0, "?");
  char* l = overview.user_line;
  u64 p = line_start(l, "settings.label.loggedin");
  p = text_append_fit(l, p, OVERVIEW_LINE, overview.user_name);
  p = text_append_fit(l, p, OVERVIEW_LINE, msg_text("settings.label.uid"));
  append_decimal(l, p, uid);
  trace_pair("settings: who uid=", (i64)uid);
  trace_text(" name=");
  trace_text(overview.user_name);
  trace_newline();
}

}  // namespace

void overview_texts() {
  char* l = overview.resolution_line;
  u64 p = line_start(l, "settings.label.resolution");
  p = append_decimal(l, p, display_width());
  p = text_append_fit(l, p, OVERVIEW_LINE, " x ");
  append_decimal(l, p, display_height());
  display_modes_text();
  display_card_text();
  display_countdown_text();
  clock_line();
  network_lines();
  user_line();
}

// Seconds are not part of the line, so repeated calls within a minute normally return false and
// leave the shown text untouched.
bool overview_clock_refresh() {
  char fresh[OVERVIEW_LINE];
  clock_line_compose(fresh);
  if (str_equal(fresh, overview.clock_line)) return false;
  str_copy_bounded(overview.clock_line, fresh, OVERVIEW_LINE);
  return true;
}

// The text is copied in the language in force at the call; a later language switch does not change
// it until a status is set again.
void status_set(const char* key) { text_append_fit(overview.status_line, 0, STATUS_LINE_SLOT, msg_text(key)); }
