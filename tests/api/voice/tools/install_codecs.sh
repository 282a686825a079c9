#!/bin/sh
# Installs the SILK codec the voice tests use (silk-wasm from npm) into the folder given.
# When npm cannot reach the registry (it answers with a network error, or gives no answer
# within four minutes) it writes the reason to unavailable.txt there instead, and the tests
# that need the codec skip with that reason. Any other failure, npm missing included, fails.
set -u
dir=$1
mkdir -p "$dir"
rm -f "$dir/unavailable.txt"
[ -f "$dir/node_modules/silk-wasm/package.json" ] && exit 0
if ! command -v npm >/dev/null 2>&1; then
  echo "npm is not installed (.ci/setup installs it)" >&2
  exit 1
fi
# A warm cache is enough; a registry that does not answer is given up on well before the
# set-up's own time limit.
timeout -k 10 240 npm install --prefix "$dir" --prefer-offline --no-audit --no-fund --no-save \
  --fetch-timeout=60000 --fetch-retries=1 silk-wasm@3.7.1 </dev/null >"$dir/npm.log" 2>&1
rc=$?
[ "$rc" -eq 0 ] && [ -f "$dir/node_modules/silk-wasm/package.json" ] && exit 0
if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
  echo "npm had no answer from the registry within four minutes" >"$dir/unavailable.txt"
  exit 0
fi
if grep -qE 'ENOTFOUND|ECONNREFUSED|ECONNRESET|ETIMEDOUT|EAI_AGAIN|ENETUNREACH|EHOSTUNREACH|network' "$dir/npm.log"; then
  { echo "npm could not reach the registry:"; grep -E 'npm (error|ERR!) (code|errno|network)' "$dir/npm.log" | head -n 3; } >"$dir/unavailable.txt"
  exit 0
fi
cat "$dir/npm.log"
exit 1
