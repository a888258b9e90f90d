// adblockpluscore: the page query is the element-hiding style sheet of the
// page's host (generic selectors included); it has no host-name check of
// its own, so a host is asked as a request for https://HOST/ of type OTHER
// from tirn.local.
import { createRequire } from 'node:module';
import { hostOf, run } from './query-runner.mjs';

const require = createRequire(import.meta.url);
const { FilterEngine } = require('adblockpluscore/lib/filterEngine.js');
const { contentTypes } = require('adblockpluscore/lib/contentTypes.js');

await run({
  build: async (texts) => {
    const engine = new FilterEngine();
    const lines = [];
    for (const text of texts) for (const line of text.split('\n')) lines.push(line);
    await engine.initialize(lines);
    return engine;
  },
  dns: (engine, host) => {
    const filter = engine.match(`https://${host}/`, contentTypes.OTHER, 'tirn.local');
    return filter !== null && !filter.startsWith('@@');
  },
  cosmetic: (engine, url) => engine.elemHide.getStyleSheet(hostOf(url), false, true),
  selectors: (answer) => answer.selectors,
});
