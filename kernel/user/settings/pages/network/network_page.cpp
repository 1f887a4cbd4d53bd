#include "kernel/user/settings/pages/network/network_page.h"

#include "kernel/user/settings/build.h"
#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/layout.h"
#include "kernel/user/settings/list_widths.h"
#include "kernel/user/settings/main_loop.h"
#include "kernel/user/settings/overview_texts.h"
#include "kernel/user/settings/pages/bus_requests.h"
#include "kernel/user/settings/shell_traces.h"
#include "kernel/user/settings/text_line.h"
#include "lib/base/file.h"
#include "lib/base/msg.h"
#include "lib/base/proc.h"
#include "lib/base/sys.h"
#include "lib/base/text.h"
#include "lib/qexapp/a11y_nodes.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/controls.h"
#include "lib/qexapp/table.h"
#include "lib/qexapp/text_entry.h"
#include "lib/qexapp/ui_tree.h"
#include "lib/theme/shape.h"
#include "lib/wlib/event_loop.h"

namespace {

// Both start at the clock reading of the loop's start, so that the first
// look after a pause runs both at once.
struct NetTimers {
  bool started;
  u64 last_sample_tick;
  u64 last_ping_tick;
};
NetTimers timers;

constexpr u64 ADDRESS_DHCP = 0;
constexpr u64 ADDRESS_FIXED = 1;  // the address mode until the page is applied
constexpr const char* NETWORK_CONF = "/etc/network.conf";
constexpr const char* DHCP_PROGRAM = "/bin/dhcp";
constexpr u64 NETWORK_CONF_TEXT = 96;

// Sizes of the layout, logical pixels.
constexpr u64 ADDRESS_W = 340;  // less twice the shape's spacing step 2
constexpr i64 CONTROL_H = 28;
constexpr i64 TABLE_H = 126;
constexpr i64 BUTTON_W = 140;
constexpr u64 TABLE_COLUMNS = 4;

// Each /bin/dhcp started without waiting, until it has ended and is collected.
constexpr u64 DHCP_RUNNING_MAX = 8;
i64 dhcp_running[DHCP_RUNNING_MAX];

void dhcp_collect() {
  for (i64& pid : dhcp_running)
    if (pid != 0 && proc_reap(pid)) pid = 0;
}

void dhcp_remember(i64 pid) {
  for (i64& slot : dhcp_running)
    if (slot == 0) {
      slot = pid;
      return;
    }
}

// The bus status line as the main one (its first 95 bytes).
void status_from_bus() {
  overview.status_line[0] = 0;
  text_append_fit(overview.status_line, 0, STATUS_LINE_SLOT, system_bus.status);
}

TextLine& dotted(TextLine& l, u32 address) {
  char t[20];
  text_append_ipv4(t, 0, address);
  return l.text(t);
}

// Without the service: the kernel takes the lease from /bin/dhcp, started
// with its own path as its first argument and not waited for.
// A file that could not be written is said, whether or not DHCP started.
void dhcp_without_service() {
  const char text[] = "modus=dhcp\n";
  bool written = write_file(NETWORK_CONF, text, sizeof text - 1) == 1;
  dhcp_collect();
  static const char* const argv[] = {DHCP_PROGRAM, nullptr};
  i64 pid = sys_call(KSYS_SPAWN, (u64)DHCP_PROGRAM, (u64)argv, 1);
  if (sys_failed(pid) || pid <= 0) {
    status_set(written ? "settings.status.dhcp_failed" : "settings.status.dhcp_nothing");
    return;
  }
  dhcp_remember(pid);
  TextLine l = text_line(overview.status_line, STATUS_LINE_SLOT);
  l.key(written ? "settings.status.dhcp_started" : "settings.status.dhcp_unsaved").number((u64)pid);
}

// True when the kernel took the address.
bool fixed_without_service(u32 address, u32 mask, u32 gateway) {
  if (sys_failed(sys_call(KSYS_NET_FIXED, address, mask, gateway))) {
    status_set("settings.status.net_denied");
    return false;
  }
  char text[NETWORK_CONF_TEXT];
  TextLine l = text_line(text, sizeof text);
  dotted(l.text("modus=fest\nip="), address);
  dotted(l.text("\nmaske="), mask);
  dotted(l.text("\ngateway="), gateway).text("\n");
  bool written = write_file(NETWORK_CONF, text, l.pos) == 1;
  status_set(written ? "settings.status.net_written" : "settings.status.net_notwritten");
  return true;
}

// Fields, the dropdown and the buttons keep their own width in a row of
// their own, since the card's column stretches its children across.
void address_field(i64 card, i32 id, char* buffer, i64 w, const char* name_key) {
  i64 node = text_field_create(row_create(card), id, w, buffer);
  element_set_size(node, w, CONTROL_H);
  a11y_name_set(id, msg_text(name_key));
}

i64 button(i64 card, i32 id, const char* key) {
  i64 node = button_create(row_create(card), msg_text(key), id);
  element_set_size(node, (i64)layout_clamp_width(BUTTON_W), CONTROL_H);
  return node;
}

}  // namespace

void network_load() { dropdowns.selected[ID_ADDRESS_MODE] = ADDRESS_FIXED; }

void network_first_frame() {
  net_refresh_texts();
  ui_request_rebuild();
}

void network_timers() {
  if (!timers.started) {
    timers.last_sample_tick = timers.last_ping_tick = main_loop_start_ticks();
    timers.started = true;
  }
  u64 now = sys_clock_ticks();
  if (now >= timers.last_sample_tick + NET_SAMPLE_TICKS) {
    net_sample_traffic();
    if (now >= timers.last_ping_tick + NET_PING_TICKS) {
      net_probe_rtt();
      timers.last_ping_tick = now;
    }
    u64 before = net_texts_hash();
    net_refresh_texts();
    if (net_texts_hash() != before) ui_request_rebuild();
    timers.last_sample_tick = now;
  }
  // Ticks are 10 ms; the ping may have taken some.
  now = sys_clock_ticks();
  u64 due = timers.last_sample_tick + NET_SAMPLE_TICKS;
  wlib_wake_within(due > now ? (due - now) * 10 : 0);
}

void network_watch() { dhcp_collect(); }

namespace {

// The status of a fixed address the page refuses to send.
const char* fixed_refusal(NetFixedCheck check) {
  switch (check) {
    case NET_FIXED_BAD_MASK: return "settings.status.net_badmask";
    case NET_FIXED_NOT_HOST: return "settings.status.net_nohost";
    case NET_FIXED_BAD_GATEWAY: return "settings.status.net_badgw";
    default: return "settings.status.net_bad";
  }
}

}  // namespace

// What was applied: the addresses in use are shown again, and the fields
// take them. A fixed address that was refused, or waits for a confirmation,
// changed nothing: the fields keep what was typed.
void address_apply(i32) {
  bool changed = true;
  if (dropdowns.selected[ID_ADDRESS_MODE] == ADDRESS_DHCP) {
    if (bus_set_key("net.dhcp", "true") == BUS_NO_BUS) {
      dhcp_without_service();
    } else {
      status_from_bus();
    }
  } else {
    NetFixedAddress fixed;
    NetFixedCheck check = net_fixed_check(overview.address_field, overview.mask_field, overview.gateway_field, &fixed);
    // A gateway of 0.0.0.0 is none: the service is sent none.
    const char* gateway = fixed.gateway == 0 ? "" : overview.gateway_field;
    if (check != NET_FIXED_OK) {
      status_set(fixed_refusal(check));
      changed = false;
    } else {
      BusResult r = net_fixed_request(overview.address_field, overview.mask_field, gateway);
      if (r == BUS_NO_BUS) {
        changed = fixed_without_service(fixed.address, fixed.mask, fixed.gateway);
      } else {
        status_from_bus();
        changed = r == BUS_OK;
      }
    }
  }
  if (changed) overview_texts();
  trace_state();
}

void address_confirm(i32) {
  bus_confirm_pending();
  status_from_bus();
  overview_texts();
  trace_state();
}

void network_page_build(i64 left, i64 right) {
  const NetPageTexts& t = net_texts;
  for (const char* line : {t.heading, t.link_speed, t.down, t.up, t.total, t.round_trip}) label_create(left, line);
  separator_create(left);
  const OverviewTexts& o = overview;
  for (const char* line : {o.address_line, o.mask_line, o.gateway_line, o.hardware_line}) label_create(left, line);
  u64 spacing = theme_spacing(2);
  u64 address_w = ADDRESS_W > 2 * spacing ? ADDRESS_W - 2 * spacing : 0;
  // Never wider than the card holds.
  i64 aw = (i64)(address_w < card_left_room ? address_w : card_left_room);
  label_create(left, msg_text("settings.address.label"));
  i64 mode = dropdown_create(row_create(left), dropdown_caption(ID_ADDRESS_MODE, msg_text("settings.address.choices")),
                             ID_ADDRESS_MODE);
  element_set_size(mode, aw, CONTROL_H);
  a11y_name_set(ID_ADDRESS_MODE, msg_text("settings.net.name.mode"));
  label_create(left, msg_text("settings.address.fields"));
  address_field(left, ID_ADDRESS, overview.address_field, aw, "settings.net.name.address");
  address_field(left, ID_MASK, overview.mask_field, aw, "settings.net.name.mask");
  address_field(left, ID_GATEWAY, overview.gateway_field, aw, "settings.net.name.gateway");

  label_create(right, msg_text("settings.net.heading3"));
  table_create_from_text(right, ID_NET_PROGRAMS, 0, TABLE_H, TABLE_COLUMNS, t.programs);
  list_default_widths_apply(ID_NET_PROGRAMS, card_right_room);
  a11y_name_set(ID_NET_PROGRAMS, msg_text("settings.net.heading3"));
  label_create(right, msg_text("settings.net.heading4"));
  table_create_from_text(right, ID_NET_CONNECTIONS, 0, TABLE_H, TABLE_COLUMNS, t.connections);
  list_default_widths_apply(ID_NET_CONNECTIONS, card_right_room);
  a11y_name_set(ID_NET_CONNECTIONS, msg_text("settings.net.heading4"));
  label_create(right, msg_text("settings.net.note"));
  button(right, ID_ADDRESS_APPLY, "settings.apply");
  button(right, ID_ADDRESS_CONFIRM, "settings.bus.confirm");
}
