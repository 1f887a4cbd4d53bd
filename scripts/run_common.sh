# Sourced by run.sh and demo.sh: the run build in build/run and the default
# root in build/root (or IVRA_ROOT), with what the system ships read-only (the
# message catalogues, the fonts of its own) following the build; the root's
# state (/etc, /var, /users, /apps, host/) stays as it was left.
bash "$here/scripts/deps.sh"
build=$here/build/run
jobs=${IVRA_JOBS:-$(nproc)}
root=${IVRA_ROOT:-$here/build/root}

# Configures build/run and builds the named targets.
run_build() {
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DIVRA_BENCH=OFF >/dev/null
  cmake --build "$build" -j "$jobs" --target "$@"
}

# Assembles the root when it is not there yet and refreshes its shipped files.
run_root() {
  [ -d "$root/etc" ] || bash "$here/scripts/make_root.sh" "$root" "$build"
  cp -a "$here/root/usr/." "$root/usr/"
  cp -a "$here/root/lib/." "$root/lib/"
}
