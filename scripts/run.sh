#!/usr/bin/env bash
# Installs what is missing, builds the application and the demo server, and starts the application.
#
# With no central server (the default), it starts the demo server on 127.0.0.1 with its demo data
# set (records kept in build/demo/server.sqlite), prints the administrator's e-mail and a newly
# drawn password, and points the application at it through build/run.env; the demo server stops
# when the application exits.
# QUELMO_BASE_URL=<address> points this run at that server instead: no demo server is started.
# When no Secret Service answers on the session bus (a bare machine, a display from Xvfb), the
# application runs in a session bus of its own with a keyring unlocked by a password drawn for
# this run, kept in a temporary folder removed at exit.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${QUELMO_IN_SESSION:-}" ]; then
    bash scripts/deps.sh
    # Told before the build, so that nobody waits for it to learn that the window cannot show.
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "No display: start one, for example 'Xvfb :99 -screen 0 1366x768x24 &' then 'export DISPLAY=:99' (Xvfb is installed now), and run this again." >&2
        exit 1
    fi
    # Only what this command starts: the application and the demo server (not the tests).
    bash scripts/build.sh quelmo quelmo-demo-server
fi

has_secret_service() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true
}

if [ -z "${QUELMO_IN_SESSION:-}" ] && ! has_secret_service; then
    exec env QUELMO_IN_SESSION=1 dbus-run-session -- bash "$0" "$@"
fi

pids=()
keyring_dir=""
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    [ -n "$keyring_dir" ] && rm -rf "$keyring_dir"
}
trap cleanup EXIT

if [ -n "${QUELMO_IN_SESSION:-}" ] && ! has_secret_service; then
    keyring_dir=$(mktemp -d "${TMPDIR:-/tmp}/quelmo-keyring.XXXXXX")
    mkdir -m 700 "$keyring_dir/data" "$keyring_dir/runtime"
    head -c 24 /dev/urandom | base64 | tr -d '\n' |
        XDG_DATA_HOME="$keyring_dir/data" XDG_RUNTIME_DIR="$keyring_dir/runtime" \
            gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 50); do
        has_secret_service && break
        sleep 0.1
    done
fi

mkdir -p build/demo
if [ -n "${QUELMO_BASE_URL:-}" ]; then
    base_url="$QUELMO_BASE_URL"
else
    server=build/tools/demo_server/quelmo-demo-server
    if [ ! -x "$server" ]; then
        echo "The demo server ($server) was not built; give a server with QUELMO_BASE_URL=<address>." >&2
        exit 1
    fi
    out=build/demo/server.out
    : >"$out"
    # Any free port; a new administrator password at every start, so that it can be printed.
    "$server" --port 0 --data build/demo/server.sqlite --reset-admin-password >"$out" 2>&1 &
    pids+=($!)
    base_url=""
    for _ in $(seq 100); do
        base_url=$(sed -n 's/^BASE_URL=//p' "$out")
        [ -n "$base_url" ] && break
        if ! kill -0 "${pids[-1]}" 2>/dev/null; then
            cat "$out" >&2
            echo "The demo server did not start." >&2
            exit 1
        fi
        sleep 0.1
    done
    if [ -z "$base_url" ]; then
        cat "$out" >&2
        echo "The demo server did not start in time." >&2
        exit 1
    fi
    echo
    echo "QUELMO demo server on $base_url"
    grep -E '^Administrator (e-mail|password):' "$out" | sed 's/^/  /'
    echo "  Sign in with this account; the first synchronisation fills the local database."
    echo
fi

printf 'BASE_URL=%s\n' "$base_url" >build/run.env
export QUELMO_ENV_FILE="$PWD/build/run.env"
./build/src/quelmo "$@"
