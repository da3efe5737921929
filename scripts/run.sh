#!/usr/bin/env bash
# Starts the local server on loopback, runs the client against it, and stops
# the server when the client ends.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KOVI_BUILD:-build/debug}

server=$build/tools/kovi-server/kovi-server
client=$build/host/kovi
if [ ! -x "$client" ]; then
  echo "run: the client is not built yet ($client)" >&2
  exit 1
fi

pid=
if [ -x "$server" ]; then
  "$server" &
  pid=$!
  trap 'kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true' EXIT
  sleep 0.3
fi
"$client" --lobby-host 127.0.0.1 "$@"
