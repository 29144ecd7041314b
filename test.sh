#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings on and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"

# Window tests need a display; all tests run under a virtual one of 24 bits a pixel, as the
# window tests compare pictures, so none is skipped.
cd "$build"
xvfb-run -a -s '-screen 0 1280x1024x24' ctest -j "$(nproc)" --output-on-failure --timeout 300
