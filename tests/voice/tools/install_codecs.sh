#!/bin/sh
# Installs the SILK codec the voice tests use (silk-wasm from npm) into the folder given.
# When npm cannot reach the registry it writes the reason to unavailable.txt there instead,
# and the tests that need the codec skip with that reason.
set -u
dir=$1
mkdir -p "$dir"
rm -f "$dir/unavailable.txt"
[ -f "$dir/node_modules/silk-wasm/package.json" ] && exit 0
if ! command -v npm >/dev/null 2>&1; then
  echo "npm is not installed" >"$dir/unavailable.txt"
  exit 0
fi
# A warm cache is enough; an unanswered registry gives up within a few minutes.
if npm install --prefix "$dir" --prefer-offline --no-audit --no-fund --no-save \
  --fetch-timeout=60000 --fetch-retries=1 silk-wasm@3.7.1 >"$dir/npm.log" 2>&1; then
  exit 0
fi
if grep -qE 'ENOTFOUND|ECONNREFUSED|ECONNRESET|ETIMEDOUT|EAI_AGAIN|ENETUNREACH|network' "$dir/npm.log"; then
  { echo "npm could not reach the registry:"; grep -E 'npm (error|ERR!) (code|errno|network)' "$dir/npm.log" | head -n 3; } >"$dir/unavailable.txt"
  exit 0
fi
cat "$dir/npm.log"
exit 1
