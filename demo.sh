#!/usr/bin/env bash
# Sets up the machine, builds Kestrune.dll and the development host for Windows, and lets
# the host (under Wine) load the plug-in and post "Kestrune" from its logged-in account.
# Prints the manifest summary and the status reply the plug-in sends back, in UTF-8.
set -euo pipefail
cd "$(dirname "$0")"
bash .ci/setup
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target Kestrune kestrune-host
build=build/win32
exec "$build/wine-run" "$build/devhost/kestrune-host.exe" "$build/plugin/Kestrune.dll" \
  --account "10001=3天4时5分6秒 收12条 发34条" \
  --wait 2 --group 10001 10001 20001 Kestrune "$@"
