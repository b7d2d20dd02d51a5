#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each on its seed corpus: ten
# seconds each by default (CI, so that the fuzz build cannot break unnoticed),
# FUZZ_SECONDS each when set. A finding stops the script with the fuzzer's
# report; its input is written into the build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${FUZZ_SECONDS:-10}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRVTL_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --target fuzz
"$build/tools/fuzz/make_fuzz_corpus" "$build/corpus"
for target in map_stream icon_library xml update_list city_info module_description rar_archive help_file; do
  echo "fuzz: $target for ${seconds}s"
  LSAN_OPTIONS="suppressions=$root/tools/fuzz/lsan.supp" QT_QPA_PLATFORM=offscreen \
    "$build/tools/fuzz/fuzz_$target" "$build/corpus/$target" -max_total_time="$seconds" \
    -artifact_prefix="$build/finding-$target-" -print_final_stats=1 2>"$build/fuzz-$target.log" \
    || { tail -n 60 "$build/fuzz-$target.log"; exit 1; }
  grep -E "stat::number_of_executed_units|Done [0-9]+ runs" "$build/fuzz-$target.log" || true
done
