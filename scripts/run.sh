#!/usr/bin/env bash
# Starts the local server on loopback, opens the client in a window against
# it, and stops the server when the client ends. Arguments go to the client
# (for example --headless, --window 1280x720, --screenshot shot.png --frames 120).
# It runs the optimised build of `make run` (build/run); KOVI_BUILD=build/debug
# runs another.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KOVI_BUILD:-build/run}
server=$build/tools/kovi-server/kovi-server
client=$build/host/kovi
viewer=$build/tools/kovi-view/kovi-view

headless=no
for arg in "$@"; do
  if [ "$arg" = --headless ]; then headless=yes; fi
done
if [ $headless = no ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] &&
   [ -z "${SDL_VIDEODRIVER:-}" ]; then
  cat >&2 <<'TEXT'
run: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so the
client's window cannot open. Either
  - run it from a terminal inside a desktop session, or
  - give it a virtual display:      xvfb-run -a make run
    and look at what it shows:      xvfb-run -a make run ARGS="--screenshot shot.png --frames 120"
  - or run it without a window:     make run ARGS=--headless
TEXT
  exit 1
fi

if [ ! -x "$client" ]; then
  if [ -x "$viewer" ] && [ $headless = no ]; then
    echo "run: the client ($client) is not built yet; showing the engine's test scene" >&2
    exec "$viewer" "$@"
  fi
  echo "run: the client is not built yet ($client)" >&2
  exit 1
fi

pid=
stop_server() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -f "${ready:-}"
}
trap stop_server EXIT

if [ -x "$server" ]; then
  # Accounts outlive the build folder, as the client's settings do.
  state=${XDG_DATA_HOME:-$HOME/.local/share}/kovi
  mkdir -p "$state"
  ready=$(mktemp)
  "$server" --accounts "$state/local-server-accounts" >"$ready" 2>"$state/server.log" &
  pid=$!
  # The server prints one line per listener once it is bound, the web service's last.
  for _ in $(seq 100); do
    grep -q '"listening":"web"' "$ready" && break
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "run: the local server did not start:" >&2
      tail -n 5 "$state/server.log" >&2
      pid=
      exit 1
    fi
    sleep 0.05
  done
  echo "run: local server on 127.0.0.1 (log: $state/server.log)" >&2
else
  echo "run: the local server is not built ($server); the client will find no lobby" >&2
fi

status=0
"$client" --lobby-host 127.0.0.1 "$@" || status=$?
exit $status
