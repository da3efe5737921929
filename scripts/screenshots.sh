#!/usr/bin/env bash
# Takes the screenshots under docs/screens/ with the desktop backend against
# the local server (under Xvfb when there is no display).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KOVI_BUILD:-build/debug}
out=${1:-docs/screens}
client=$build/host/kovi
server=$build/tools/kovi-server/kovi-server
probe=$build/tools/kovi-probe/kovi-probe
hall=$build/tools/kovi-hall-shot/kovi-hall-shot
for b in "$client" "$server" "$probe" "$hall"; do
  [ -x "$b" ] || { echo "screenshots: $b is not built (make debug)" >&2; exit 1; }
done
wrap=()
if [ -z "${DISPLAY:-}" ]; then
  wrap=(xvfb-run -a)
fi
work=$(mktemp -d)
pid=
stop_server() { [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; pid=; }
trap 'stop_server; rm -rf "$work"' EXIT
start_server() {
  "$server" > "$work/server.log" 2>&1 &
  pid=$!
  for _ in $(seq 50); do grep -q listening "$work/server.log" && return; sleep 0.1; done
  echo "screenshots: the local server did not start" >&2; exit 1
}
shot() {  # settings-dir file frames
  "${wrap[@]}" "$client" --lobby-host 127.0.0.1 --settings-dir "$1" --screenshot "$2" --frames "$3" \
    2>&1 | grep 'scene:' || true
}

mkdir -p "$out"
start_server
shot "$work/first" "$out/loading.png" 30
shot "$work/first" "$out/login.png" 330
"${wrap[@]}" "$hall" --screenshot "$out/lobby-hall.png" --frames 90 >/dev/null 2>&1 || true
stop_server

# A refused automatic sign-in: the visitor's password changed behind the client.
start_server
machine=$(sed -n 's/.*"hostMachineID": {"type":"string","value":"\([0-9a-f]*\)"}.*/\1/p' \
  "$work/first/settings.json")
"$probe" visitor --machine-id "$machine" --then bank-password:24680 >/dev/null || true
shot "$work/first" "$out/visitor-dialog.png" 330
echo "screenshots: written to $out"
