// @gorhill/ubo-core: the static network filtering engine, fed every list.
// matchRequest answers 0 (no rule), 1 (blocked) or 2 (allowed by an exception).
//
// The package's bundled public suffix data does not load under Node here
// (every host then is its own site, so same-site requests look third
// party), so the suffix list of Debian's publicsuffix package is handed to
// pslInit once, before any measurement, as the other peers load theirs when
// imported.
import fs from 'node:fs';
import { StaticNetFilteringEngine, pslInit } from '@gorhill/ubo-core';
import { run } from './runner.mjs';

const PSL = '/usr/share/publicsuffix/public_suffix_list.dat';
const psl = pslInit(fs.readFileSync(PSL, 'utf8'));
if (!psl || psl.getDomain('www.example.co.uk') !== 'example.co.uk') {
  process.stderr.write(`run-ubo.mjs: the public suffix list ${PSL} did not load\n`);
  process.exit(1);
}

await run({
  build: async (texts) => {
    const engine = await StaticNetFilteringEngine.create({ noPSL: true });
    await engine.useLists(texts.map((raw, i) => ({ name: `list${i}`, raw })));
    return engine;
  },
  decide: (engine, url, frameUrl, cpt) => engine.matchRequest({ originURL: frameUrl, url, type: cpt }) === 1,
});
