#!/usr/bin/env bash
# Builds the program, assembles the default root in build/root and runs
# settings on it; arguments go to the program (for example: debug page=3).
# The sibling programs and the program itself in the root's /bin are
# refreshed from the build, and the settings service (/bin/travin) runs
# beside the program while it runs
# (a service already serving that root stays and is used).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/deps.sh"
build=$here/build/run
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DIVRA_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target settings root_programs
root=${IVRA_ROOT:-$here/build/root}
[ -d "$root/etc" ] || bash "$here/scripts/make_root.sh" "$root" "$build"
# What the system ships read-only (the message catalogues, the fonts of its
# own) follows the build, as the programs do; the root's state (/etc, /var,
# /users, /apps, host/) stays as it was left.
cp -a "$here/root/usr/." "$root/usr/"
cp -a "$here/root/lib/." "$root/lib/"
bash "$here/tools/root.d/programs.sh" "$root" "$build"
# The program runs from the root's /bin: the settings service knows its
# clients by the program file the kernel names, and only the root's own
# /bin/settings may change every setting.
install -m 0755 "$build/settings" "$root/bin/settings"
# Headless (no DISPLAY), each window's image is kept as a PNG under
# $root/run/wm; build/run/host/wmctl drives the running program (wmctl --help).
cmake --build "$build" -j "$(nproc)" --target wmctl
IVRA_ROOT=$root "$root/bin/travin" 2>/dev/null &
service=$!
trap 'kill "$service" 2>/dev/null || true' EXIT
IVRA_ROOT=$root IVRA_WM_IMAGE=1 "$root/bin/settings" "$@"
