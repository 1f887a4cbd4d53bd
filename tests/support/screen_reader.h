// What a screen reader sees of a running program: its accessibility tree
// read through the driving tool (wmctl tree), searched by name, and the
// tool's runs with their output. RunningSettings builds on these
// (tree, find, click_name, reader_name, wait_name); a program in the test's
// own process is reached with wmctl_run and a step function.
//
//   RunningSettings app(root, {"debug"});
//   ASSERT_TRUE(app.click_name("Network", "button"));
//   ASSERT_TRUE(app.wait_name("Network", "label"));
//   A11yTree t = app.tree();
//   const A11yViewNode* row = t.find("Net view", "button");
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "host/tools/wmctl/a11y_view.h"

// One run of the driving tool.
struct ToolResult {
  int status = -1;  // the exit status, -1 when it did not end in time
  std::string out, err;
  // The error as one line without its line feed.
  std::string error_line() const;
};

// Runs wmctl on the program with that pid in the root (pid 0: the only one
// there, as the tool finds it). While it runs, step
// (when given) is called again and again: a program in the test's own process
// answers the tool only while its loop turns. The tool is killed after
// `seconds`.
ToolResult wmctl_run(const std::string& root, pid_t pid, const std::vector<std::string>& args,
                     const std::function<void()>& step = nullptr, int seconds = 30);

// A tree as the tool read it (tree --raw); ok is false when the tool failed.
struct A11yTree {
  bool ok = false;
  std::vector<A11yViewNode> nodes;

  // The first node in tree order whose name contains the text (any case),
  // of the role when one is named ("button", "label", ...); null when none.
  const A11yViewNode* find(const std::string& text, const std::string& role = "") const;
  std::vector<const A11yViewNode*> find_all(const std::string& text, const std::string& role = "") const;
  std::vector<const A11yViewNode*> of_role(const std::string& role) const;
};

A11yTree a11y_tree_of(const ToolResult& raw_tree_run);
