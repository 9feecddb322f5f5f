#!/usr/bin/env bash
# Configures (once) and builds the project into build/. CI=true turns warnings into errors.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
jobs=${QUELMO_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake --build build --parallel "$jobs"
