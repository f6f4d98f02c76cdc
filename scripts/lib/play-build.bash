# The play configuration, shared by scripts/play (which builds and runs it)
# and scripts/test (which builds it, its benchmarks and runs the game from
# it): sourced, not run.
#
#   rv_play_build ROOT BUILD JOBS [TARGET...]
# configures BUILD from the sources in ROOT as the optimised game (clang,
# tests off), then builds the default targets (the game, its tools and its data;
# no benchmark) or the targets named.

# ccache, when installed: paths under the source root are hashed relative
# to it (the objects hold none, see -ffile-prefix-map), so a clone in
# another folder, as CI's, hits the cache this one filled.
rv_compiler_cache() {
  local root="$1"
  rv_launcher=()
  if command -v ccache >/dev/null 2>&1; then
    rv_launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$root"
    export CCACHE_NOHASHDIR=1
    export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
    # The test programs' precompiled header (tests/CMakeLists.txt) is
    # hashed by its contents, not its time stamps.
    export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
  fi
}

rv_play_build() {
  local root="$1" build="$2" jobs="$3"
  shift 3
  rv_compiler_cache "$root"
  # clang, with the common standard headers precompiled (CMakeLists.txt):
  # on two cores it builds the game in a quarter of gcc's time.
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRV_TESTS=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${rv_launcher[@]}"
  local targets=()
  for target in "$@"; do
    targets+=(--target "$target")
  done
  cmake --build "$build" -j "$jobs" "${targets[@]}"
}
