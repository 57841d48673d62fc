#!/usr/bin/env bash
# Installs what is missing, runs the quick checks of the sources (label
# "checks"), builds everything with warnings as errors and runs every test
# and every bench's quick run (label "bench") inside a private network
# namespace (only loopback), ending with CTest's summary.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
bash "$here/.ci/deps.sh"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMP_WERROR=ON -DMP_BUILD_BENCH=ON >/dev/null
log=$build/build.log
# The tests labelled "tsan" run under ThreadSanitizer, whose runtime (GCC 12)
# cannot lay out its shadow memory when the kernel randomises more than 28
# bits of the mmap base: there the tests run without that randomisation.
norand=()
if [ "$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 28)" -gt 28 ]; then
  norand=(setarch "$(uname -m)" -R)
fi
export norand_cmd="${norand[*]}"
run_tests() {
  cd "$build" && $norand_cmd ctest --output-on-failure -j"$(nproc)" --timeout 600 "$@"
}
export -f run_tests
export build
in_netns() {
  if [ "${MP_NO_NETNS:-0}" = 1 ]; then
    run_tests "$@"
  else
    # No traffic may leave the machine: the tests see only their own loopback.
    unshare -n bash -c 'ip link set lo up && run_tests "$@"' _ "$@"
  fi
}
# The quick lane: the checks of the sources alone (names, layers), built and
# run before the suite is built, so that a broken rule is told in seconds.
if ! cmake --build "$build" -j"$(nproc)" --target mp_checks >"$log" 2>&1; then
  grep -E -A4 "error|Error" "$log" | head -200
  echo "the checks did not build; the whole log: $log"
  exit 1
fi
in_netns -L checks
if ! cmake --build "$build" -j"$(nproc)" >"$log" 2>&1; then
  grep -E -A4 "error|Error" "$log" | head -200
  echo "build failed (warnings count as errors); the whole log: $log"
  exit 1
fi
in_netns "$@"
