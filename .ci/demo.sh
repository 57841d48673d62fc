#!/usr/bin/env bash
# The run command: installs what is missing, builds, and starts the panel on a
# prepared working folder (see tools/demo/run-demo.sh for the arguments).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
bash "$here/.ci/deps.sh"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
BUILD_DIR=$build exec bash "$here/tools/demo/run-demo.sh" "$@"
