// The measuring loop shared by every peer runner (run-<peer>.mjs).
//
// Command line, the same as build/bench/tirn-match:
//   node --expose-gc run-<peer>.mjs --requests FILE.ndjson [--decisions OUT.bin] LIST...
// Prints one JSON line:
//   {"parse_ms", "memory_bytes", "requests", "blocked_count",
//    "all": {"median_ms", "p99_ms", "mean_ms"}}
// With --decisions it writes one byte per request, in input order
// (1 blocked, 0 not).
//
// What is measured:
// - parse_ms: wall time of building the engine from the list texts, which
//   are read into memory before the clock starts.
// - memory_bytes: how much more memory the process holds once the engine is
//   built: (heapUsed + external) after the build minus the same before it,
//   each read after two forced full collections (global.gc, hence
//   --expose-gc). "external" covers ArrayBuffers, typed arrays and
//   WebAssembly memory, where some engines keep their tables. The list
//   texts and the parsed requests are alive at both readings, so they cancel
//   out; whatever the engine keeps of the texts counts against it.
// - per request: wall time (process.hrtime.bigint) of one decision,
//   including turning the request's three texts into the engine's request
//   object, exactly as an embedder would have to.
import fs from 'node:fs';

function usage(message) {
  process.stderr.write(`${message}\nusage: run-<peer>.mjs --requests FILE.ndjson [--decisions OUT.bin] LIST...\n`);
  process.exit(2);
}

function parseArgs(argv) {
  const args = { requests: null, decisions: null, lists: [] };
  for (let i = 0; i < argv.length; i += 1) {
    const a = argv[i];
    if (a === '--requests' || a === '--decisions') {
      if (i + 1 >= argv.length) usage(`${a} needs a file`);
      args[a.slice(2)] = argv[++i];
    } else if (a.startsWith('--')) {
      usage(`unknown option ${a}`);
    } else {
      args.lists.push(a);
    }
  }
  if (!args.requests) usage('--requests is required');
  if (args.lists.length === 0) usage('at least one list file is required');
  return args;
}

function readRequests(file) {
  const requests = [];
  const text = fs.readFileSync(file, 'utf8');
  let lineNo = 0;
  for (const line of text.split('\n')) {
    lineNo += 1;
    if (line.trim() === '') continue;
    let r;
    try {
      r = JSON.parse(line);
    } catch (e) {
      usage(`${file}:${lineNo}: not JSON`);
    }
    requests.push({ url: String(r.url ?? ''), frameUrl: String(r.frameUrl ?? ''), cpt: String(r.cpt ?? 'other') });
  }
  return requests;
}

// Written once at the end of run(), so nothing measured is let go early.
export let keepAlive = null;

function collect() {
  global.gc();
  global.gc();
  const m = process.memoryUsage();
  return m.heapUsed + m.external;
}

function percentile(sorted, p) {
  // Nearest rank, the same rule as tirn-match.
  if (sorted.length === 0) return 0;
  const rank = Math.max(1, Math.ceil((p / 100) * sorted.length));
  return sorted[rank - 1];
}

// adapter: { build(listTexts) -> engine | Promise<engine>,
//            decide(engine, url, frameUrl, cpt) -> boolean }
export async function run(adapter) {
  if (typeof global.gc !== 'function') usage('run with node --expose-gc');
  const args = parseArgs(process.argv.slice(2));
  const requests = readRequests(args.requests);
  const texts = args.lists.map((f) => fs.readFileSync(f, 'utf8'));

  const before = collect();
  const t0 = process.hrtime.bigint();
  const engine = await adapter.build(texts);
  const parseMs = Number(process.hrtime.bigint() - t0) / 1e6;
  const after = collect();

  const n = requests.length;
  const times = new Float64Array(n);
  const decisions = new Uint8Array(n);
  let blocked = 0;
  let errors = 0;
  for (let i = 0; i < n; i += 1) {
    const r = requests[i];
    const start = process.hrtime.bigint();
    let verdict = false;
    try {
      verdict = adapter.decide(engine, r.url, r.frameUrl, r.cpt);
    } catch (e) {
      errors += 1;  // an address the engine refuses is "not blocked"
    }
    times[i] = Number(process.hrtime.bigint() - start) / 1e6;
    if (verdict) {
      decisions[i] = 1;
      blocked += 1;
    }
  }
  // Engines that parse rules lazily grow while matching; the figure after
  // the run goes to standard error so the JSON line keeps its format.
  const afterRun = collect() - times.byteLength - decisions.byteLength;
  process.stderr.write(`memory after deciding every request: ${afterRun - before} bytes\n`);
  if (errors > 0) process.stderr.write(`${errors} request(s) raised an error and count as not blocked\n`);

  let sum = 0;
  for (let i = 0; i < n; i += 1) sum += times[i];
  const sorted = Float64Array.from(times).sort();
  if (args.decisions) fs.writeFileSync(args.decisions, decisions);

  // Optimised code lets a value go as soon as it is last used; keep the
  // texts, the requests and the engine alive past the last reading so each
  // reading sees the same of them.
  keepAlive = [texts, requests, engine];
  const result = {
    parse_ms: parseMs,
    memory_bytes: after - before,
    requests: n,
    blocked_count: blocked,
    all: { median_ms: percentile(sorted, 50), p99_ms: percentile(sorted, 99), mean_ms: n ? sum / n : 0 },
  };
  process.stdout.write(`${JSON.stringify(result)}\n`);
}
