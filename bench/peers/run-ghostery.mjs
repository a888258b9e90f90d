// @ghostery/adblocker: one FiltersEngine parsed from all lists.
import { FiltersEngine, Request } from '@ghostery/adblocker';
import { run } from './runner.mjs';

await run({
  build: (texts) => FiltersEngine.parse(texts.join('\n')),
  decide: (engine, url, frameUrl, cpt) =>
    engine.match(Request.fromRawDetails({ url, sourceUrl: frameUrl, type: cpt })).match,
});
