/*
 * Gives the shared id table its fixed numbers. Before page_controls_init runs, each id reads 0, so
 * it must come before the first reader.
 */
#include "kernel/user/settings/page_controls.h"

PageControls page_controls;

void page_controls_init() {
  PageControls& c = page_controls;
  c.system_list = 31;
  c.system_value = 32;
  c.system_set = 33;
  c.system_confirm = 34;
  c.system_undo = 35;
  c.rights_rules = 36;
  c.rights_activity = 39;
  c.rights_revoke = 37;
  c.rights_grant = 38;
  c.rights_block = 40;
  c.audit_list = 41;
  c.audit_refresh = 42;
  c.update_check = 43;
  c.update_install = 44;
  c.update_channel = 45;
  c.update_auto = 46;
  c.update_rollback = 47;
  c.update_confirm = 48;
  // These two lie apart from 43 to 48, so the update ids cannot be treated as one range.
  c.update_system_check = 119;
  c.update_system_install = 120;
  c.display_brightness = 52;
  c.display_apply = 56;
  c.net_mode = 66;
  c.net_apply = 72;
  c.net_confirm = 73;
  c.bridge_off = 30;
}
