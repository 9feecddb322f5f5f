#!/usr/bin/env bash
# Runs inside the throwaway session of scripts/test.sh: starts an unlocked keyring on the session
# bus, runs ctest, and stops the keyring it started.
set -euo pipefail
cd "$(dirname "$0")/.."

printf 'quelmo-test' | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
keyring=$!
trap 'kill "$keyring" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true; then
        break
    fi
    sleep 0.1
done

jobs=${QUELMO_JOBS:-$(nproc 2>/dev/null || echo 2)}
ctest --test-dir build --output-on-failure --parallel "$jobs" "$@"
