// adblockpluscore: one FilterEngine initialised with every line of every list.
// The package's index module needs a "prefs" module that only its browser
// embedding provides, so the engine module is loaded directly.
// match() returns the text of the deciding filter, "@@..." for an exception.
import { createRequire } from 'node:module';
import { run } from './runner.mjs';

const require = createRequire(import.meta.url);
const { FilterEngine } = require('adblockpluscore/lib/filterEngine.js');
const { contentTypes } = require('adblockpluscore/lib/contentTypes.js');

const TYPES = {
  main_frame: contentTypes.DOCUMENT,
  sub_frame: contentTypes.SUBDOCUMENT,
  script: contentTypes.SCRIPT,
  stylesheet: contentTypes.STYLESHEET,
  image: contentTypes.IMAGE,
  font: contentTypes.FONT,
  xmlhttprequest: contentTypes.XMLHTTPREQUEST,
  media: contentTypes.MEDIA,
  websocket: contentTypes.WEBSOCKET,
  ping: contentTypes.PING,
  object: contentTypes.OBJECT,
  other: contentTypes.OTHER,
};

function hostOf(address) {
  try {
    return new URL(address).hostname;
  } catch {
    return '';
  }
}

await run({
  build: async (texts) => {
    const engine = new FilterEngine();
    const lines = [];
    for (const text of texts) for (const line of text.split('\n')) lines.push(line);
    await engine.initialize(lines);
    return engine;
  },
  decide: (engine, url, frameUrl, cpt) => {
    const filter = engine.match(url, TYPES[cpt] ?? contentTypes.OTHER, hostOf(frameUrl));
    return filter !== null && !filter.startsWith('@@');
  },
});
