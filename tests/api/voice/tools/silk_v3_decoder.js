#!/usr/bin/env node
// silk_v3_decoder as the host's installation has it, for the voice tests:
//   silk_v3_decoder "in.silk" "out.pcm"
// writes 24 kHz mono 16-bit PCM. Paths are Windows paths. silk-wasm comes from NODE_PATH.
'use strict';
const fs = require('fs');
const silk = require('silk-wasm');
const path = (p) => p.replace(/\\/g, '/');
const [input, output] = process.argv.slice(2);
if (!input || !output) process.exit(2);
silk.decode(fs.readFileSync(path(input)), 24000)
  .then((r) => fs.writeFileSync(path(output), r.data))
  .catch((e) => { console.error(`silk_v3_decoder: ${e}`); process.exit(1); });
