#!/usr/bin/env bash
# The sibling programs and the settings service, built by CMake into
# <build>/rootbin, go to the root's /bin, writable by its owner alone:
#   tools/root.d/programs.sh DEST BUILD_DIR
set -euo pipefail
dest=$1
build=${2:-}
if [ -z "$build" ] || [ ! -d "$build/rootbin" ]; then
  echo "programs.sh: no built programs in '${build}/rootbin'; /bin stays without them" >&2
  exit 0
fi
mkdir -p "$dest/bin"
for prog in "$build"/rootbin/*; do
  [ -f "$prog" ] && [ -x "$prog" ] && install -m 0755 "$prog" "$dest/bin/"
done
# The settings service counts a program as the root's own only when no one
# but the root folder's owner can write it, its folder or the root folder.
chmod go-w "$dest" "$dest/bin"
exit 0
