#!/usr/bin/env bash
# Builds the fuzz targets and runs each for SECONDS (default 60) from its
# committed seed corpus, all at once. New inputs go to a scratch corpus, not
# to the committed one. Fails if any target finds a crash, a leak, a
# sanitizer report or a broken rule; the input that did it is left in
# build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

artifacts="$PWD/build/fuzz/artifacts"
mkdir -p "$artifacts"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

targets=()
for corpus in fuzz/corpus/*/; do
  targets+=("$(basename "$corpus")")
done

pids=()
for name in "${targets[@]}"; do
  mkdir -p "$scratch/$name"
  # A dictionary made at build time from the tables, or else a written one.
  dict=()
  for file in "build/fuzz/fuzz/$name.dict" "fuzz/$name.dict"; do
    if [[ -f "$file" ]]; then
      dict=(-dict="$file")
      break
    fi
  done
  "build/fuzz/fuzz/${name}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$artifacts/${name}-" "${dict[@]}" \
    "$scratch/$name" "fuzz/corpus/$name" >"$scratch/$name.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  name="${targets[$i]}"
  if wait "${pids[$i]}"; then status=0; else status=$?; failed=1; fi
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$scratch/$name.log" | grep -o '[0-9]*$' || echo '?')"
  echo "fuzz target $name: $runs runs in $seconds s, exit status $status"
  if ((status != 0)); then tail -n 60 "$scratch/$name.log"; fi
done
exit "$failed"
