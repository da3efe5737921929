#!/usr/bin/env bash
# Runs a desktop test program with a display: the caller's, or else a private
# Xvfb that picks its own free display number (safe with parallel ctest), and
# with SDL's dummy sound driver unless one is chosen.
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
case " $* " in
  *" --gtest_list_tests "*) exec "$@" ;;  # listing the tests needs no display
esac
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$@"
fi
if ! command -v Xvfb >/dev/null; then
  echo "with-display: no DISPLAY and no Xvfb (install xvfb: scripts/deps.sh)" >&2
  exit 1
fi
number=$(mktemp)
Xvfb -displayfd 3 -nolisten tcp -screen 0 1600x1200x24 3>"$number" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -f "$number"' EXIT
for _ in $(seq 500); do  # up to 10 s on a loaded machine
  [ -s "$number" ] && break
  kill -0 $xvfb 2>/dev/null || break
  sleep 0.02
done
if [ ! -s "$number" ]; then
  echo "with-display: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=:$(head -n1 "$number")
"$@"
