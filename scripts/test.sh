#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test offscreen inside a throwaway session bus
# with a fresh, unlocked keyring, so the secure-store tests use the real Secret Service.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
bash scripts/build.sh

session=$(mktemp -d "${TMPDIR:-/tmp}/quelmo-test.XXXXXX")
trap 'rm -rf "$session"' EXIT
mkdir -p "$session/home" "$session/config" "$session/data" "$session/cache" "$session/runtime"
chmod 700 "$session/runtime"

env -i PATH="$PATH" LANG=C.UTF-8 CI="${CI:-}" QUELMO_JOBS="${QUELMO_JOBS:-}" \
    HOME="$session/home" XDG_CONFIG_HOME="$session/config" XDG_DATA_HOME="$session/data" \
    XDG_CACHE_HOME="$session/cache" XDG_RUNTIME_DIR="$session/runtime" \
    QT_QPA_PLATFORM=offscreen \
    dbus-run-session -- bash scripts/test-session.sh "$@"
