#!/usr/bin/env bash
# Takes the screenshots under docs/screens/ (or the folder given) by driving
# the real client in a window (under Xvfb when there is no display) against
# the local server, as a player would.
#
# One input script per screen: scripts/screens/NAME.kovi (the steps of
# `kovi --input`, see the README). Each runs
#   - against a kovi-server of its own on free loopback ports,
#   - with a fresh settings folder ($settings), so the client starts as on a
#     new phone and signs a new visitor in,
#   - in the output folder, so `shot NAME.png` writes docs/screens/NAME.png
#     (a script may take several shots),
# and must end with `quit`: a run that fails (status other than 0) fails
# this script. To add a screen, drop one more NAME.kovi.
#
# A screen that needs the server or the settings prepared first (the visitor
# dialog after a refused sign-in, say) adds scripts/screens/NAME.prepare: a
# bash snippet sourced after the server has started and before NAME.kovi
# runs. It may use
#   kovi_steps STEP...   run the client headless with these steps (one
#                        argument a line) against the same server and settings
#   probe ARGS...        kovi-probe against the same server (visitor, --then ...)
#   $settings            the settings folder; $lobby_port, $web_port
#
# A screen that needs more of the client's options (--award-shop, say) lists
# them in scripts/screens/NAME.args, on one line.
#
#   scripts/screenshots.sh [OUT]      KOVI_BUILD=build/asan scripts/screenshots.sh
#   SCREENS="login lobby-hall" scripts/screenshots.sh     only these screens
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${KOVI_BUILD:-build/debug}
out=${1:-docs/screens}
client=$root/$build/host/kovi
server=$root/$build/tools/kovi-server/kovi-server
probe_bin=$root/$build/tools/kovi-probe/kovi-probe
for b in "$client" "$server" "$probe_bin"; do
  [ -x "$b" ] || { echo "screenshots: $b is not built (make debug)" >&2; exit 1; }
done
wrap=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  wrap=(xvfb-run -a)
fi
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
pid=
stop_server() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  pid=
}
trap 'stop_server; rm -rf "$work"' EXIT

start_server() {  # log file
  "$server" --lobby 127.0.0.1:0 --game-rooms 127.0.0.1:0,127.0.0.1:0,127.0.0.1:0 --web 127.0.0.1:0 >"$1" 2>&1 &
  pid=$!
  for _ in $(seq 200); do
    grep -q serving "$1" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  grep -q serving "$1" || { echo "screenshots: the local server did not start:" >&2; cat "$1" >&2; exit 1; }
  lobby_port=$(sed -n 's/.*"listening":"lobby".*"port":\([0-9]*\).*/\1/p' "$1" | head -n1)
  web_port=$(sed -n 's/.*"listening":"web".*"port":\([0-9]*\).*/\1/p' "$1" | head -n1)
}

client_args() {
  args=(--input "$1" --settings-dir "$settings" --lobby-host 127.0.0.1 --lobby-port "$lobby_port")
  if [ -n "$web_port" ]; then args+=(--web-host "http://127.0.0.1:$web_port"); fi
}

# For the .prepare snippets.
kovi_steps() {
  local steps=$work/steps-$RANDOM.kovi
  printf '%s\n' "$@" >"$steps"
  client_args "$steps"
  "$client" --headless "${args[@]}" >>"$work/prepare.log" 2>&1 ||
    { echo "screenshots: preparing with the steps \"$*\" failed:" >&2; tail -n 20 "$work/prepare.log" >&2; return 1; }
}
probe() {
  "$probe_bin" --lobby 127.0.0.1 --port "$lobby_port" "$@" >>"$work/prepare.log" 2>&1
}

failed=0
for script in scripts/screens/*.kovi; do
  name=$(basename "$script" .kovi)
  if [ -n "${SCREENS:-}" ] && [[ " $SCREENS " != *" $name "* ]]; then continue; fi
  settings=$work/$name-settings
  mkdir -p "$settings"
  start_server "$work/$name-server.log"
  status=0
  if [ -f "scripts/screens/$name.prepare" ]; then
    # shellcheck source=/dev/null
    ( source "scripts/screens/$name.prepare" ) || status=$?
  fi
  if [ $status = 0 ]; then
    client_args "$root/$script"
    if [ -f "scripts/screens/$name.args" ]; then
      read -r -a extra <"scripts/screens/$name.args"
      args+=("${extra[@]}")
    fi
    ( cd "$out" && "${wrap[@]}" "$client" "${args[@]}" ) >"$work/$name.log" 2>&1 || status=$?
  fi
  stop_server
  if [ $status = 0 ]; then
    echo "screenshots: $name: $(grep -o 'scene: [A-Za-z]*' "$work/$name.log" | tr '\n' ' ')"
  else
    echo "screenshots: $name failed (status $status):" >&2
    grep -v '^D/' "$work/$name.log" | tail -n 15 >&2 || true
    failed=1
  fi
done
[ $failed = 0 ] || exit 1
echo "screenshots: written to $out"
