#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each on its seed corpus: ten
# seconds each by default (CI, so that the fuzz build cannot break unnoticed),
# FUZZ_SECONDS each when set. An input that takes a target more than ten
# seconds, or the target more than 2 GB, is a finding as a crash is. A finding
# stops the script with the fuzzer's report; its input is written into the
# build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${FUZZ_SECONDS:-10}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRVTL_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --target fuzz
"$build/tools/fuzz/make_fuzz_corpus" "$build/corpus"

# Help files from an outside help compiler, whose pages are truly LZX-compressed
# (the corpus writer's blocks are stored): a short one, and one of many pages
# over many reset intervals with a title in character references.
halibut_seed() {
  local name=$1 chapters=$2 paragraphs=$3 dir="$build/corpus/halibut"
  mkdir -p "$dir"
  {
    printf '\\cfg{input-charset}{UTF-8}\n\\cfg{chm-filename}{%s.chm}\n\n\\title Справка о городе\n\n' "$name"
    for c in $(seq "$chapters"); do
      printf '\\C{c%d} Глава %d\n\n' "$c" "$c"
      for p in $(seq "$paragraphs"); do
        printf 'Абзац %d главы %d: улицы, остановки, маршруты и \\W{http://example.org/%d}{сайт}.\n\n' "$p" "$c" "$p"
      done
      printf '\\H{s%d} Раздел %d\n\nТекст раздела \\k{c1}.\n\n' "$c" "$c"
    done
  } > "$dir/$name.but"
  (cd "$dir" && halibut --chm "$name.but" >/dev/null)
  cp "$dir/$name.chm" "$build/corpus/help_file/halibut-$name"
}
halibut_seed short 1 3
halibut_seed long 36 60
for target in map_stream icon_library xml update_list city_info module_description rar_archive help_file city_database; do
  echo "fuzz: $target for ${seconds}s"
  LSAN_OPTIONS="suppressions=$root/tools/fuzz/lsan.supp" QT_QPA_PLATFORM=offscreen \
    "$build/tools/fuzz/fuzz_$target" "$build/corpus/$target" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$build/finding-$target-" -print_final_stats=1 2>"$build/fuzz-$target.log" \
    || { tail -n 60 "$build/fuzz-$target.log"; exit 1; }
  grep -E "stat::number_of_executed_units|Done [0-9]+ runs" "$build/fuzz-$target.log" || true
done
