#!/usr/bin/env bash
# Builds the system and runs its main job on the bundled sample project.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target common

exec "$build/bin/common" "/P=$(pwd)/samples/demo" "$@"
