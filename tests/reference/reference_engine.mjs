// Runs the reference engine (the plain 2.3.5 WebAssembly build of epanet-js 0.9.0) on an
// input file and prints what it computed as one JSON document on stdout. The differential
// tests produce the same documents from our toolkit and compare the two.
//
// Usage:
//   node reference_engine.mjs static <inp> [--cmh]
//   node reference_engine.mjs hydraulics <inp> [--cmh [--kw]]
//   node reference_engine.mjs quality <inp> [--age | --trace <nodeId> | --chem] [--cmh [--kw]]
//       [--with-hydraulics]   (the quality run steps along with the hydraulic run, EN_runH and
//       EN_nextH around each EN_runQ and EN_nextQ, instead of following EN_solveH)
//   node reference_engine.mjs qualitysteps <inp> [--age | --trace <nodeId> | --chem] [--cmh]
//       [--from <s>] [--to <s>] [--next]   (step by step, see runQualitySteps)
//   node reference_engine.mjs report <inp> [--quality]   (EN_solveH, EN_saveH, EN_report; with
//       --quality then a saved quality run and EN_report again; "lines": the report file)
//   node reference_engine.mjs calls <json>   (a list of toolkit calls, see runCalls)
//   node reference_engine.mjs periods <inp> [--cmh]
//   node reference_engine.mjs hydfile <inp> <out> [--duration <s>]   (for benchmarks: the
//       periods as our toolkit's hydraulics file, epanet/src/hydraulics_file.h; prints
//       {"command", "periods"})
//   node reference_engine.mjs timequality <inp> <repeats> [--duration <s>]
//       [--age | --trace <nodeId> | --chem]
//       (for benchmarks: solves the hydraulics once, then times the quality run alone, repeats
//       times, in-process; prints {"command", "milliseconds": [...]})
//   node reference_engine.mjs msx <inp> <msx> [--every <n>]   (the multi-species build: a project
//       from _EN_createproject, _MSXENopen, _MSXopen, _MSXsolveH, _MSXinit(1), _MSXstep until no
//       time is left; "initial": every species read after _MSXinit, before the first step; see
//       runMsx; with --every, only every nth step and the last are kept, for long runs)
//   node reference_engine.mjs msxtime <inp> <msx> <repeats>   (for benchmarks: the same run with
//       every _MSXgetqual, _MSXinit to the last step timed, in-process, after the load; prints
//       {"command", "milliseconds": [...], "steps"})
//   node reference_engine.mjs batch [file]   (the file, or stdin: one JSON array of arguments
//                                             per line; stdout: a JSON array of the documents)
//   node reference_engine.mjs serve   (one invocation's arguments a line on stdin, as a JSON
//                                      array; its output a line on stdout, see serve)
//
// --kw (with --cmh): after the switch, constant-power pumps get the file's power in kW and a US
// file's pipe wall coefficients metres, as our import gives them to the model: the switch leaves a
// US file's horsepower unconverted, and the reader divides an SI file's kilowatts by 0.7457 once
// more, so each power is multiplied by 0.7457; the switch leaves wall coefficients in feet (per
// foot at first order, per square foot at zero order).
//
// Layout (every command):
//   {"command", "file", "cmh", "open": EN_open's code, "openMessage": its EN_geterror text,
//    "unitCodes": [EN_setflowunits, EN_setoption(PRESS_UNITS)] codes (with --cmh), "error":
//    the first code >= 100 of the whole command (0 when none)}. Nothing else follows a failed open.
//   Numbers are JSON numbers; a getter that returned a non-zero code gives {"code": c} in the
//   static dump and null in the per-step arrays (null is also how NaN is written); infinities are
//   the bare tokens Infinity and -Infinity. Indices are the engine's 1-based indices; per-node and
//   per-link arrays are in index order. Texts that are not valid UTF-8 are read as Latin-1.
// static adds:
//   "title": [3 lines], "counts": [EN_getcount 0..6], "flowUnits", "demandModel": [type, pmin,
//   preq, pexp], "qualInfo": [type, chemName, chemUnits, traceNode], "optionCodes": [...],
//   "options": [EN_getoption per code], "timeCodes", "times": [EN_gettimeparam per code],
//   "nodeCodes", "nodes": [{"id", "type", "values": [EN_getnodevalue per node code], "coord":
//   [x, y] or {"code"}, "comment", "tag", "demands": [[base, patternIndex, name], ...]}],
//   "linkCodes", "links": [{"id", "type", "nodes": [n1, n2], "values": [per link code],
//   "vertices": [[x, y], ...], "comment", "tag", "pump": [pumpType, headCurveIndex] (pumps)}],
//   "patterns": [{"id", "comment", "factors": [...]}], "curves": [{"id", "comment", "type",
//   "points": [[x, y], ...]}], "controls": [{"control": [type, link, setting, node, level],
//   "enabled"}], "rules": [{"id", "rule": [nPremises, nThen, nElse, priority], "enabled",
//   "premises": [[logop, object, objIndex, variable, relop, status, value], ...],
//   "then": [[link, status, setting], ...], "else": [...]}].
// hydraulics adds:
//   "nodeIds", "nodeTypes", "linkIds", "linkTypes", "tanks": [node indices of tanks],
//   "pumps": [link indices of pumps], "reportStart", "reportStep", "duration",
//   "openH", "initH": codes,
//   "steps": [[t, EN_runH code, tstep, EN_nextH code], ...] for every hydraulic time,
//   "reports": [{"t", "node": {"head", "pressure", "demand", "fullDemand", "demandFlow",
//   "demandDeficit", "leakageFlow", "emitterFlow"}, "tank": {"level", "volume"}, "link": {"flow",
//   "velocity", "headloss", "status", "setting", "leakage"}, "pump": {"energy", "efficiency",
//   "state"}, "system": {"deficientNodes", "demandReduction", "leakageLoss"}}] at every reporting
//   time (t >= report start, (t - report start) % report step == 0),
//   "statistics": [EN_getstatistic 0..7] after the last step, "closeH".
// quality adds:
//   "nodeIds", "linkIds", "qualityType" (the flag given), "setQualType", "solveH", "openQ",
//   "initQ" codes, "qualInfo", "reportStart", "reportStep",
//   "steps": [[t, EN_runQ code, tstep, EN_nextQ code], ...],
//   "reports": [{"t", "node": {"quality"}, "link": {"quality"}}],
//   "massBalance": EN_getstatistic(EN_MASSBALANCE) after the last step, "closeQ"; with
//   --with-hydraulics "openH", "initH" and "closeH" in place of "solveH".
// periods adds (the solved hydraulic periods, for feeding another engine's quality solver):
//   "nodeIds", "linkIds", "openH", "initH" codes,
//   "periods": [{"t", "length" (EN_nextH's step, 0 for the last), "node": {"demand",
//   "demandFlow", "emitterFlow", "leakageFlow", "head"}, "link": {"flow", "status", "setting"}}]
//   for every hydraulic time whose EN_runH succeeded, "closeH".

import { readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { createInterface } from "node:readline";
import { Workspace } from "epanet-js/slim";
import { EpanetEngine } from "epanet-js/engines/v2.3.5";
import { EpanetEngine as EpanetMsxEngine } from "epanet-js/engines/v2.3.5-msx";

// Input data only: the current values (mixing-zone and tank volume, link status and setting)
// are compared at reporting times; before a run the reference leaves them unset (statuses 0,
// volumes computed from a head of 0).
const NODE_CODES = [0, 1, 2, 3, 4, 5, 6, 7, 8, 14, 15, 17, 18, 19, 20, 21, 22, 23, 25, 26, 28];
const LINK_CODES = [0, 1, 2, 3, 4, 5, 6, 7, 15, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 29];
const OPTION_CODES = Array.from({ length: 27 }, (_, i) => i);
const TIME_CODES = [0, 1, 2, 3, 4, 5, 6, 7, 8, 10];
const EN_TANK = 2;
const EN_PUMP = 2;
const EN_CMH = 8;
const EN_PRESS_UNITS = 25;
const EN_PUMP_POWER = 18;
const EN_KWALL = 7;
const EN_PIPE = 1;
const EN_LPS = 5;
const EN_WALLORDER = 20;
const EN_METERS = 2;
const EN_REPORTSTEP = 5;
const EN_REPORTSTART = 6;
const EN_DURATION = 0;
const EN_MASSBALANCE = 4;

function wasmPathOf(msx) {
  const require = createRequire(import.meta.url);
  const entry = require.resolve(msx ? "epanet-js/engines/v2.3.5-msx" : "epanet-js/engines/v2.3.5");
  return entry.replace(/index\.c?js$/, "EpanetEngine.wasm");
}

// `compiled`, when given, is the build's compiled module (WebAssembly.Module): the engine is a
// fresh instance of it (its own memory and files), without compiling the binary again.
async function loadEngine(msx = false, compiled = null) {
  const workspace = new Workspace();
  const build = msx ? EpanetMsxEngine : EpanetEngine;
  // Node cannot fetch file: URLs, so the binary is handed over directly.
  const options = compiled
    ? {
        instantiateWasm: (imports, receive) => {
          WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
          return {};
        },
      }
    : { wasmBinary: readFileSync(wasmPathOf(msx)) };
  await workspace.loadModuleVersion(() => build(options));
  return workspace;
}

// Thin access to the raw exports: out-parameters live in one scratch block so that each
// call costs no allocation; the engine's `long` is 32 bits.
class Engine {
  constructor(workspace) {
    this.ws = workspace;
    this.m = workspace.instance;
    this.scratch = this.m._malloc(64);
    this.text = [this.m._malloc(1024), this.m._malloc(1024), this.m._malloc(1024)];
  }
  intAt(slot) {
    return this.m.getValue(this.scratch + 8 * slot, "i32");
  }
  doubleAt(slot) {
    return marked(this.m.getValue(this.scratch + 8 * slot, "double"));
  }
  ptr(slot) {
    return this.scratch + 8 * slot;
  }
  textAt(which) {
    const heap = this.m.HEAPU8;
    const start = this.text[which];
    heap[start + 1023] = 0;
    let end = start;
    while (heap[end] !== 0) end++;
    return decodeText(heap.subarray(start, end));
  }
  clearText(which) {
    this.m.HEAPU8.fill(0, this.text[which], this.text[which] + 1024);
  }
  withString(value, body) {
    const p = this.m.allocateUTF8(value);
    try {
      return body(p);
    } finally {
      this.m._free(p);
    }
  }
  errorText(code) {
    this.clearText(0);
    this.m._EN_geterror(code, this.text[0], 255);
    return this.textAt(0);
  }
}

function marked(v) {
  return v === Infinity ? "__INF__" : v === -Infinity ? "__NINF__" : v;
}

function decodeText(bytes) {
  try {
    return new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(bytes);
  } catch {
    // Byte by byte (ISO 8859-1): the decoder's "latin1" label would be windows-1252.
    return Array.from(bytes, (b) => String.fromCharCode(b)).join("");
  }
}

class Project {
  constructor(engine) {
    this.e = engine;
    const m = engine.m;
    m._EN_createproject(engine.ptr(7));
    this.ph = m.getValue(engine.ptr(7), "i32");
    this.firstError = 0;
  }
  note(code) {
    if (code >= 100 && this.firstError === 0) this.firstError = code;
    return code;
  }
  open(hostPath, reportPath = "/dev/null") {
    const fsPath = "/model.inp";
    this.e.ws.writeFile(fsPath, new Uint8Array(readFileSync(hostPath)));
    return this.note(
      this.e.withString(fsPath, (inp) =>
        this.e.withString(reportPath, (rpt) => this.e.withString("", (out) => this.e.m._EN_open(this.ph, inp, rpt, out))),
      ),
    );
  }
  toCmh() {
    return [this.note(this.e.m._EN_setflowunits(this.ph, EN_CMH)), this.note(this.e.m._EN_setoption(this.ph, EN_PRESS_UNITS, EN_METERS))];
  }
  pumpPowerToKw(usFile) {
    const m = this.e.m;
    if (usFile) {
      const order = this.getDouble(m._EN_getoption, EN_WALLORDER);
      const factor = order === 0 ? 1 / 0.09290304 : 0.3048;
      for (let i = 1; i <= this.count(2); i++) {
        if (this.getInt(m._EN_getlinktype, i) > EN_PIPE) continue;
        const kw = this.linkValue(i, EN_KWALL);
        if (typeof kw === "number" && kw !== 0) this.note(m._EN_setlinkvalue(this.ph, i, EN_KWALL, kw * factor));
      }
    }
    for (let i = 1; i <= this.count(2); i++) {
      if (this.getInt(m._EN_getlinktype, i) !== EN_PUMP) continue;
      const power = this.linkValue(i, EN_PUMP_POWER);
      if (typeof power === "number" && power > 0) this.note(m._EN_setlinkvalue(this.ph, i, EN_PUMP_POWER, power * 0.7457));
    }
    return this.firstError;
  }
  delete() {
    this.e.m._EN_deleteproject(this.ph);
  }
  // Calls fn(ph, outPtr) and returns the double it wrote, or {code} when it refused.
  getDouble(fn, ...args) {
    const code = fn(this.ph, ...args, this.e.ptr(0));
    return code === 0 ? this.e.doubleAt(0) : { code };
  }
  getInt(fn, ...args) {
    const code = fn(this.ph, ...args, this.e.ptr(0));
    return code === 0 ? this.e.intAt(0) : { code };
  }
  getText(fn, ...args) {
    this.e.clearText(0);
    const code = fn(this.ph, ...args, this.e.text[0]);
    return code === 0 ? this.e.textAt(0) : { code };
  }
  count(code) {
    const n = this.getInt(this.e.m._EN_getcount, code);
    return typeof n === "number" ? n : 0;
  }
  nodeValue(index, code) {
    return this.getDouble(this.e.m._EN_getnodevalue, index, code);
  }
  linkValue(index, code) {
    return this.getDouble(this.e.m._EN_getlinkvalue, index, code);
  }
  timeParam(code) {
    return this.getInt(this.e.m._EN_gettimeparam, code);
  }
}

function base(command, file, cmh) {
  return { command, file, cmh, open: 0, openMessage: "", error: 0 };
}

// Opens the file (and switches units); returns false when the command can go no further.
function openInto(project, doc, cmh, kw = false) {
  doc.open = project.open(doc.file);
  doc.openMessage = project.e.errorText(doc.open);
  if (doc.open >= 100) return false;
  if (cmh) {
    const flowUnits = project.getInt(project.e.m._EN_getflowunits);
    doc.unitCodes = project.toCmh();
    if (project.firstError || (kw && project.pumpPowerToKw(typeof flowUnits === "number" && flowUnits < EN_LPS)))
      return false;
  }
  return true;
}

function titleOf(p) {
  const e = p.e;
  for (let i = 0; i < 3; i++) e.clearText(i);
  const code = e.m._EN_gettitle(p.ph, e.text[0], e.text[1], e.text[2]);
  return code === 0 ? [e.textAt(0), e.textAt(1), e.textAt(2)] : { code };
}

function pairOf(p, fn, ...args) {
  const code = fn(p.ph, ...args, p.e.ptr(0), p.e.ptr(1));
  return code === 0 ? [p.e.doubleAt(0), p.e.doubleAt(1)] : { code };
}

function demandsOf(p, index) {
  const m = p.e.m;
  const n = p.getInt(m._EN_getnumdemands, index);
  if (typeof n !== "number") return n;
  const demands = [];
  for (let d = 1; d <= n; d++) {
    demands.push([
      p.getDouble(m._EN_getbasedemand, index, d),
      p.getInt(m._EN_getdemandpattern, index, d),
      p.getText(m._EN_getdemandname, index, d),
    ]);
  }
  return demands;
}

function staticNodes(p) {
  const m = p.e.m;
  const nodes = [];
  for (let i = 1; i <= p.count(0); i++) {
    nodes.push({
      id: p.getText(m._EN_getnodeid, i),
      type: p.getInt(m._EN_getnodetype, i),
      values: NODE_CODES.map((c) => p.nodeValue(i, c)),
      coord: pairOf(p, m._EN_getcoord, i),
      comment: p.getText(m._EN_getcomment, 0, i),
      tag: p.getText(m._EN_gettag, 0, i),
      demands: demandsOf(p, i),
    });
  }
  return nodes;
}

function staticLinks(p) {
  const m = p.e.m;
  const links = [];
  for (let i = 1; i <= p.count(2); i++) {
    const link = { id: p.getText(m._EN_getlinkid, i), type: p.getInt(m._EN_getlinktype, i) };
    const code = m._EN_getlinknodes(p.ph, i, p.e.ptr(0), p.e.ptr(1));
    link.nodes = code === 0 ? [p.e.intAt(0), p.e.intAt(1)] : { code };
    link.values = LINK_CODES.map((c) => p.linkValue(i, c));
    const nv = p.getInt(m._EN_getvertexcount, i);
    link.vertices = typeof nv === "number" ? Array.from({ length: nv }, (_, k) => pairOf(p, m._EN_getvertex, i, k + 1)) : nv;
    link.comment = p.getText(m._EN_getcomment, 1, i);
    link.tag = p.getText(m._EN_gettag, 1, i);
    if (link.type === EN_PUMP) link.pump = [p.getInt(m._EN_getpumptype, i), p.getInt(m._EN_getheadcurveindex, i)];
    links.push(link);
  }
  return links;
}

function staticPatterns(p) {
  const m = p.e.m;
  const patterns = [];
  for (let i = 1; i <= p.count(3); i++) {
    const n = p.getInt(m._EN_getpatternlen, i);
    patterns.push({
      id: p.getText(m._EN_getpatternid, i),
      comment: p.getText(m._EN_getcomment, 2, i),
      factors: typeof n === "number" ? Array.from({ length: n }, (_, k) => p.getDouble(m._EN_getpatternvalue, i, k + 1)) : n,
    });
  }
  return patterns;
}

function staticCurves(p) {
  const m = p.e.m;
  const curves = [];
  for (let i = 1; i <= p.count(4); i++) {
    const n = p.getInt(m._EN_getcurvelen, i);
    curves.push({
      id: p.getText(m._EN_getcurveid, i),
      comment: p.getText(m._EN_getcomment, 3, i),
      type: p.getInt(m._EN_getcurvetype, i),
      points: typeof n === "number" ? Array.from({ length: n }, (_, k) => pairOf(p, m._EN_getcurvevalue, i, k + 1)) : n,
    });
  }
  return curves;
}

function staticControls(p) {
  const m = p.e.m;
  const e = p.e;
  const controls = [];
  for (let i = 1; i <= p.count(5); i++) {
    const code = m._EN_getcontrol(p.ph, i, e.ptr(0), e.ptr(1), e.ptr(2), e.ptr(3), e.ptr(4));
    controls.push({
      control: code === 0 ? [e.intAt(0), e.intAt(1), e.doubleAt(2), e.intAt(3), e.doubleAt(4)] : { code },
      enabled: p.getInt(m._EN_getcontrolenabled, i),
    });
  }
  return controls;
}

function actionsOf(p, fn, rule, n) {
  const e = p.e;
  const actions = [];
  for (let a = 1; a <= n; a++) {
    const code = fn(p.ph, rule, a, e.ptr(0), e.ptr(1), e.ptr(2));
    actions.push(code === 0 ? [e.intAt(0), e.intAt(1), e.doubleAt(2)] : { code });
  }
  return actions;
}

function staticRules(p) {
  const m = p.e.m;
  const e = p.e;
  const rules = [];
  for (let i = 1; i <= p.count(6); i++) {
    const rule = { id: p.getText(m._EN_getruleID, i) };
    const code = m._EN_getrule(p.ph, i, e.ptr(0), e.ptr(1), e.ptr(2), e.ptr(3));
    if (code !== 0) {
      rule.rule = { code };
      rules.push(rule);
      continue;
    }
    const [nPremises, nThen, nElse] = [e.intAt(0), e.intAt(1), e.intAt(2)];
    rule.rule = [nPremises, nThen, nElse, e.doubleAt(3)];
    rule.enabled = p.getInt(m._EN_getruleenabled, i);
    rule.premises = [];
    for (let k = 1; k <= nPremises; k++) {
      const c = m._EN_getpremise(p.ph, i, k, e.ptr(0), e.ptr(1), e.ptr(2), e.ptr(3), e.ptr(4), e.ptr(5), e.ptr(6));
      rule.premises.push(c === 0 ? [e.intAt(0), e.intAt(1), e.intAt(2), e.intAt(3), e.intAt(4), e.intAt(5), e.doubleAt(6)] : { code: c });
    }
    rule.then = actionsOf(p, m._EN_getthenaction, i, nThen);
    rule.else = actionsOf(p, m._EN_getelseaction, i, nElse);
    rules.push(rule);
  }
  return rules;
}

function qualInfoOf(p) {
  const e = p.e;
  e.clearText(0);
  e.clearText(1);
  const code = e.m._EN_getqualinfo(p.ph, e.ptr(0), e.text[0], e.text[1], e.ptr(1));
  return code === 0 ? [e.intAt(0), e.textAt(0), e.textAt(1), e.intAt(1)] : { code };
}

function runStatic(engine, file, cmh) {
  const p = new Project(engine);
  const doc = base("static", file, cmh);
  try {
    if (!openInto(p, doc, cmh)) return doc;
    const m = engine.m;
    doc.title = titleOf(p);
    doc.counts = [0, 1, 2, 3, 4, 5, 6].map((c) => p.getInt(m._EN_getcount, c));
    doc.flowUnits = p.getInt(m._EN_getflowunits);
    const dm = m._EN_getdemandmodel(p.ph, engine.ptr(0), engine.ptr(1), engine.ptr(2), engine.ptr(3));
    doc.demandModel = dm === 0 ? [engine.intAt(0), engine.doubleAt(1), engine.doubleAt(2), engine.doubleAt(3)] : { code: dm };
    doc.qualInfo = qualInfoOf(p);
    doc.optionCodes = OPTION_CODES;
    doc.options = OPTION_CODES.map((c) => p.getDouble(m._EN_getoption, c));
    doc.timeCodes = TIME_CODES;
    doc.times = TIME_CODES.map((c) => p.timeParam(c));
    doc.nodeCodes = NODE_CODES;
    doc.nodes = staticNodes(p);
    doc.linkCodes = LINK_CODES;
    doc.links = staticLinks(p);
    doc.patterns = staticPatterns(p);
    doc.curves = staticCurves(p);
    doc.controls = staticControls(p);
    doc.rules = staticRules(p);
    return doc;
  } finally {
    doc.error = p.firstError;
    p.delete();
  }
}

// Ids, types and the tank and pump index lists that label the per-step arrays.
function describeElements(p, doc) {
  const m = p.e.m;
  const nNodes = p.count(0);
  const nLinks = p.count(2);
  doc.nodeIds = [];
  doc.nodeTypes = [];
  doc.tanks = [];
  for (let i = 1; i <= nNodes; i++) {
    doc.nodeIds.push(p.getText(m._EN_getnodeid, i));
    const type = p.getInt(m._EN_getnodetype, i);
    doc.nodeTypes.push(type);
    if (type === EN_TANK) doc.tanks.push(i);
  }
  doc.linkIds = [];
  doc.linkTypes = [];
  doc.pumps = [];
  for (let i = 1; i <= nLinks; i++) {
    doc.linkIds.push(p.getText(m._EN_getlinkid, i));
    const type = p.getInt(m._EN_getlinktype, i);
    doc.linkTypes.push(type);
    if (type === EN_PUMP) doc.pumps.push(i);
  }
  doc.reportStart = p.timeParam(EN_REPORTSTART);
  doc.reportStep = p.timeParam(EN_REPORTSTEP);
  doc.duration = p.timeParam(EN_DURATION);
}

function isReportTime(doc, t) {
  return t >= doc.reportStart && doc.reportStep > 0 && (t - doc.reportStart) % doc.reportStep === 0;
}

// One array per quantity, a refused getter gives NaN (written as null).
function sample(p, getter, indices, code) {
  const values = new Array(indices.length);
  for (let k = 0; k < indices.length; k++) {
    const v = getter.call(p, indices[k], code);
    values[k] = typeof v === "number" || typeof v === "string" ? v : NaN;
  }
  return values;
}

const NODE_QUANTITIES = { head: 10, pressure: 11, demand: 9, fullDemand: 32, demandFlow: 31, demandDeficit: 27, leakageFlow: 30, emitterFlow: 29 };
const TANK_QUANTITIES = { level: 8, volume: 24 };
const LINK_QUANTITIES = { flow: 8, velocity: 9, headloss: 10, status: 11, setting: 12, leakage: 28 };
const PUMP_QUANTITIES = { energy: 13, efficiency: 17, state: 16 };

function sampleGroup(p, getter, indices, quantities) {
  const group = {};
  for (const [name, code] of Object.entries(quantities)) group[name] = sample(p, getter, indices, code);
  return group;
}

// The statistics that change from step to step (EN_getstatistic 5, 6, 7).
function systemStatistics(p) {
  const value = (code) => {
    const v = p.getDouble(p.e.m._EN_getstatistic, code);
    return typeof v === "number" || typeof v === "string" ? v : NaN;
  };
  return { deficientNodes: value(5), demandReduction: value(6), leakageLoss: value(7) };
}

function hydraulicReport(p, doc, t, allNodes, allLinks) {
  return {
    t,
    node: sampleGroup(p, p.nodeValue, allNodes, NODE_QUANTITIES),
    tank: sampleGroup(p, p.nodeValue, doc.tanks, TANK_QUANTITIES),
    link: sampleGroup(p, p.linkValue, allLinks, LINK_QUANTITIES),
    pump: sampleGroup(p, p.linkValue, doc.pumps, PUMP_QUANTITIES),
    system: systemStatistics(p),
  };
}

function indexRange(n) {
  return Array.from({ length: n }, (_, k) => k + 1);
}

function runHydraulics(engine, file, cmh, kw) {
  const p = new Project(engine);
  const doc = base("hydraulics", file, cmh);
  try {
    if (!openInto(p, doc, cmh, kw)) return doc;
    const m = engine.m;
    describeElements(p, doc);
    const allNodes = indexRange(doc.nodeIds.length);
    const allLinks = indexRange(doc.linkIds.length);
    doc.openH = p.note(m._EN_openH(p.ph));
    if (doc.openH >= 100) return doc;
    doc.initH = p.note(m._EN_initH(p.ph, 0));
    doc.steps = [];
    doc.reports = [];
    if (doc.initH < 100) {
      for (;;) {
        const runCode = p.note(m._EN_runH(p.ph, engine.ptr(0)));
        const t = engine.intAt(0);
        if (runCode < 100 && isReportTime(doc, t)) doc.reports.push(hydraulicReport(p, doc, t, allNodes, allLinks));
        const nextCode = runCode >= 100 ? 0 : p.note(m._EN_nextH(p.ph, engine.ptr(0)));
        const tstep = runCode >= 100 ? 0 : engine.intAt(0);
        doc.steps.push([t, runCode, tstep, nextCode]);
        if (runCode >= 100 || nextCode >= 100 || tstep <= 0) break;
      }
    }
    doc.statistics = [0, 1, 2, 3, 4, 5, 6, 7].map((c) => p.getDouble(m._EN_getstatistic, c));
    doc.closeH = p.note(m._EN_closeH(p.ph));
    return doc;
  } finally {
    doc.error = p.firstError;
    p.delete();
  }
}

function setQualityType(p, mode) {
  const m = p.e.m;
  const set = (type, chem, units, trace) =>
    p.e.withString(chem, (c) => p.e.withString(units, (u) => p.e.withString(trace, (tr) => m._EN_setqualtype(p.ph, type, c, u, tr))));
  if (mode.kind === "age") return set(2, "", "", "");
  if (mode.kind === "trace") return set(3, "", "", mode.node);
  if (mode.kind === "chem") return set(1, "Chemical", "mg/L", "");
  return 0;
}

function runQuality(engine, file, cmh, mode, kw, concurrent = false) {
  const p = new Project(engine);
  const doc = base("quality", file, cmh);
  doc.qualityType = mode.kind === "trace" ? `trace ${mode.node}` : mode.kind;
  try {
    if (!openInto(p, doc, cmh, kw)) return doc;
    const m = engine.m;
    describeElements(p, doc);
    delete doc.tanks;
    delete doc.pumps;
    delete doc.nodeTypes;
    delete doc.linkTypes;
    const allNodes = indexRange(doc.nodeIds.length);
    const allLinks = indexRange(doc.linkIds.length);
    if (concurrent) {
      doc.openH = p.note(m._EN_openH(p.ph));
      if (doc.openH >= 100) return doc;
    } else {
      doc.solveH = p.note(m._EN_solveH(p.ph));
      if (doc.solveH >= 100) return doc;
    }
    doc.setQualType = p.note(setQualityType(p, mode));
    if (doc.setQualType >= 100) return doc;
    doc.qualInfo = qualInfoOf(p);
    doc.openQ = p.note(m._EN_openQ(p.ph));
    if (doc.openQ >= 100) return doc;
    if (concurrent) doc.initH = p.note(m._EN_initH(p.ph, 0));
    doc.initQ = p.note(m._EN_initQ(p.ph, 0));
    doc.steps = [];
    doc.reports = [];
    if (doc.initQ < 100 && (doc.initH ?? 0) < 100) {
      for (;;) {
        if (concurrent && p.note(m._EN_runH(p.ph, engine.ptr(0))) >= 100) break;
        const runCode = p.note(m._EN_runQ(p.ph, engine.ptr(0)));
        const t = engine.intAt(0);
        if (runCode < 100 && isReportTime(doc, t)) {
          doc.reports.push({
            t,
            node: { quality: sample(p, p.nodeValue, allNodes, 12) },
            link: { quality: sample(p, p.linkValue, allLinks, 14) },
          });
        }
        if (concurrent && runCode < 100 && p.note(m._EN_nextH(p.ph, engine.ptr(0))) >= 100) break;
        const nextCode = runCode >= 100 ? 0 : p.note(m._EN_nextQ(p.ph, engine.ptr(0)));
        const tstep = runCode >= 100 ? 0 : engine.intAt(0);
        doc.steps.push([t, runCode, tstep, nextCode]);
        if (runCode >= 100 || nextCode >= 100 || tstep <= 0) break;
      }
    }
    doc.massBalance = p.getDouble(m._EN_getstatistic, EN_MASSBALANCE);
    doc.closeQ = p.note(m._EN_closeQ(p.ph));
    if (concurrent) doc.closeH = p.note(m._EN_closeH(p.ph));
    return doc;
  } finally {
    doc.error = p.firstError;
    p.delete();
  }
}

// Like quality, but advances with EN_stepQ (EN_nextQ with --next) and samples every step whose
// time is within [from, to] (seconds): "steps": [[t, EN_runQ code, tleft or tstep, EN_stepQ or
// EN_nextQ code], ...], "samples":
// [{"t", "node": {"quality"}, "link": {"quality"}}]. For following a difference step by step.
function runQualitySteps(engine, file, cmh, mode, from, to, next) {
  const p = new Project(engine);
  const doc = base("qualitysteps", file, cmh);
  doc.qualityType = mode.kind === "trace" ? `trace ${mode.node}` : mode.kind;
  try {
    if (!openInto(p, doc, cmh, false)) return doc;
    const m = engine.m;
    describeElements(p, doc);
    for (const key of ["tanks", "pumps", "nodeTypes", "linkTypes"]) delete doc[key];
    const allNodes = indexRange(doc.nodeIds.length);
    const allLinks = indexRange(doc.linkIds.length);
    doc.solveH = p.note(m._EN_solveH(p.ph));
    if (doc.solveH >= 100) return doc;
    doc.setQualType = p.note(setQualityType(p, mode));
    if (doc.setQualType >= 100) return doc;
    doc.openQ = p.note(m._EN_openQ(p.ph));
    if (doc.openQ >= 100) return doc;
    doc.initQ = p.note(m._EN_initQ(p.ph, 0));
    doc.steps = [];
    doc.samples = [];
    if (doc.initQ >= 100) return doc;
    for (;;) {
      const runCode = p.note(m._EN_runQ(p.ph, engine.ptr(0)));
      const t = engine.intAt(0);
      if (runCode < 100 && t >= from && t <= to) {
        doc.samples.push({
          t,
          node: { quality: sample(p, p.nodeValue, allNodes, 12) },
          link: { quality: sample(p, p.linkValue, allLinks, 14) },
        });
      }
      const advance = next ? m._EN_nextQ : m._EN_stepQ;
      const stepCode = runCode >= 100 ? 0 : p.note(advance(p.ph, engine.ptr(0)));
      const tleft = runCode >= 100 ? 0 : engine.intAt(0);
      doc.steps.push([t, runCode, tleft, stepCode]);
      if (runCode >= 100 || stepCode >= 100 || tleft <= 0 || t >= to) break;
    }
    doc.closeQ = p.note(m._EN_closeQ(p.ph));
    return doc;
  } finally {
    doc.error = p.firstError;
    p.delete();
  }
}

// A scripted sequence of toolkit calls on one project, each answered by one entry of "results":
//   ["open", hostPath], ["init", flowUnits, headlossFormula], ["close"] -> code
//   ["addnode", id, type], ["addlink", id, type, fromId, toId] -> code
//   ["deletenode", index, actionCode], ["deletelink", index, actionCode] -> code
//   ["addcontrol", type, linkIndex, setting, nodeIndex, level] -> code
//   ["setlinktype", index, type, actionCode] -> [code, the link's index after]
//   ["setnodeid", index, id], ["setlinkid", index, id] -> code
//   ["ids"] -> [[[id, index found for it, type] of each node], [[id, index found, type, node1,
//       node2] of each link], the count of simple controls]
//   ["setnode", index, code, value], ["setlink", index, code, value], ["setoption", code, value],
//   ["settime", code, seconds], ["setflowunits", units], ["setreport", text],
//   ["setqualtype", type, chemName, chemUnits, traceNodeId] -> code
//   ["getlink", index, code], ["getnode", index, code], ["getoption", code], ["gettime", code],
//   ["getcount", code], ["getresultindex", type, index], ["getcurvetype", index],
//   ["getstatistic", code] -> value or {code}
//   ["addcurve", id], ["setcurve", index, [x, ...], [y, ...], nPoints] -> code
//   ["getcurvelen", index] -> value or {code}
//   ["getdemandmodel"] -> [type, pmin, preq, pexp] or {code}
//   ["solveH"], ["solveQ"], ["openH"], ["initH", flag], ["closeH"], ["saveH"], ["openQ"],
//   ["initQ", flag], ["closeQ"] -> code
//   ["runH"], ["nextH"], ["runQ"], ["nextQ"] -> [code, time or step]
//   ["timetonextevent"] -> [code, eventType, duration, elementIndex]
//   ["loopH", reads], ["loopQ", reads] -> the steps of a run already opened and initialised, each
//       [t, run code, [reads' results], step, next code, [reads' results]], EN_runH (EN_runQ) then
//       EN_nextH (EN_nextQ) until a code >= 100 or a step of 0; `reads` are calls as above
//   ["save"] -> {code, lines}: the saved file's [PUMPS] lines
//   ["savereopen"] -> {code, reopen, controls}: EN_saveinpfile's code, then EN_open's on the saved
//       file in a project of its own and that project's simple controls, each as getcontrol gives
//   ["getcontrol", index] -> [code, type, link, setting, node, level] ([code] on failure)
//   ["setcontrol", index, type, link, setting, node, level] -> code
// The command's document: {"command": "calls", "results": [...]}.
function runCalls(engine, calls) {
  const p = new Project(engine);
  const m = engine.m;
  const doc = { command: "calls", results: [] };
  const withText = (value, body) => p.e.withString(value, body);
  const stepped = (fn) => {
    const code = fn(p.ph, p.e.ptr(0));
    return [code, p.e.intAt(0)];
  };
  const handlers = {
    open: (path) => p.open(path),
    init: (units, formula) => withText("/dev/null", (r) => withText("", (o) => m._EN_init(p.ph, r, o, units, formula))),
    close: () => m._EN_close(p.ph),
    addnode: (id, type) => withText(id, (s) => m._EN_addnode(p.ph, s, type, p.e.ptr(0))),
    addlink: (id, type, from, to) =>
      withText(id, (s) => withText(from, (f) => withText(to, (t) => m._EN_addlink(p.ph, s, type, f, t, p.e.ptr(0))))),
    deletenode: (index, action) => m._EN_deletenode(p.ph, index, action),
    deletelink: (index, action) => m._EN_deletelink(p.ph, index, action),
    addcontrol: (type, link, setting, node, level) =>
      m._EN_addcontrol(p.ph, type, link, setting, node, level, p.e.ptr(0)),
    setlinktype: (index, type, action) => {
      m.setValue(p.e.ptr(0), index, "i32");
      const code = m._EN_setlinktype(p.ph, p.e.ptr(0), type, action);
      return [code, p.e.intAt(0)];
    },
    setnodeid: (index, id) => withText(id, (s) => m._EN_setnodeid(p.ph, index, s)),
    setlinkid: (index, id) => withText(id, (s) => m._EN_setlinkid(p.ph, index, s)),
    ids: () => {
      const idOf = (getId, getIndex, i) => {
        const id = p.getText(getId, i);
        const found = withText(id, (s) => p.getInt(getIndex, s));
        return [id, typeof found === "number" ? found : 0];
      };
      const nodes = [];
      for (let i = 1; i <= p.count(0); i++)
        nodes.push([...idOf(m._EN_getnodeid, m._EN_getnodeindex, i), p.getInt(m._EN_getnodetype, i)]);
      const links = [];
      for (let k = 1; k <= p.count(2); k++) {
        const ends = m._EN_getlinknodes(p.ph, k, p.e.ptr(1), p.e.ptr(2)) === 0 ? [p.e.intAt(1), p.e.intAt(2)] : [0, 0];
        links.push([...idOf(m._EN_getlinkid, m._EN_getlinkindex, k), p.getInt(m._EN_getlinktype, k), ...ends]);
      }
      return [nodes, links, p.count(5)];
    },
    setnode: (index, code, value) => m._EN_setnodevalue(p.ph, index, code, value),
    setlink: (index, code, value) => m._EN_setlinkvalue(p.ph, index, code, value),
    setoption: (code, value) => m._EN_setoption(p.ph, code, value),
    settime: (code, value) => m._EN_settimeparam(p.ph, code, value),
    setflowunits: (units) => m._EN_setflowunits(p.ph, units),
    setreport: (text) => withText(text, (s) => m._EN_setreport(p.ph, s)),
    setqualtype: (type, chem, units, trace) =>
      withText(chem, (c) => withText(units, (u) => withText(trace, (t) => m._EN_setqualtype(p.ph, type, c, u, t)))),
    getlink: (index, code) => p.linkValue(index, code),
    getnode: (index, code) => p.nodeValue(index, code),
    getoption: (code) => p.getDouble(m._EN_getoption, code),
    gettime: (code) => p.timeParam(code),
    getcount: (code) => p.getInt(m._EN_getcount, code),
    getresultindex: (type, index) => p.getInt(m._EN_getresultindex, type, index),
    getcurvetype: (index) => p.getInt(m._EN_getcurvetype, index),
    addcurve: (id) => withText(id, (s) => m._EN_addcurve(p.ph, s)),
    setcurve: (index, xs, ys, n) => {
      // Room for at least one number each, so that zero points still pass real addresses.
      const x = m._malloc(8 * Math.max(1, xs.length));
      const y = m._malloc(8 * Math.max(1, ys.length));
      try {
        xs.forEach((v, i) => m.setValue(x + 8 * i, v, "double"));
        ys.forEach((v, i) => m.setValue(y + 8 * i, v, "double"));
        return m._EN_setcurve(p.ph, index, x, y, n);
      } finally {
        m._free(x);
        m._free(y);
      }
    },
    getcurvelen: (index) => p.getInt(m._EN_getcurvelen, index),
    getstatistic: (code) => p.getDouble(m._EN_getstatistic, code),
    getdemandmodel: () => {
      const code = m._EN_getdemandmodel(p.ph, p.e.ptr(0), p.e.ptr(1), p.e.ptr(2), p.e.ptr(3));
      return code === 0 ? [p.e.intAt(0), p.e.doubleAt(1), p.e.doubleAt(2), p.e.doubleAt(3)] : { code };
    },
    solveH: () => m._EN_solveH(p.ph),
    solveQ: () => m._EN_solveQ(p.ph),
    openH: () => m._EN_openH(p.ph),
    initH: (flag) => m._EN_initH(p.ph, flag),
    closeH: () => m._EN_closeH(p.ph),
    saveH: () => m._EN_saveH(p.ph),
    openQ: () => m._EN_openQ(p.ph),
    initQ: (flag) => m._EN_initQ(p.ph, flag),
    closeQ: () => m._EN_closeQ(p.ph),
    runH: () => stepped(m._EN_runH),
    nextH: () => stepped(m._EN_nextH),
    runQ: () => stepped(m._EN_runQ),
    nextQ: () => stepped(m._EN_nextQ),
    timetonextevent: () => {
      const code = m._EN_timetonextevent(p.ph, p.e.ptr(0), p.e.ptr(1), p.e.ptr(2));
      return [code, p.e.intAt(0), p.e.intAt(1), p.e.intAt(2)];
    },
    loopH: (reads) => loop(m._EN_runH, m._EN_nextH, reads),
    loopQ: (reads) => loop(m._EN_runQ, m._EN_nextQ, reads),
    save: () => {
      const code = withText("/saved.inp", (s) => m._EN_saveinpfile(p.ph, s));
      if (code !== 0) return { code, lines: [] };
      const text = new TextDecoder().decode(engine.ws.readFile("/saved.inp", "binary"));
      return { code, lines: sectionLines(text, "[PUMPS]") };
    },
    savereopen: () => {
      const code = withText("/saved.inp", (s) => m._EN_saveinpfile(p.ph, s));
      if (code !== 0) return { code, reopen: null, controls: [] };
      const other = new Project(engine);
      try {
        const reopen = withText("/saved.inp", (inp) =>
          withText("/dev/null", (rpt) => withText("", (out) => m._EN_open(other.ph, inp, rpt, out))),
        );
        const controls = [];
        for (let i = 1; reopen < 100 && i <= other.count(5); i++) controls.push(controlOf(other, i));
        return { code, reopen, controls };
      } finally {
        other.delete();
      }
    },
    getcontrol: (index) => controlOf(p, index),
    setcontrol: (index, type, link, setting, node, level) =>
      m._EN_setcontrol(p.ph, index, type, link, setting, node, level),
  };
  const perform = ([name, ...args]) => {
    if (!handlers[name]) throw new UsageError(`unknown call '${name}'`);
    return handlers[name](...args);
  };
  const loop = (run, next, reads) => {
    const rows = [];
    for (;;) {
      const [runCode, t] = stepped(run);
      const row = [t, runCode, reads.map(perform)];
      rows.push(row);
      if (runCode >= 100) break;
      const [nextCode, step] = stepped(next);
      row.push(step, nextCode, reads.map(perform));
      if (nextCode >= 100 || step <= 0) break;
    }
    return rows;
  };
  try {
    for (const call of calls) doc.results.push(perform(call));
    return doc;
  } finally {
    p.delete();
  }
}

const PERIOD_NODE_QUANTITIES = { demand: 9, demandFlow: 31, emitterFlow: 29, leakageFlow: 30, head: 10 };
const PERIOD_LINK_QUANTITIES = { flow: 8, status: 11, setting: 12 };

function runPeriods(engine, file, cmh) {
  const p = new Project(engine);
  const doc = base("periods", file, cmh);
  try {
    if (!openInto(p, doc, cmh)) return doc;
    const m = engine.m;
    describeElements(p, doc);
    for (const key of ["tanks", "pumps", "nodeTypes", "linkTypes"]) delete doc[key];
    const allNodes = indexRange(doc.nodeIds.length);
    const allLinks = indexRange(doc.linkIds.length);
    doc.openH = p.note(m._EN_openH(p.ph));
    if (doc.openH >= 100) return doc;
    doc.initH = p.note(m._EN_initH(p.ph, 0));
    doc.periods = [];
    if (doc.initH < 100) {
      for (;;) {
        const runCode = p.note(m._EN_runH(p.ph, engine.ptr(0)));
        if (runCode >= 100) break;
        const period = {
          t: engine.intAt(0),
          length: 0,
          node: sampleGroup(p, p.nodeValue, allNodes, PERIOD_NODE_QUANTITIES),
          link: sampleGroup(p, p.linkValue, allLinks, PERIOD_LINK_QUANTITIES),
        };
        const nextCode = p.note(m._EN_nextH(p.ph, engine.ptr(0)));
        period.length = engine.intAt(0);
        doc.periods.push(period);
        if (nextCode >= 100 || period.length <= 0) break;
      }
    }
    doc.closeH = p.note(m._EN_closeH(p.ph));
    return doc;
  } finally {
    doc.error = p.firstError;
    p.delete();
  }
}

// The data lines of a saved file's [PUMPS] section, blanks squeezed.
// A simple control as [code, type, link, setting, node, level], [code] when refused.
function controlOf(p, index) {
  const e = p.e;
  const code = e.m._EN_getcontrol(p.ph, index, e.ptr(0), e.ptr(1), e.ptr(2), e.ptr(3), e.ptr(4));
  return code === 0 ? [code, e.intAt(0), e.intAt(1), e.doubleAt(2), e.intAt(3), e.doubleAt(4)] : [code];
}

// The lines of one section of an input file's text, their words joined by single spaces.
function sectionLines(text, section) {
  const lines = [];
  let inside = false;
  for (const raw of text.split(/\r?\n/)) {
    const line = raw.trim();
    if (line.startsWith("[")) inside = line.toUpperCase() === section;
    else if (inside && line !== "" && !line.startsWith(";")) lines.push(line.split(/\s+/).join(" "));
  }
  return lines;
}

// Cubic feet per second in each flow unit (EN_FlowUnits order) and feet per metre.
const FLOW_PER_CFS = [1.0, 448.831, 0.64632, 0.5382, 1.9837, 28.317, 1699.0, 2.4466, 101.94, 2446.6, 0.028317];
const M_PER_FT = 0.3048;
const STATUS_CLOSED = 2;
const STATUS_OPEN = 3;

// Writes the solved periods in the layout of our hydraulics file (internal units, float32).
function runHydFile(engine, file, out, duration) {
  const p = new Project(engine);
  const doc = base("hydfile", file, false);
  try {
    if (!openInto(p, doc, false)) return doc;
    const m = engine.m;
    if (duration !== undefined) p.note(m._EN_settimeparam(p.ph, EN_DURATION, duration));
    const nodes = p.count(0);
    const links = p.count(2);
    let pumps = 0;
    let valves = 0;
    for (let k = 1; k <= links; k++) {
      const type = p.getInt(m._EN_getlinktype, k);
      if (type === EN_PUMP) pumps++;
      else if (type > EN_PUMP) valves++;
    }
    const flowUnits = p.getInt(m._EN_getflowunits);
    const qcf = FLOW_PER_CFS[flowUnits];
    const hcf = flowUnits < 5 ? 1.0 : M_PER_FT;
    const chunks = [];
    const header = new DataView(new ArrayBuffer(36));
    "VELTOHYD".split("").forEach((ch, i) => header.setUint8(i, ch.charCodeAt(0)));
    [1, nodes, links, p.count(1), pumps, valves, p.timeParam(EN_DURATION)].forEach((v, i) => header.setInt32(8 + 4 * i, v, true));
    chunks.push(new Uint8Array(header.buffer));
    doc.periods = 0;
    if (p.note(m._EN_openH(p.ph)) >= 100) return doc;
    if (p.note(m._EN_initH(p.ph, 0)) < 100) {
      for (;;) {
        if (p.note(m._EN_runH(p.ph, engine.ptr(0))) >= 100) break;
        const t = engine.intAt(0);
        const view = new DataView(new ArrayBuffer(8 + 4 * (2 * nodes + 3 * links)));
        let at = 8;
        const put = (v) => {
          view.setFloat32(at, v, true);
          at += 4;
        };
        for (let i = 1; i <= nodes; i++) put(p.nodeValue(i, 9) / qcf);
        for (let i = 1; i <= nodes; i++) put(p.nodeValue(i, 10) / hcf);
        for (let k = 1; k <= links; k++) put(p.linkValue(k, 8) / qcf);
        for (let k = 1; k <= links; k++) {
          view.setInt32(at, p.linkValue(k, 11) > 0 ? STATUS_OPEN : STATUS_CLOSED, true);
          at += 4;
        }
        for (let k = 1; k <= links; k++) put(p.linkValue(k, 12));
        const nextCode = p.note(m._EN_nextH(p.ph, engine.ptr(0)));
        const length = engine.intAt(0);
        view.setInt32(0, t, true);
        view.setInt32(4, length, true);
        chunks.push(new Uint8Array(view.buffer));
        doc.periods++;
        if (nextCode >= 100 || length <= 0) break;
      }
    }
    p.note(m._EN_closeH(p.ph));
    writeFileSync(out, Buffer.concat(chunks));
    return doc;
  } finally {
    doc.error = p.firstError;
    p.delete();
  }
}

// Times the quality run alone (EN_openQ to EN_closeQ) over hydraulics solved once.
function runTimeQuality(engine, file, repeats, mode, duration) {
  const p = new Project(engine);
  const doc = base("timequality", file, false);
  try {
    if (!openInto(p, doc, false)) return doc;
    const m = engine.m;
    if (duration !== undefined) p.note(m._EN_settimeparam(p.ph, EN_DURATION, duration));
    if (p.note(m._EN_solveH(p.ph)) >= 100) return doc;
    if (p.note(setQualityType(p, mode)) >= 100) return doc;
    doc.milliseconds = [];
    for (let r = 0; r < repeats; r++) {
      const start = process.hrtime.bigint();
      p.note(m._EN_openQ(p.ph));
      p.note(m._EN_initQ(p.ph, 0));
      for (;;) {
        if (p.note(m._EN_runQ(p.ph, engine.ptr(0))) >= 100) break;
        if (p.note(m._EN_nextQ(p.ph, engine.ptr(0))) >= 100 || engine.intAt(0) <= 0) break;
      }
      p.note(m._EN_closeQ(p.ph));
      doc.milliseconds.push(Number(process.hrtime.bigint() - start) / 1e6);
    }
    return doc;
  } finally {
    doc.error = p.firstError;
    p.delete();
  }
}

// The formatted report of a hydraulic run: EN_solveH, EN_saveH and EN_report into a report file
// named at EN_open, read back as its lines.
// With quality: then EN_openQ, EN_initQ with the save flag, EN_runQ/EN_nextQ to the end,
// EN_closeQ and EN_report again ("reportQ": its code).
function runReport(engine, file, quality) {
  const doc = base("report", file, false);
  const p = new Project(engine);
  const reportPath = "/model.rpt";
  try {
    doc.open = p.open(file, reportPath);
    doc.openMessage = engine.errorText(doc.open);
    if (doc.open < 100) {
      const m = engine.m;
      doc.solveH = p.note(m._EN_solveH(p.ph));
      doc.saveH = p.note(m._EN_saveH(p.ph));
      doc.report = p.note(m._EN_report(p.ph));
      if (quality) doc.reportQ = p.note(runSavedQuality(engine, p));
    }
    doc.error = p.firstError;
  } finally {
    p.delete();
  }
  let text = "";
  try {
    text = new TextDecoder("latin1").decode(engine.ws.readFile(reportPath, "binary"));
  } catch {
    text = "";
  }
  doc.lines = text.split("\n").map((l) => l.replace(/\r$/, ""));
  if (doc.lines.length && doc.lines[doc.lines.length - 1] === "") doc.lines.pop();
  return doc;
}

// A quality run that keeps its results for EN_report; the first failing code, or EN_report's.
function runSavedQuality(engine, p) {
  const m = engine.m;
  const steps = [() => m._EN_openQ(p.ph), () => m._EN_initQ(p.ph, 1)];
  for (const step of steps) {
    const code = step();
    if (code >= 100) return code;
  }
  for (;;) {
    const run = m._EN_runQ(p.ph, engine.ptr(0));
    if (run >= 100) return run;
    const next = m._EN_nextQ(p.ph, engine.ptr(0));
    if (next >= 100) return next;
    if (engine.intAt(0) <= 0) break;
  }
  const close = m._EN_closeQ(p.ph);
  return close >= 100 ? close : m._EN_report(p.ph);
}

// The multi-species engine's object kinds (MsxConstant) and its calls over one project.
const MSX_NODE = 0;
const MSX_LINK = 1;
const MSX_TANK = 2;
const MSX_SPECIES = 3;
const MSX_TERM = 4;
const MSX_PARAMETER = 5;
const MSX_CONSTANT = 6;
const MSX_PATTERN = 7;

// Opens the network and the model; returns the document so far and the project, or null when an
// open failed (its code is in the document).
function openMsx(engine, inp, msx, doc) {
  const m = engine.m;
  m._EN_createproject(engine.ptr(7));
  const ph = m.getValue(engine.ptr(7), "i32");
  engine.ws.writeFile("/model.inp", new Uint8Array(readFileSync(inp)));
  engine.ws.writeFile("/model.msx", new Uint8Array(readFileSync(msx)));
  const note = (code) => {
    if (code !== 0 && doc.error === 0) doc.error = code;
    return code;
  };
  doc.ENopen = note(
    engine.withString("/model.inp", (i) => engine.withString("/dev/null", (r) => engine.withString("", (o) => m._MSXENopen(ph, i, r, o)))),
  );
  if (doc.ENopen !== 0) return { ph, note, ok: false };
  doc.open = note(engine.withString("/model.msx", (f) => m._MSXopen(ph, f)));
  doc.openMessage = msxErrorText(engine, doc.open);
  return { ph, note, ok: doc.open === 0 };
}

function enCount(engine, ph, code) {
  return engine.m._EN_getcount(ph, code, engine.ptr(0)) === 0 ? engine.intAt(0) : 0;
}

function msxErrorText(engine, code) {
  engine.clearText(0);
  engine.m._MSXgeterror(code, engine.text[0], 255);
  return engine.textAt(0);
}

function msxInt(engine, fn, ...args) {
  const code = fn(...args, engine.ptr(0));
  return code === 0 ? engine.intAt(0) : { code };
}

function msxDouble(engine, fn, ...args) {
  const code = fn(...args, engine.ptr(0));
  return code === 0 ? engine.doubleAt(0) : { code };
}

function msxId(engine, type, index) {
  engine.clearText(1);
  const code = engine.m._MSXgetID(type, index, engine.text[1], 1023);
  return code === 0 ? engine.textAt(1) : { code };
}

// The parsed model as the getters give it.
function msxModel(engine, nodes, links) {
  const m = engine.m;
  const model = { counts: [] };
  for (let type = MSX_NODE; type <= MSX_PATTERN; type++) model.counts.push(msxInt(engine, m._MSXgetcount, type));
  const count = (type) => (typeof model.counts[type] === "number" ? model.counts[type] : 0);
  model.species = [];
  for (let i = 1; i <= count(MSX_SPECIES); i++) {
    engine.clearText(2);
    const code = m._MSXgetspecies(i, engine.ptr(0), engine.text[2], engine.ptr(1), engine.ptr(2));
    const species = { code, type: engine.intAt(0), units: engine.textAt(2), atol: engine.doubleAt(1), rtol: engine.doubleAt(2) };
    species.id = msxId(engine, MSX_SPECIES, i);
    species.idLen = msxInt(engine, m._MSXgetIDlen, MSX_SPECIES, i);
    model.species.push(species);
  }
  model.terms = [];
  for (let i = 1; i <= count(MSX_TERM); i++) model.terms.push(msxId(engine, MSX_TERM, i));
  model.constants = [];
  for (let i = 1; i <= count(MSX_CONSTANT); i++) model.constants.push({ id: msxId(engine, MSX_CONSTANT, i), value: msxDouble(engine, m._MSXgetconstant, i) });
  model.parameters = [];
  for (let i = 1; i <= count(MSX_PARAMETER); i++) {
    const node = [];
    for (let n = 1; n <= nodes; n++) node.push(msxDouble(engine, m._MSXgetparameter, MSX_NODE, n, i));
    const link = [];
    for (let k = 1; k <= links; k++) link.push(msxDouble(engine, m._MSXgetparameter, MSX_LINK, k, i));
    model.parameters.push({ id: msxId(engine, MSX_PARAMETER, i), node, link });
  }
  model.patterns = [];
  for (let i = 1; i <= count(MSX_PATTERN); i++) {
    const len = msxInt(engine, m._MSXgetpatternlen, i);
    const factors = [];
    for (let j = 1; typeof len === "number" && j <= len; j++) factors.push(msxDouble(engine, m._MSXgetpatternvalue, i, j));
    model.patterns.push({ id: msxId(engine, MSX_PATTERN, i), factors });
  }
  model.initNode = [];
  model.initLink = [];
  model.sources = [];
  for (let s = 1; s <= count(MSX_SPECIES); s++) {
    const row = [];
    const sources = [];
    for (let n = 1; n <= nodes; n++) {
      row.push(msxDouble(engine, m._MSXgetinitqual, MSX_NODE, n, s));
      const code = m._MSXgetsource(n, s, engine.ptr(0), engine.ptr(1), engine.ptr(2));
      const type = engine.intAt(0);
      if (code !== 0) sources.push({ node: n, code });
      else if (type >= 0) sources.push({ node: n, type, level: engine.doubleAt(1), pattern: engine.intAt(2) });
    }
    model.initNode.push(row);
    const linkRow = [];
    for (let k = 1; k <= links; k++) linkRow.push(msxDouble(engine, m._MSXgetinitqual, MSX_LINK, k, s));
    model.initLink.push(linkRow);
    model.sources.push(sources);
  }
  model.indexOfFirstSpecies = model.species.length
    ? engine.withString(typeof model.species[0].id === "string" ? model.species[0].id : "", (p) => msxInt(engine, m._MSXgetindex, MSX_SPECIES, p))
    : null;
  return model;
}

// Steps to the end; per step {t, tleft, code, node: [[per species] per node], link: [...]}.
// Every species at every node and link, as _MSXgetqual gives them now: {node, link}, [entity][species].
function msxValues(engine, nodes, links, species) {
  const m = engine.m;
  const read = (kind, count) => {
    const rows = [];
    for (let e = 1; e <= count; e++) {
      const row = [];
      for (let s = 1; s <= species; s++) row.push(m._MSXgetqual(kind, e, s, engine.ptr(2)) === 0 ? engine.doubleAt(2) : null);
      rows.push(row);
    }
    return rows;
  };
  return { node: read(MSX_NODE, nodes), link: read(MSX_LINK, links) };
}

function msxSteps(engine, nodes, links, species, note, record, every = 1) {
  const m = engine.m;
  const steps = [];
  for (let guard = 0; guard < 1000000; guard++) {
    const code = note(m._MSXstep(engine.ptr(0), engine.ptr(1)));
    const t = engine.doubleAt(0);
    const tleft = engine.doubleAt(1);
    const step = { t, tleft, code };
    const last = code !== 0 || !(tleft > 0);
    const { node, link } = msxValues(engine, nodes, links, species);
    if (record) {
      step.node = node;
      step.link = link;
    }
    if (last || (guard + 1) % every === 0) steps.push(step);
    if (last) break;
  }
  return steps;
}

function runMsx(engine, inp, msx, every = 1) {
  const doc = { command: "msx", file: inp, msx, ENopen: 0, open: 0, openMessage: "", error: 0 };
  const { ph, note, ok } = openMsx(engine, inp, msx, doc);
  const m = engine.m;
  try {
    if (!ok) return doc;
    const nodes = enCount(engine, ph, 0);
    const links = enCount(engine, ph, 2);
    doc.model = msxModel(engine, nodes, links);
    doc.nodeIds = [];
    doc.linkIds = [];
    for (let n = 1; n <= nodes; n++) doc.nodeIds.push(new Project.IdReader(engine, ph).node(n));
    for (let k = 1; k <= links; k++) doc.linkIds.push(new Project.IdReader(engine, ph).link(k));
    doc.solveH = note(m._MSXsolveH());
    if (doc.solveH !== 0) return doc;
    doc.init = note(m._MSXinit(1));
    if (doc.init !== 0) return doc;
    doc.initial = msxValues(engine, nodes, links, doc.model.species.length);
    doc.steps = msxSteps(engine, nodes, links, doc.model.species.length, note, true, every);
    doc.errorMessages = {};
    for (const step of doc.steps) if (step.code !== 0) doc.errorMessages[step.code] = msxErrorText(engine, step.code);
    return doc;
  } finally {
    doc.close = m._MSXclose();
    doc.ENclose = m._MSXENclose(ph);
    m._EN_deleteproject(ph);
  }
}

function runMsxTime(engine, inp, msx, repeats) {
  const doc = { command: "msxtime", file: inp, msx, ENopen: 0, open: 0, openMessage: "", error: 0, milliseconds: [] };
  const { ph, note, ok } = openMsx(engine, inp, msx, doc);
  const m = engine.m;
  try {
    if (!ok) return doc;
    const nodes = enCount(engine, ph, 0);
    const links = enCount(engine, ph, 2);
    const species = msxInt(engine, m._MSXgetcount, MSX_SPECIES);
    if (note(m._MSXsolveH()) !== 0) return doc;
    for (let r = 0; r < repeats; r++) {
      const start = process.hrtime.bigint();
      if (note(m._MSXinit(1)) !== 0) return doc;
      doc.steps = msxSteps(engine, nodes, links, species, note, false).length;
      doc.milliseconds.push(Number(process.hrtime.bigint() - start) / 1e6);
    }
    return doc;
  } finally {
    m._MSXclose();
    m._MSXENclose(ph);
    m._EN_deleteproject(ph);
  }
}

// Entity identifiers of the project MSXENopen opened.
Project.IdReader = class {
  constructor(engine, ph) {
    this.e = engine;
    this.ph = ph;
  }
  node(n) {
    this.e.clearText(1);
    return this.e.m._EN_getnodeid(this.ph, n, this.e.text[1]) === 0 ? this.e.textAt(1) : null;
  }
  link(k) {
    this.e.clearText(1);
    return this.e.m._EN_getlinkid(this.ph, k, this.e.text[1]) === 0 ? this.e.textAt(1) : null;
  }
};

class UsageError extends Error {}

function runCommand(engine, args) {
  const [command, file, ...flags] = args;
  if (command === "msx" || command === "msxtime") {
    if (flags.length < 1 || !file) throw new UsageError(`usage: ${command} <inp> <msx>${command === "msxtime" ? " <repeats>" : ""}`);
    if (command === "msx") {
      const at = flags.indexOf("--every");
      const every = at >= 0 ? Number(flags[at + 1]) : 1;
      if (!(Number.isInteger(every) && every >= 1)) throw new UsageError("--every takes a whole number of steps, 1 or more");
      return runMsx(engine, file, flags[0], every);
    }
    return runMsxTime(engine, file, flags[0], Number(flags[1] ?? 1));
  }
  if (command === "calls") return runCalls(engine, JSON.parse(file ?? "[]"));
  if (!file) throw new UsageError(`missing input file for '${command}'`);
  const cmh = flags.includes("--cmh");
  const kw = command !== "static" && cmh && flags.includes("--kw");
  const rest = flags.filter((f) => f !== "--cmh" && !(kw && f === "--kw"));
  if (command === "report") {
    const extra = flags.filter((f) => f !== "--quality");
    if (extra.length) throw new UsageError(`unknown option ${extra[0]} for 'report'`);
    return runReport(engine, file, flags.includes("--quality"));
  }
  if (command === "static" || command === "hydraulics" || command === "periods") {
    if (rest.length) throw new UsageError(`unknown option ${rest[0]} for '${command}'`);
    if (command === "periods") return runPeriods(engine, file, cmh);
    return command === "static" ? runStatic(engine, file, cmh) : runHydraulics(engine, file, cmh, kw);
  }
  const at = rest.indexOf("--duration");
  const duration = at >= 0 ? Number(rest[at + 1]) : undefined;
  if (at >= 0) rest.splice(at, 2);
  if (command === "hydfile") {
    if (rest.length !== 1) throw new UsageError("usage: hydfile <inp> <out> [--duration <s>]");
    return runHydFile(engine, file, rest[0], duration);
  }
  if (command === "timequality") {
    const repeats = Number(rest[0]);
    const modeArgs = rest.slice(1);
    let mode = { kind: "file" };
    if (modeArgs[0] === "--age") mode = { kind: "age" };
    else if (modeArgs[0] === "--chem") mode = { kind: "chem" };
    else if (modeArgs[0] === "--trace") mode = { kind: "trace", node: modeArgs[1] };
    if (!(repeats > 0)) throw new UsageError("usage: timequality <inp> <repeats> [mode]");
    return runTimeQuality(engine, file, repeats, mode, duration);
  }
  if (command === "qualitysteps") {
    const window = (flag, fallback) => {
      const i = rest.indexOf(flag);
      if (i < 0) return fallback;
      const value = Number(rest[i + 1]);
      rest.splice(i, 2);
      return value;
    };
    const from = window("--from", 0);
    const to = window("--to", Infinity);
    const next = rest.includes("--next");
    if (next) rest.splice(rest.indexOf("--next"), 1);
    let mode = { kind: "file" };
    if (rest[0] === "--age" && rest.length === 1) mode = { kind: "age" };
    else if (rest[0] === "--chem" && rest.length === 1) mode = { kind: "chem" };
    else if (rest[0] === "--trace" && rest.length === 2) mode = { kind: "trace", node: rest[1] };
    else if (rest.length) throw new UsageError(`bad qualitysteps options: ${rest.join(" ")}`);
    return runQualitySteps(engine, file, cmh, mode, from, to, next);
  }
  if (command === "quality") {
    const concurrent = rest.includes("--with-hydraulics");
    if (concurrent) rest.splice(rest.indexOf("--with-hydraulics"), 1);
    let mode = { kind: "file" };
    if (rest[0] === "--age" && rest.length === 1) mode = { kind: "age" };
    else if (rest[0] === "--chem" && rest.length === 1) mode = { kind: "chem" };
    else if (rest[0] === "--trace" && rest.length === 2) mode = { kind: "trace", node: rest[1] };
    else if (rest.length) throw new UsageError(`bad quality options: ${rest.join(" ")}`);
    return runQuality(engine, file, cmh, mode, kw, concurrent);
  }
  throw new UsageError(`unknown command '${command}'`);
}

// JSON with bare Infinity tokens (the stringifier would write null as for NaN): getters mark
// infinities with these strings, which become the bare tokens at the end.
function serialise(doc) {
  return JSON.stringify(doc).replaceAll('"__INF__"', "Infinity").replaceAll('"__NINF__"', "-Infinity");
}

function writeOut(text) {
  return new Promise((resolve, reject) => process.stdout.write(text + "\n", (err) => (err ? reject(err) : resolve())));
}

// The output of one invocation's arguments (a batch's too) as JSON text; `load(msx)` gives the
// engine's workspace.
async function runArguments(args, load) {
  if (args.length === 0) throw new UsageError("usage: reference_engine.mjs static|hydraulics|quality|periods|hydfile|timequality|batch|serve <inp> [options]");
  // A batch of multi-species commands loads the multi-species build (its first line decides).
  let batchLines = null;
  if (args[0] === "batch") batchLines = readFileSync(args[1] ?? 0, "utf8").split("\n").filter((l) => l.trim() !== "");
  const first = batchLines ? JSON.parse(batchLines[0] ?? "[]")[0] : args[0];
  const msxRun = first === "msx" || first === "msxtime";
  const engine = new Engine(await load(msxRun));
  if (batchLines) {
    const parts = [];
    for (const line of batchLines) parts.push(serialise(runCommand(engine, JSON.parse(line))));
    return "[" + parts.join(",\n") + "]";
  }
  return serialise(runCommand(engine, args));
}

// Runs invocations one after another for a caller that has many: each line on stdin is one
// invocation's arguments as a JSON array; each answer is one line on stdout, its output as one
// line of JSON, or "!" and the error that would have ended the invocation. Each invocation gets
// a fresh instance of its build, so that none sees memory or files another left; only the
// compiling of the binary, most of a short run's time, is done once per build.
async function serve() {
  const compiled = new Map();
  const load = async (msx) => {
    if (!compiled.has(msx)) compiled.set(msx, await WebAssembly.compile(readFileSync(wasmPathOf(msx))));
    return loadEngine(msx, compiled.get(msx));
  };
  const lines = createInterface({ input: process.stdin, crlfDelay: Infinity });
  for await (const line of lines) {
    if (line.trim() === "") continue;
    let answer;
    try {
      answer = (await runArguments(JSON.parse(line), load)).replaceAll("\n", "");
    } catch (err) {
      answer = "!" + (err instanceof UsageError ? err.message : err.stack || String(err)).replaceAll("\n", " | ");
    }
    await writeOut(answer);
  }
}

async function main() {
  const args = process.argv.slice(2);
  if (args[0] === "serve") return serve();
  await writeOut(await runArguments(args, (msx) => loadEngine(msx)));
}

main().catch((err) => {
  process.stderr.write(`reference_engine: ${err instanceof UsageError ? err.message : err.stack || err}\n`);
  process.exit(2);
});
