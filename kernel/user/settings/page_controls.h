// The element ids of the page controls that the page records refer to: the
// system, rights, audit, update, display, network and bridge pages read them
// here, and so does the page-element trace. Start-up fills them.
#pragma once
#include "lib/base/types.h"

struct PageControls {
  // System page (the settings service's keys).
  u64 system_list, system_value, system_set, system_confirm, system_undo;
  // Rights page.
  u64 rights_rules, rights_activity, rights_revoke, rights_grant, rights_block;
  // Audit log.
  u64 audit_list, audit_refresh;
  // Updates.
  u64 update_check, update_install, update_channel, update_auto, update_rollback, update_confirm,
      update_system_check, update_system_install;
  // Display.
  u64 display_brightness, display_apply;
  // Network address.
  u64 net_mode, net_apply, net_confirm;
  // Assistant bridge.
  u64 bridge_off;
};
extern PageControls page_controls;

void page_controls_init();
