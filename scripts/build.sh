#!/usr/bin/env bash
# Configures (once) and builds the project into build/: everything, or only the targets named
# (bash scripts/build.sh quelmo quelmo-demo-server). CI=true turns warnings into errors.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
jobs=${QUELMO_JOBS:-$(nproc 2>/dev/null || echo 2)}
targets=()
for target in "$@"; do
    targets+=(--target "$target")
done
cmake --build build --parallel "$jobs" "${targets[@]}"
