#!/usr/bin/env bash
# The run command: installs what is missing, builds, and starts the panel on a
# prepared working folder (see tools/demo/run-demo.sh for the arguments).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# A build folder of its own: the test command builds build/ with other
# options (warnings as errors), and sharing one folder would rebuild
# everything at each switch between the two.
build=${DEMO_BUILD_DIR:-$here/build-demo}

# Ctrl-C, SIGTERM or SIGHUP during the installation or the build end it too,
# not only this script (the panel's part, run-demo.sh, does the same).
source "$here/tools/demo/stop-tree.sh"
step_pid=
stop() {
  trap - INT TERM HUP
  stop_tree $step_pid $(jobs -p)
  exit "$1"
}
trap 'stop 130' INT
trap 'stop 143' TERM
trap 'stop 129' HUP
step() {
  local rc=0
  "$@" &
  step_pid=$!
  wait "$step_pid" || rc=$?
  step_pid=
  return "$rc"
}

say() { echo "demo: $*"; }

# Only what the demo runs: the panel (with the camera stand-ins it loads), the
# working-folder template, the IO-board simulator, the region set-up tool and
# the fake smart camera; not the tests, their sanitizer builds or the
# benchmarks. The build's own progress lines are shown.
targets=(mouldpanel workdir_template ioboard-sim mouldsetup smartcam-sim)

say "installing the Debian packages that are missing (if any)"
step bash "$here/.ci/deps.sh"
say "configuring $build as RelWithDebInfo"
# Warnings stay warnings here: a newer compiler never stops the demo.
step cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMP_WERROR=OFF >/dev/null
say "building ${targets[*]}"
step cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"
say "built; starting the demo"
trap - INT TERM HUP
BUILD_DIR=$build exec bash "$here/tools/demo/run-demo.sh" "$@"
