#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over the product's sources, with the compile
# commands of the linux32-clang build (configured first when missing). Exit 1 on a finding.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/linux32-clang
[ -f "$build/compile_commands.json" ] || cmake --preset linux32-clang >/dev/null
mapfile -t files < <(git ls-files '*.cpp' | grep -E '^(platform/posix|base|json|host|api|author|later|store|status|plugin|kestrune)/')
out=$(mktemp)
root=$(pwd)
# Headers of the product folders only (not the tests' folders of the same names).
run-clang-tidy -p "$build" -quiet -header-filter="^$root/(base|json|host|api|author|later|store|status|plugin|kestrune|platform)/" \
  "${files[@]}" >"$out" 2>&1 || true
if grep -E '(warning|error): ' "$out" | grep -v 'warnings generated' ; then
  echo "clang-tidy: findings above"
  rm -f "$out"
  exit 1
fi
rm -f "$out"
echo "clang-tidy: ${#files[@]} files, no findings"
