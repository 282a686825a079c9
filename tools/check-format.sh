#!/usr/bin/env bash
# Checks that the C++ sources of the product, the tests and the tools are formatted with the
# repository's .clang-format. With --fix, formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(--dry-run --Werror)
[ "${1:-}" = --fix ] && mode=(-i)
mapfile -t files < <(git ls-files '*.h' '*.cpp' | grep -E '^(platform|base|json|host|api|author|later|store|status|plugin|kestrune|devhost|tests|tools|bench|fuzz|examples)/')
clang-format "${mode[@]}" "${files[@]}"
echo "clang-format: ${#files[@]} files checked"
