#!/usr/bin/env bash
# Our own fonts for the icon role and the symbols fallback, made with fontTools:
#   tools/root.d/fonts.sh DEST
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1/lib"
/usr/bin/python3 "$here/make_fonts.py" own "$1/lib"
