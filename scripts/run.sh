#!/usr/bin/env bash
# Builds the program, assembles the default root in build/root and runs
# settings on it; arguments go to the program (for example: debug page=3).
# The sibling programs and the program itself in the root's /bin are
# refreshed from the build, and the settings service (/bin/travin) runs
# beside the program while it runs
# (a service already serving that root stays and is used).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/run_common.sh"
run_build settings root_programs wmctl
run_root
bash "$here/tools/root.d/programs.sh" "$root" "$build"
# The program runs from the root's /bin: the settings service knows its
# clients by the program file the kernel names, and only the root's own
# /bin/settings may change every setting.
install -m 0755 "$build/settings" "$root/bin/settings"
# Headless (no DISPLAY), each window's image is kept as a PNG under
# $root/run/wm; build/run/host/wmctl drives the running program (wmctl --help).
IVRA_ROOT=$root "$root/bin/travin" 2>/dev/null &
service=$!
trap 'kill "$service" 2>/dev/null || true' EXIT
IVRA_ROOT=$root IVRA_WM_IMAGE=1 "$root/bin/settings" "$@"
