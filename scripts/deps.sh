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
# Another apt at work (an unattended upgrade, a second build) holds its
# locks: apt waits for the package database's locks itself, and a run that
# still finds a lock taken is tried again, for up to 5 minutes in all.
lock_wait=300
apt_get() {
  local end=$((SECONDS + lock_wait)) out
  while :; do
    if out=$(DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=$lock_wait "$@" 2>&1); then
      return 0
    fi
    if [ $SECONDS -lt $end ] && grep -Eq 'Could not get lock|Unable to (lock|acquire)' <<<"$out"; then
      echo "waiting for another apt to finish..."
      sleep 5
      continue
    fi
    printf '%s\n' "$out" >&2
    return 1
  done
}
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  apt_get update -qq
  apt_get install -y -qq "${missing[@]}"
fi
