#!/usr/bin/env bash
# Sets up the machine, builds both targets (and the sanitizer build) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
bash .ci/setup
werror=${KS_WERROR:-OFF}
status=0
for preset in linux32 linux32-asan win32; do
  echo "=== build $preset"
  cmake --preset "$preset" -DKS_WERROR="$werror" >/dev/null
  cmake --build --preset "$preset"
done
for preset in linux32 linux32-asan win32; do
  echo "=== test $preset"
  ctest --preset "$preset" || status=1
done
exit $status
