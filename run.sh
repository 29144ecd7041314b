#!/usr/bin/env bash
# Builds the system, imports the bundled sample project and runs the main program on it.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target common lumeno-dump sim

echo "Model import of samples/demo:"
"$build/bin/lumeno-dump" --project samples/demo --summary

# The program runs on a copy beside the build, with the simulation library that every start loads,
# so that its log and window states stay out of the source tree.
demo="$(pwd)/$build/demo"
rm -rf "$demo"
cp -r samples/demo "$demo"
cp "$build/bin/sim.so" "$demo/sim.so"
exec "$build/bin/common" "/P=$demo" "$@"
