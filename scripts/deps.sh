#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the default root need,
# when they are missing. The GPU tests make an OpenGL ES 3 context with EGL on
# Mesa's software rasteriser (EGL, GLES and Mesa's drivers).
set -euo pipefail
pkgs=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libx11-dev
      fonts-dejavu-core unicode-data python3-fonttools libharfbuzz-bin python3
      libxext-dev libx11-xcb-dev libxcb-shm0-dev xvfb xdotool x11-utils
      libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri)
# Regenerating the committed test vectors (tools/auth_vectors.py) also needs
# python3-cryptography-vectors, and tools/linebreak_joiner_oracle.py needs ICU's
# common library (libicu72); the build and the tests do not.
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi
