#!/usr/bin/env node
// silkencoder as the host's installation has it, for the voice tests:
//   silkencoder pts -i "in.pcm" -o "out.silk" -s 24000
// reads mono 16-bit PCM at the given rate and writes SILK. Paths are Windows paths.
// silk-wasm comes from NODE_PATH.
'use strict';
const fs = require('fs');
const silk = require('silk-wasm');
const path = (p) => p.replace(/\\/g, '/');
const args = process.argv.slice(2);
const flag = (f) => { const i = args.indexOf(f); return i >= 0 ? args[i + 1] : undefined; };
const input = flag('-i'), output = flag('-o'), rate = Number(flag('-s') || 24000);
if (args[0] !== 'pts' || !input || !output) process.exit(2);
silk.encode(fs.readFileSync(path(input)), rate)
  .then((r) => fs.writeFileSync(path(output), r.data))
  .catch((e) => { console.error(`silkencoder: ${e}`); process.exit(1); });
