// Installed apps as the app tools see them: /apps/<name>.prog or
// /apps/<name>.ivp folders; rights granted in /etc/apprights ("<name>
// <right> ..." lines); rights an app declares in its folder's RIGHTS file
// (right names); usage figures in its USAGE file (key=value: cpu, wake,
// sent, received, data, procs).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr const char* APPS_RIGHTS = "/etc/apprights";
constexpr uint64_t APPS_NO_MANIFEST = 8192;

bool apps_name_ok(const std::string& name);
// The app's folder ("/apps/x.prog" or "/apps/x.ivp"), empty when not installed.
std::string apps_folder(const std::string& name);
std::vector<std::string> apps_installed_names();
// Bit of a right name; -1 when unknown.
int apps_right_bit(const std::string& name);
uint64_t apps_granted(const std::string& name);
// APPS_NO_MANIFEST when the app declares nothing.
uint64_t apps_declared(const std::string& name);
bool apps_granted_set(const std::string& name, uint64_t mask);
std::string apps_usage(const std::string& name, const char* key);
