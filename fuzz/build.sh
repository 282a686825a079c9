#!/bin/bash
# Builds the JSON engine's libFuzzer targets with clang -m32 (fuzzer, address and undefined
# sanitizers) from the engine sources and the POSIX platform layer alone, and optionally runs
# each for a bounded time on a copy of its seed corpus.
#   fuzz/build.sh [out-dir]                 build into out-dir (default build/fuzz)
#   fuzz/build.sh [out-dir] run SECONDS     build, then run every target SECONDS seconds
# clang has no GBK execution character set, so every file compiled here keeps its narrow
# literals ASCII.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build/fuzz}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
flags=(-m32 -std=c++20 -O1 -g -msse2 -mfpmath=sse -fsanitize=fuzzer,address,undefined
       -fno-sanitize-recover=undefined -fno-omit-frame-pointer -I"$root" -Wall -Wextra)
engine=(json/engine/json_heap.cpp json/engine/node.cpp json/engine/member_map.cpp json/engine/ptr_list.cpp
        json/engine/number.cpp json/engine/text.cpp json/engine/path.cpp json/engine/parser.cpp
        json/engine/serializer.cpp json/engine/sort.cpp json/utf16_bytes.cpp base/text.cpp base/plugin_name.cpp
        platform/posix/memory.cpp platform/posix/text.cpp fuzz/fuzz_support.cpp)
objs=()
for src in "${engine[@]}"; do
  obj="$out/$(echo "$src" | tr / _).o"
  clang++ "${flags[@]/-fsanitize=fuzzer,/-fsanitize=fuzzer-no-link,}" -c "$root/$src" -o "$obj"
  objs+=("$obj")
done
targets=(parse_fuzzer parse_gbk_fuzzer path_fuzzer)
for t in "${targets[@]}"; do
  clang++ "${flags[@]}" "$root/fuzz/$t.cpp" "${objs[@]}" -licui18n -licuuc -o "$out/$t"
done
echo "built ${targets[*]} in $out"

if [ "${2:-}" = run ]; then
  seconds="${3:-180}"
  for t in "${targets[@]}"; do
    corpus="$out/corpus-$t"
    mkdir -p "$corpus"
    cp -n "$root/fuzz/corpus/${t%_fuzzer}/"* "$corpus/" 2>/dev/null || true
    (cd "$out" && ASAN_OPTIONS=detect_leaks=1 "./$t" -max_total_time="$seconds" -rss_limit_mb=2048 \
       -timeout=10 -print_final_stats=1 "$corpus" > "$out/$t.log" 2>&1; echo "exit $?" >> "$out/$t.log") &
  done
  wait
  for t in "${targets[@]}"; do
    echo "== $t"; grep -E "^(exit|stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)|ERROR|invariant" "$out/$t.log" | tail -6
  done
fi
