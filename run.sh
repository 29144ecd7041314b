#!/usr/bin/env bash
# Builds the system, imports the bundled sample project and runs the main program on it.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target common lumeno-dump

echo "Model import of samples/demo:"
"$build/bin/lumeno-dump" --project samples/demo --summary

exec "$build/bin/common" "/P=$(pwd)/samples/demo" "$@"
