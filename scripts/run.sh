#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application.
# QUELMO_BASE_URL=<address> points this run at another server: it writes build/run.env with that
# BASE_URL and has the application read it in place of the .env shipped beside the executable.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
bash scripts/build.sh
if [ -n "${QUELMO_BASE_URL:-}" ]; then
    printf 'BASE_URL=%s\n' "$QUELMO_BASE_URL" > build/run.env
    export QUELMO_ENV_FILE="$PWD/build/run.env"
fi
exec ./build/src/quelmo "$@"
