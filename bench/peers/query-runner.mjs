// The measuring loop shared by the peer query runners (query-<peer>.mjs):
// the page cosmetic query and the host-name check, set against
// build/bench/tirn-query.
//
//   node --expose-gc query-<peer>.mjs --mode cosmetic|dns --queries FILE [--answers OUT] LIST...
//
// FILE holds one query per line: a page address (cosmetic) or a host name
// (dns). Prints one JSON line in the format of runner.mjs, where
// "requests" counts the queries and "blocked_count" the hosts blocked
// (dns) or the pages given at least one selector of their own (see
// below). --answers writes, in query order, one byte per host (1 blocked,
// 0 not) or one line per page: the JSON array, sorted, of the hiding selectors the page gets
// beyond those of a page no rule names (BLANK_PAGE), which is how the
// engines' different answers are set side by side. Build time and memory
// are measured as in runner.mjs; the time of a query is that of the one
// call an embedder makes for it (the engine's whole answer, generic
// selectors included); reading the selectors out of the answer happens
// outside the timing.
import fs from 'node:fs';

function usage(message) {
  process.stderr.write(`${message}\nusage: query-<peer>.mjs --mode cosmetic|dns --queries FILE [--answers OUT] LIST...\n`);
  process.exit(2);
}

function parseArgs(argv) {
  const args = { mode: null, queries: null, answers: null, lists: [] };
  for (let i = 0; i < argv.length; i += 1) {
    const a = argv[i];
    if (a === '--mode' || a === '--queries' || a === '--answers') {
      if (i + 1 >= argv.length) usage(`${a} needs a value`);
      args[a.slice(2)] = argv[++i];
    } else if (a.startsWith('--')) {
      usage(`unknown option ${a}`);
    } else {
      args.lists.push(a);
    }
  }
  if (args.mode !== 'cosmetic' && args.mode !== 'dns') usage('--mode is cosmetic or dns');
  if (!args.queries) usage('--queries is required');
  if (args.lists.length === 0) usage('at least one list file is required');
  return args;
}

function collect() {
  global.gc();
  global.gc();
  const m = process.memoryUsage();
  return m.heapUsed + m.external;
}

function percentile(sorted, p) {
  if (sorted.length === 0) return 0;
  const rank = Math.max(1, Math.ceil((p / 100) * sorted.length));
  return sorted[rank - 1];
}

export let keepAlive = null;

// A page of a reserved name, which no list names.
export const BLANK_PAGE = 'https://tirn-blank.invalid/';

export function hostOf(address) {
  try {
    return new URL(address).hostname;
  } catch {
    return '';
  }
}

// adapter: { build(texts, mode) -> engine | Promise<engine>,
//            dns?(engine, host) -> boolean,
//            cosmetic?(engine, url) -> answer (timed),
//            selectors?(answer) -> [selector] (not timed) }
export async function run(adapter) {
  if (typeof global.gc !== 'function') usage('run with node --expose-gc');
  const args = parseArgs(process.argv.slice(2));
  if (!adapter[args.mode]) {
    process.stdout.write(`${JSON.stringify({ unsupported: args.mode })}\n`);
    return;
  }
  const queries = fs.readFileSync(args.queries, 'utf8').split('\n').filter((q) => q.trim() !== '');
  const texts = args.lists.map((f) => fs.readFileSync(f, 'utf8'));

  const before = collect();
  const t0 = process.hrtime.bigint();
  const engine = await adapter.build(texts, args.mode);
  const parseMs = Number(process.hrtime.bigint() - t0) / 1e6;
  const after = collect();

  const blank = args.mode === 'cosmetic' ? new Set(adapter.selectors(adapter.cosmetic(engine, BLANK_PAGE))) : null;
  const n = queries.length;
  const times = new Float64Array(n);
  const answers = [];
  let positive = 0;
  for (let i = 0; i < n; i += 1) {
    const q = queries[i];
    let answer = null;
    const start = process.hrtime.bigint();
    try {
      answer = adapter[args.mode](engine, q);
    } catch (e) {
      answer = null;
    }
    times[i] = Number(process.hrtime.bigint() - start) / 1e6;
    if (args.mode === 'dns') {
      answers.push(answer ? 1 : 0);
      if (answer) positive += 1;
    } else {
      let selectors = [];
      try {
        selectors = answer === null ? [] : adapter.selectors(answer);
      } catch (e) {
        selectors = [];
      }
      selectors = [...new Set(selectors)].filter((s) => !blank.has(s)).sort();
      if (selectors.length > 0) positive += 1;
      answers.push(JSON.stringify(selectors));
    }
  }
  if (args.answers) {
    fs.writeFileSync(args.answers, args.mode === 'dns' ? Uint8Array.from(answers) : `${answers.join('\n')}\n`);
  }
  let sum = 0;
  for (let i = 0; i < n; i += 1) sum += times[i];
  const sorted = Float64Array.from(times).sort();
  keepAlive = [texts, queries, engine];
  process.stdout.write(`${JSON.stringify({
    parse_ms: parseMs,
    memory_bytes: after - before,
    requests: n,
    blocked_count: positive,
    all: { median_ms: percentile(sorted, 50), p99_ms: percentile(sorted, 99), mean_ms: n ? sum / n : 0 },
  })}\n`);
}
