#!/usr/bin/env bash
# The client's CPU time per second of wall time while the login scene stands
# in a window (under Xvfb when there is no display), after its opening
# animation has settled, against a local server, and its memory (resident
# set) at the end, with the share of the OpenGL driver's libraries and of
# the heap. Prints the CPU first.
#
#   tests/bench/login-cpu.sh [BUILD [SECONDS [CLIENT ARGS...]]]
#   tests/bench/login-cpu.sh build/release 10 --software-renderer
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
seconds=${2:-10}
shift $(($# > 2 ? 2 : $#))
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a "$0" "$build" "$seconds" "$@"
fi
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
echo "cpu: $(lscpu | sed -n 's/^Model name: *//p' | head -n1), $(nproc) cores"
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait; rm -rf "$work"' EXIT

"$build/tools/kovi-server/kovi-server" --lobby 127.0.0.1:0 \
  --game-rooms 127.0.0.1:0,127.0.0.1:0,127.0.0.1:0 --web 127.0.0.1:0 >"$work/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do
  grep -q serving "$work/server.log" && break
  sleep 0.05
done
lobby_port=$(sed -n 's/.*"listening":"lobby".*"port":\([0-9]*\).*/\1/p' "$work/server.log" | head -n1)
web_port=$(sed -n 's/.*"listening":"web".*"port":\([0-9]*\).*/\1/p' "$work/server.log" | head -n1)

printf 'wait-scene LoginScene\nwait %s\nquit\n' $((seconds + 8)) >"$work/steps.kovi"
"$build/host/kovi" --input "$work/steps.kovi" --settings-dir "$work/settings" \
  --lobby-host 127.0.0.1 --lobby-port "$lobby_port" --web-host "http://127.0.0.1:$web_port" \
  "$@" >"$work/client.log" 2>&1 &
client=$!
pids+=($client)

ticks() {  # user + system clock ticks of a process
  awk '{print $14 + $15}' "/proc/$1/stat"
}
for _ in $(seq 400); do
  grep -q "scene: LoginScene" "$work/client.log" && break
  sleep 0.05
done
sleep 5  # the opening animation
kill -0 "$client" 2>/dev/null || { echo "login-cpu: the client stopped:" >&2; tail -n 20 "$work/client.log" >&2; exit 1; }
t0=$(ticks "$client")
s0=$(date +%s.%N)
sleep "$seconds"
t1=$(ticks "$client")
s1=$(date +%s.%N)
rss=$(awk '/^VmRSS/ {print $2}' "/proc/$client/status")
# Resident kB of the mappings whose path matches.
resident() {
  awk -v pat="$1" '/^[0-9a-f]+-[0-9a-f]+ / {m = ($6 ~ pat)} m && /^Rss:/ {kb += $2} END {print kb + 0}' \
    "/proc/$client/smaps"
}
gl=$(resident 'dri|LLVM|libGL|libglapi|libgallium')
heap=$(resident '^\[heap\]$')
hz=$(getconf CLK_TCK)
renderer=$(sed -n 's/.*renderer \([a-z0-9_]*\).*/\1/p' "$work/client.log" | tail -n1)
awk -v t="$((t1 - t0))" -v hz="$hz" -v a="$s0" -v b="$s1" -v r="$renderer" -v args="$*" \
  'BEGIN { printf "login scene (%s%s): %.3f cores (%.0f ms of CPU per second)\n", r, args == "" ? "" : ", " args, t / hz / (b - a), 1000 * t / hz / (b - a) }'
awk -v r="$rss" -v g="$gl" -v h="$heap" -v n="$renderer" \
  'BEGIN { printf "memory (%s): %.1f MB resident, of which OpenGL libraries %.1f MB, heap %.1f MB\n", n, r / 1024, g / 1024, h / 1024 }'
