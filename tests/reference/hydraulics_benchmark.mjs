// Times full hydraulic runs of an input file in the reference engine, engine calls only (EN_openH
// to EN_closeH; Node's start-up, the engine's load and EN_open are left out), for the toolkit
// benchmarks to set beside ours.
//
// Usage: node hydraulics_benchmark.mjs <inp> <repetitions> [--whole] [--cold] [--report-file]
// Prints one JSON document: {"seconds": [one duration per repetition], "steps": periods per run}.
// --whole times a user's whole run instead: EN_open, the hydraulics saved for quality (EN_initH with
// the save flag), then the file's water-quality analysis over them, to EN_closeQ.
// --cold leaves out the warm-up run, so that the first repetition is a fresh engine's first run.
// --report-file writes the report the file asks for to a file of the engine's in-memory file
// system (by default to /dev/null), for setting beside engines that write theirs to files.

import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { performance } from "node:perf_hooks";
import { Workspace } from "epanet-js/slim";
import { EpanetEngine } from "epanet-js/engines/v2.3.5";

const [file, repetitionText, ...flags] = process.argv.slice(2);
const repetitions = Number(repetitionText ?? "1");
const whole = flags.includes("--whole");
const cold = flags.includes("--cold");
const reportFile = flags.includes("--report-file");

const require = createRequire(import.meta.url);
const entry = require.resolve("epanet-js/engines/v2.3.5");
const workspace = new Workspace();
await workspace.loadModuleVersion(() =>
  EpanetEngine({ wasmBinary: readFileSync(entry.replace(/index\.c?js$/, "EpanetEngine.wasm")) }),
);
const m = workspace.instance;
workspace.writeFile("/bench.inp", readFileSync(file));
const scratch = m._malloc(16);

function run() {
  m._EN_createproject(scratch);
  const ph = m.getValue(scratch, "i32");
  const inp = m.allocateUTF8("/bench.inp");
  const rpt = m.allocateUTF8(reportFile ? "/bench.rpt" : "/dev/null");
  const out = m.allocateUTF8("");
  const opening = performance.now();
  const code = m._EN_open(ph, inp, rpt, out);
  if (code >= 100) throw new Error(`EN_open gave ${code}`);
  let steps = 0;
  const start = whole ? opening : performance.now();
  const check = (c, what) => {
    if (c >= 100) throw new Error(`${what} gave ${c}`);
  };
  check(m._EN_openH(ph), "EN_openH");
  check(m._EN_initH(ph, whole ? 1 : 0), "EN_initH");
  for (;;) {
    check(m._EN_runH(ph, scratch), "EN_runH");
    steps++;
    check(m._EN_nextH(ph, scratch), "EN_nextH");
    if (m.getValue(scratch, "i32") <= 0) break;
  }
  m._EN_closeH(ph);
  if (whole) {
    check(m._EN_openQ(ph), "EN_openQ");
    check(m._EN_initQ(ph, 0), "EN_initQ");
    for (;;) {
      check(m._EN_runQ(ph, scratch), "EN_runQ");
      check(m._EN_nextQ(ph, scratch), "EN_nextQ");
      if (m.getValue(scratch, "i32") <= 0) break;
    }
    m._EN_closeQ(ph);
  }
  const seconds = (performance.now() - start) / 1000;
  m._EN_close(ph);
  m._EN_deleteproject(ph);
  for (const p of [inp, rpt, out]) m._free(p);
  return { seconds, steps };
}

if (!cold) run(); // warms the engine up
const seconds = [];
let steps = 0;
for (let i = 0; i < repetitions; i++) {
  const r = run();
  seconds.push(r.seconds);
  steps = r.steps;
}
console.log(JSON.stringify({ seconds, steps }));
