#!/usr/bin/env bash
# Builds the window library's demo program and runs it on the default root
# (assembled in build/root when it is not there yet); arguments go to the demo
# (png=FILE writes the window's image to FILE and ends). With DISPLAY set it
# opens an X11 window; without it the window stays headless, its image kept
# as run/wm/window-<n>.png in the root, until `wmctl close` ends it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/run_common.sh"
run_build wlib_demo wmctl
run_root
IVRA_ROOT=$root IVRA_WM_IMAGE=1 "$build/host/wlib_demo" "$@"
