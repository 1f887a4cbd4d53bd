#!/usr/bin/env bash
# Builds the window library's demo program and runs it on the default root
# (assembled in build/root when it is not there yet); arguments go to the demo
# (png=FILE writes the window's image to FILE and ends). With DISPLAY set it
# opens an X11 window; without it the window stays headless, its image kept
# as run/wm/window-<n>.png in the root, until `wmctl close` ends it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/deps.sh"
build=$here/build/run
jobs=${IVRA_JOBS:-$(nproc)}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DIVRA_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target wlib_demo wmctl
root=${IVRA_ROOT:-$here/build/root}
[ -d "$root/etc" ] || bash "$here/scripts/make_root.sh" "$root" "$build"
# The fonts and catalogues follow the build, as in scripts/run.sh.
cp -a "$here/root/usr/." "$root/usr/"
cp -a "$here/root/lib/." "$root/lib/"
IVRA_ROOT=$root IVRA_WM_IMAGE=1 "$build/host/wlib_demo" "$@"
