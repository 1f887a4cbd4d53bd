// The network-view page's process list: the running processes of the
// kernel's process table, each with the view of the network it gets.
#pragma once
#include "lib/base/types.h"

constexpr u64 NETVIEW_LIST_TEXT = 1024;
constexpr u64 NETVIEW_LIST_ROWS = 32;
constexpr u64 NETVIEW_LIST_FILL = 900;  // no further row once the text is this long
constexpr u64 PROC_TABLE_SLOTS = 32;
constexpr u64 PROC_FIELD_IN_USE = 0;
constexpr u64 PROC_FIELD_PID = 1;
constexpr u64 PROC_FIELD_STATE = 3;
constexpr u64 PROC_STATE_RUNNING = 3;

struct NetViewList {
  char text[NETVIEW_LIST_TEXT];  // list 79: "<pid> <mode name>" per line
  u64 pids[NETVIEW_LIST_ROWS];
  u64 count;
};
extern NetViewList netview_list;

void netview_list_refresh();
