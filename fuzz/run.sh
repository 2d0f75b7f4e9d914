#!/usr/bin/env bash
# Runs every fuzz target of the build folder $1 for $2 seconds on its seed corpus and its
# dictionary. What a target finds new is kept in $1/corpus/<target>, for the next run; a crash
# leaves its input in $1/findings and fails the run. A target's own libFuzzer flags, if it has
# any, stand on the one line of fuzz/<target>.options (generation 1 takes inputs of 1 KB at most:
# its records are under 200 bytes, and inputs as long as its 3 KB seeds cost thrice the time).
set -euo pipefail
build=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
failed=()
mkdir -p "$build/findings"
for target in "$here"/corpus/*/; do
    name=$(basename "$target")
    mkdir -p "$build/corpus/$name"
    echo "== $name: ${seconds}s"
    flags=()
    if [[ -f "$here/$name.options" ]]; then read -ra flags <"$here/$name.options"; fi
    if ! "$build/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "${flags[@]}" \
        -dict="$here/$name.dict" -artifact_prefix="$build/findings/$name-" -print_final_stats=1 \
        "$build/corpus/$name" "$target" >"$build/findings/$name.log" 2>&1; then
        failed+=("$name")
        tail -n 60 "$build/findings/$name.log"
    fi
    grep -E '^stat::number_of_executed_units|^Done' "$build/findings/$name.log" || true
done
if ((${#failed[@]})); then
    echo "fuzz findings: ${failed[*]} (inputs in $build/findings)" >&2
    exit 1
fi
