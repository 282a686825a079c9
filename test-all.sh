#!/usr/bin/env bash
# Sets up the machine, builds every preset (the development build, its sanitizer and clang
# variants, the product for Windows, the fuzz targets) and runs every test; then the format
# and tidy checks.
set -euo pipefail
cd "$(dirname "$0")"
bash .ci/setup
werror=${KS_WERROR:-OFF}
presets=(linux32 linux32-asan linux32-clang win32)
status=0
for preset in "${presets[@]}"; do
  echo "=== build $preset"
  cmake --preset "$preset" -DKS_WERROR="$werror" >/dev/null
  cmake --build --preset "$preset"
done
echo "=== build fuzz"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
for preset in "${presets[@]}"; do
  echo "=== test $preset"
  ctest --preset "$preset" || status=1
done
echo "=== format"
tools/check-format.sh || status=1
echo "=== tidy"
tools/tidy.sh || status=1
exit $status
