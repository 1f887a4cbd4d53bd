#!/usr/bin/env bash
# Assembles a root folder the program can use as its whole world:
#   scripts/make_root.sh DEST [BUILD_DIR]
# The repository's root/ tree, the DejaVu fonts under the names the program
# loads, and generated data files from tools/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dest=$1
mkdir -p "$dest"
cp -a "$here/root/." "$dest/"
fonts=/usr/share/fonts/truetype/dejavu
mkdir -p "$dest/lib" "$dest/tmp" "$dest/bin" "$dest/users"
cp "$fonts/DejaVuSans.ttf" "$dest/lib/sans.ttf"
cp "$fonts/DejaVuSansMono.ttf" "$dest/lib/mono.ttf"
cp "$fonts/DejaVuSans-Bold.ttf" "$dest/lib/bold.ttf"
cp "$fonts/DejaVuSerif.ttf" "$dest/lib/serif.ttf"
cp "$fonts/DejaVuSerif-Bold.ttf" "$dest/lib/serifb.ttf"
# Generated additions (fonts of our own and the like) hook in here.
for gen in "$here"/tools/root.d/*.sh; do
  [ -e "$gen" ] && bash "$gen" "$dest" "${2:-}"
done
exit 0
