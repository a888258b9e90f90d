// @gorhill/ubo-core: the static network filtering engine, fed every list.
// matchRequest answers 0 (no rule), 1 (blocked) or 2 (allowed by an exception).
import { StaticNetFilteringEngine } from '@gorhill/ubo-core';
import { run } from './runner.mjs';

await run({
  build: async (texts) => {
    const engine = await StaticNetFilteringEngine.create();
    await engine.useLists(texts.map((raw, i) => ({ name: `list${i}`, raw })));
    return engine;
  },
  decide: (engine, url, frameUrl, cpt) => engine.matchRequest({ originURL: frameUrl, url, type: cpt }) === 1,
});
