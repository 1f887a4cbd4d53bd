#!/usr/bin/env bash
# The sibling programs and the settings service, built by CMake into
# <build>/rootbin, go to the root's /bin:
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
  [ -f "$prog" ] && [ -x "$prog" ] && cp -f "$prog" "$dest/bin/"
done
exit 0
