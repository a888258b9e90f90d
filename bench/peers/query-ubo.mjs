// @gorhill/ubo-core: only the static network engine is packaged, so there is
// no page query; a host is asked as a request for https://HOST/ of type
// "other" from https://tirn.local/. The suffix list is loaded as in
// run-ubo.mjs.
import fs from 'node:fs';
import { StaticNetFilteringEngine, pslInit } from '@gorhill/ubo-core';
import { run } from './query-runner.mjs';

const PSL = '/usr/share/publicsuffix/public_suffix_list.dat';
const psl = pslInit(fs.readFileSync(PSL, 'utf8'));
if (!psl || psl.getDomain('www.example.co.uk') !== 'example.co.uk') {
  process.stderr.write(`query-ubo.mjs: the public suffix list ${PSL} did not load\n`);
  process.exit(1);
}

await run({
  build: async (texts) => {
    const engine = await StaticNetFilteringEngine.create({ noPSL: true });
    await engine.useLists(texts.map((raw, i) => ({ name: `list${i}`, raw })));
    return engine;
  },
  dns: (engine, host) =>
    engine.matchRequest({ originURL: 'https://tirn.local/', url: `https://${host}/`, type: 'other' }) === 1,
});
