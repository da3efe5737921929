#!/usr/bin/env bash
# Runs every fuzz target of a build for a bounded time each.
set -euo pipefail
dir=${1:-build/fuzz}
seconds=${2:-60}
shopt -s nullglob
targets=("$dir"/tests/fuzz/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no targets in $dir/tests/fuzz" >&2
  exit 0
fi
for t in "${targets[@]}"; do
  [ -x "$t" ] || continue
  name=$(basename "$t")
  corpus="$dir/corpus/$name"
  mkdir -p "$corpus"
  # Seeds kept with the sources (inputs that get past sign-ins), read only.
  seeds="$(dirname "$0")/../tests/fuzz/seeds/$name"
  [ -d "$seeds" ] || seeds=
  echo "fuzz: $name for ${seconds}s" >&2
  "$t" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$dir/" "$corpus" ${seeds:+"$seeds"} 2>&1 | tail -n 15
done
